#pragma once

#include "binding/MemberTable.h"

namespace kestrel::automation::binding {

// An enumerator over a collection class (CommentsV2, PicturesV2): it keeps
// the collection alive and asks it for Count and Item at each step.
template <class Collection> class CollectionSource final : public Enumerator::Source {
public:
    explicit CollectionSource(std::shared_ptr<Collection> collection) : collection_(std::move(collection)) {}

    std::int32_t Count() const override { return collection_->Count(); }
    Variant Item(std::int32_t position) const override { return ToResult(collection_->Item(Value(position))); }

private:
    std::shared_ptr<Collection> collection_;
};

template <class Collection>
std::shared_ptr<Enumerator> EnumerateCollection(const std::shared_ptr<Collection>& collection)
{
    return std::make_shared<Enumerator>(std::make_shared<CollectionSource<Collection>>(collection));
}

} // namespace kestrel::automation::binding
