#pragma once

#include "Batch.h"

#include <kestrel/Error.h>
#include <kestrel/Value.h>

#include <cstdint>
#include <optional>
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

    // Removes the selected items from the PicturesV2 or CommentsV2 of the
    // file's tag, as an edit of EditID3v2: stops with nothing to do when
    // --all finds none, and with error 9 for a position past the end.
    template <class Collection>
    std::optional<FileOutcome> RemoveFrom(Collection& items, const char* itemName, const std::string& file) const;
};

// The text of error 9 for a position outside 1..count.
std::string NoSuchItem(const char* itemName, int position, std::int32_t count);

template <class Collection>
std::optional<FileOutcome> ItemSelection::RemoveFrom(Collection& items, const char* itemName,
                                                     const std::string& file) const
{
    if (all) {
        if (items.Count() == 0)
            return FileOutcome{}; // the file is not rewritten for nothing
        items.Clear();
    } else if (position > items.Count()) {
        return Failed(file, kIndexOutOfRange, NoSuchItem(itemName, position, items.Count()));
    } else {
        items.Remove(Value(position));
    }
    return std::nullopt;
}

} // namespace kestrel::tool
