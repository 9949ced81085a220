#include <kestrel/APETag.h>
#include <kestrel/Error.h>
#include <kestrel/FileSnapshot.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/ReplayGain.h>

#include "api/ReplayGainKeys.h"
#include "trailing/APETagFile.h"

namespace kestrel {

namespace {

// The description of the TXXX frame that holds `key` in any case, so that
// a copy changes that frame rather than adding a second; the key itself
// for a new frame.
std::string DescriptionFor(const ID3Tag& tag, const std::string& key)
{
    for (const auto& frame : *tag.FramesV2())
        if ((frame->ID() == "TXXX" || frame->ID() == "TXX") && SameKey(frame->Description(), key))
            return frame->Description();
    return key;
}

// A ReplayGain item that the copy took (a number), or MP3Gain's undo data.
bool IsGainItem(const APEItem& item)
{
    static constexpr const char* kMP3Gain[] = {"MP3GAIN_UNDO", "MP3GAIN_MINMAX", "MP3GAIN_ALBUM_MINMAX"};
    for (const ReplayGainKey& k : kReplayGainKeys)
        if (SameKey(item.key, k.key))
            return item.type == APEItem::Type::Text && LeadingNumber(item.Text()).has_value();
    for (const char* key : kMP3Gain)
        if (SameKey(item.key, key))
            return true;
    return false;
}

} // namespace

std::int32_t CopyReplayGainToID3(const std::string& FileName, bool removeAPE, bool dryRun,
                                 std::vector<ReplayGainChange>& changes)
{
    changes.clear();
    APETag ape;
    bool found = false;
    if (const std::int32_t r = trailing::ReadAPETag(FileName, ape, found); r != 0)
        return r == 1 && !found ? 0 : r;
    ID3Tag tag;
    if (const std::int32_t r = ReadID3v2Tag(tag, FileName); r != 0)
        return r;
    try {
        for (const ReplayGainKey& k : kReplayGainKeys) {
            const APEItem* item = ape.Find(k.key);
            if (!item || item->type != APEItem::Type::Text || !LeadingNumber(item->Text()))
                continue;
            const std::string description = DescriptionFor(tag, k.key);
            const std::string before = tag.GetUserTextV2(description);
            if (before == item->Text())
                continue;
            changes.push_back({"TXXX:" + description, before, item->Text()});
            tag.SetUserTextV2(description, item->Text());
        }
        const std::size_t id3Changes = changes.size();
        APETag kept = ape;
        if (removeAPE) {
            kept.items.clear();
            for (const APEItem& item : ape.items) {
                if (IsGainItem(item) && !item.readOnly)
                    changes.push_back({"APEv2:" + item.key, item.Text(), ""});
                else
                    kept.items.push_back(item);
            }
        }
        if (dryRun)
            return 0;
        // The frames first: a failure after them leaves the values in both places.
        if (id3Changes > 0)
            if (const std::int32_t r = tag.UpdateID3v2Tag(FileName); r != 0)
                return r;
        if (changes.size() > id3Changes)
            return WriteAPETag(FileName, kept);
        return 0;
    } catch (const Error& e) {
        return e.number();
    }
}

} // namespace kestrel
