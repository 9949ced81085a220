#pragma once

#include "Batch.h"
#include "BatchOptions.h"
#include "ItemSelection.h"
#include "TagReads.h"
#include "WriteOptions.h"

#include <kestrel/ID3Tag.h>

#include <memory>
#include <string>

namespace kestrel::tool {

// `picture remove` and `comment remove`: the selection taken from the
// command line, then in every file the selected items of the collection
// (ID3Tag::PicturesV2 or ID3Tag::CommentsV2) removed and the tag written.
template <class Collection>
int RemoveItems(BatchOptions& batch, const WriteOptions& write, ItemSelection& selection,
                std::shared_ptr<Collection> (ID3Tag::*items)(), const char* itemName)
{
    selection.TakePosition(batch.paths);
    selection.Check();
    batch.dryRun = write.dryRun;
    batch.json = write.json;
    batch.writes = true;
    return RunBatch(batch, [&](ID3Tag& tag, const std::string& file) {
        return EditID3v2(tag, file, write,
                         [&](ID3Tag& t) { return selection.RemoveFrom(*(t.*items)(), itemName, file); });
    });
}

} // namespace kestrel::tool
