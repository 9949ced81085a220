/*
 * Reads and writes the fields of a table-of-contents element through the state object that each
 * instance owns; the list of child IDs has a getter here but no setter.
 */
#include <kestrel/ChaptersV2.h>

#include "collections/ChaptersV2State.h"

namespace kestrel {

TableOfContentsV2::TableOfContentsV2() : state_(std::make_unique<State>()) {}
TableOfContentsV2::~TableOfContentsV2() = default;

std::string TableOfContentsV2::ElementID() const
{
    return state_->msElementID;
}

bool TableOfContentsV2::TopLevel() const
{
    return state_->mbTopLevel;
}

void TableOfContentsV2::TopLevel(bool NewTopLevel)
{
    // Compared before the new value is stored, and sticky: setting the old value back does not
    // clear it.
    state_->mbChanged = state_->mbChanged || NewTopLevel != state_->mbTopLevel;
    state_->mbTopLevel = NewTopLevel;
}

bool TableOfContentsV2::Ordered() const
{
    return state_->mbOrdered;
}

void TableOfContentsV2::Ordered(bool NewOrdered)
{
    state_->mbChanged = state_->mbChanged || NewOrdered != state_->mbOrdered;
    state_->mbOrdered = NewOrdered;
}

std::vector<std::string> TableOfContentsV2::ChildIDs() const
{
    return state_->mcolChildIDs;
}

} // namespace kestrel
