#pragma once

#include "Batch.h"

#include <kestrel/Error.h>
#include <kestrel/Value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace kestrel::tool {

// The "N|--all" of `picture remove` and `comment remove` (and --description
// for comments): a 1-based position in a collection, every item, or the
// items with one description.
struct ItemSelection {
    int position = 0;
    bool all = false;
    std::optional<std::string> description;

    // --all, and --description when `byDescription`; the position is the
    // last word of the command line (see TakePosition).
    void AddTo(CLI::App& command, const char* itemName, bool byDescription = false);
    // Takes a trailing position off the words of the command line, when
    // there is more than one word and the last is a number.
    void TakePosition(std::vector<std::string>& words);
    // Throws CLI::ValidationError unless exactly one selection was given.
    void Check() const;

    // Removes the selected items from the PicturesV2 or CommentsV2 of the
    // file's tag, as an edit of EditID3v2: stops with nothing to do when
    // none is selected, and with error 9 for a position past the end.
    template <class Collection>
    std::optional<FileOutcome> RemoveFrom(Collection& items, const char* itemName, const std::string& file) const;
};

// The text of error 9 for a position outside 1..count.
std::string NoSuchItem(const char* itemName, int position, std::int32_t count);

// Takes a trailing 1-based position off the words, as TakePosition does; 0 when there is none.
int TrailingPosition(std::vector<std::string>& words);

template <class Collection>
std::optional<FileOutcome> ItemSelection::RemoveFrom(Collection& items, const char* itemName,
                                                     const std::string& file) const
{
    if (description) {
        // From the end, so that the positions still to look at stay.
        bool any = false;
        for (std::int32_t i = items.Count(); i >= 1; --i) {
            if (items.Item(Value(i))->Description() == *description) {
                items.Remove(Value(i));
                any = true;
            }
        }
        return any ? std::nullopt : std::optional<FileOutcome>(FileOutcome{});
    }
    if (all) {
        if (items.Count() == 0)
            return FileOutcome{}; // the file is not rewritten for nothing
        items.Clear();
    } else if (position > items.Count()) {
        return NotWritten(file, kIndexOutOfRange, NoSuchItem(itemName, position, items.Count()));
    } else {
        items.Remove(Value(position));
    }
    return std::nullopt;
}

} // namespace kestrel::tool
