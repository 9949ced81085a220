#pragma once

#include <kestrel/Error.h>
#include <kestrel/Value.h>

#include <cstdint>
#include <string>

namespace CLI {
class App;
}

namespace kestrel::tool {

// The "N|--all" of `picture remove` and `comment remove`: a 1-based position
// in a collection, or every item.
struct ItemSelection {
    int position = 0;
    bool all = false;

    void AddTo(CLI::App& command, const char* itemName);
    // Throws CLI::ValidationError unless exactly one of the two was given.
    void Check() const;

    // Removes the selected items from a PicturesV2 or CommentsV2. Returns 0,
    // or error 9 with `message` for a position past the end.
    template <class Collection>
    std::int32_t RemoveFrom(Collection& items, const char* itemName, std::string& message) const;
};

// The text of error 9 for a position outside 1..count.
std::string NoSuchItem(const char* itemName, int position, std::int32_t count);

template <class Collection>
std::int32_t ItemSelection::RemoveFrom(Collection& items, const char* itemName, std::string& message) const
{
    if (all) {
        items.Clear();
        return 0;
    }
    if (position > items.Count()) {
        message = NoSuchItem(itemName, position, items.Count());
        return kIndexOutOfRange;
    }
    items.Remove(Value(position));
    return 0;
}

} // namespace kestrel::tool
