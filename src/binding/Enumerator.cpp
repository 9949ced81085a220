/*
 * Walks a collection by a position that counts from 1; Count is asked anew on each Next or Skip.
 */
#include <kestrel/Automation.h>

namespace kestrel::automation {

bool Enumerator::Next(Variant& item)
{
    if (next_ > source_->Count())
        return false;
    item = source_->Item(static_cast<std::int32_t>(next_));
    ++next_;
    return true;
}

bool Enumerator::Skip(std::int32_t count)
{
    if (count < 0)
        throw Error(kInvalidArgument, "Invalid procedure call: cannot skip " + std::to_string(count) + " items");
    const std::int64_t last = source_->Count();
    next_ += count;
    // With 3 items and next_ at 2, Skip(2) lands on 4 and still succeeds, while Skip(3) lands on 5
    // and is pulled back to 4.
    if (next_ <= last + 1)
        return true;
    next_ = last + 1;
    return false;
}

void Enumerator::Reset()
{
    next_ = 1;
}

std::shared_ptr<Enumerator> Enumerator::Clone() const
{
    return std::make_shared<Enumerator>(*this);
}

} // namespace kestrel::automation
