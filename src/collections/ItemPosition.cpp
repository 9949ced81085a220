/*
 * Turns a caller's one-based key into a zero-based index into a list of `count` items, or throws.
 */
#include "collections/ItemList.h"

#include <cmath>

namespace kestrel::detail {

std::size_t ItemPosition(const Value& vntIndexKey, std::size_t count)
{
    double index = 0.0;
    switch (vntIndexKey.kind()) {
    case Value::Kind::Empty:
        break;
    case Value::Kind::Number:
        // Halves go to the even neighbour, as automation clients round.
        index = std::nearbyint(vntIndexKey.number());
        break;
    case Value::Kind::Text:
    case Value::Kind::Bytes:
        throw Error(kInvalidArgument, "Invalid procedure call or argument: items are reached by position only");
    }
    // Written as a negation so that NaN fails too; an Empty key is still 0.0 here and ends as out
    // of range. With a count of 3, 2.5 rounds to 2 and gives index 1, while 3.5 rounds to 4 and
    // throws.
    if (!(index >= 1.0 && index <= static_cast<double>(count)))
        throw Error(kIndexOutOfRange, "Subscript out of range");
    return static_cast<std::size_t>(index) - 1;
}

} // namespace kestrel::detail
