#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include "files/LockedFile.h"
#include "files/MemoryFile.h"
#include "files/WriteTag.h"
#include "files/modID3.h"
#include "frames/clsID3MP3.h"

namespace kestrel {

namespace {

// The largest tag that the 28-bit size of an ID3v2 header can declare, with
// the header and a footer.
constexpr std::int64_t kLargestTag = 0x0FFFFFFF + 20;

// The collections are folded into a copy of the frame list, which takes the
// place of the object's list only once the file holds the new tag: a failed
// update leaves the object as it was, ready to be tried again. The copied
// records share their values' byte data with the originals, so a picture is
// not copied.
class FrameListTransaction {
public:
    explicit FrameListTransaction(std::shared_ptr<FrameList>& member) : member_(member), before_(member)
    {
        auto copy = std::make_shared<FrameList>();
        if (before_)
            for (const auto& frame : *before_)
                copy->push_back(std::make_shared<clsID3Frame>(*frame));
        member_ = std::move(copy);
    }
    ~FrameListTransaction()
    {
        if (!committed_)
            member_ = before_;
    }
    FrameListTransaction(const FrameListTransaction&) = delete;
    FrameListTransaction& operator=(const FrameListTransaction&) = delete;
    void Commit() { committed_ = true; }

private:
    std::shared_ptr<FrameList>& member_;
    std::shared_ptr<FrameList> before_;
    bool committed_ = false;
};

// The engine edits a copy of the tag in memory: the tag and the byte after
// it, zero past the end of the file.
ByteString TagCopy(const modID3::LockedFile& target, std::int64_t tagSize)
{
    if (tagSize == 0)
        return {};
    ByteString copy(static_cast<std::size_t>(tagSize) + 1, 0);
    target.file().readAt(0, copy.data(), copy.size());
    return copy;
}

} // namespace

// 0 written; the number of the failure of loading or saving the copy of
// the tag (the file is then untouched); a file that cannot be read or
// written raises kestrel::Error. The file is locked from the reading of its
// tag to the end of the write, so that concurrent updates apply one after
// the other.
std::int32_t ID3Tag::UpdateID3v2Tag(const std::string& FileName)
{
    const modID3::LockedFile target(FileName);
    const std::int64_t oldTagSize = modID3::ID3v2TagSize(target.file());
    // Judged on the header and the file's length: nothing is read past the end.
    if (oldTagSize > target.length())
        throw Error(kDeviceIOError, FileName + ": the ID3v2 tag runs past the end of the file");
    const modID3::MemoryFile copy(TagCopy(target, oldTagSize));
    // What follows the tag in the copy (the byte after it) stays there when
    // the engine writes the copy's tag.
    const std::int64_t trailing = copy.file().size() - oldTagSize;

    clsID3MP3 container;
    // The frame list to write is the object's: the copy's own records are
    // not needed, only whether its tag loads.
    const std::int32_t readCode = container.SetFileName(copy.name(), true);
    if (readCode == 0)
        throw Error(kFileNotFound, copy.name() + ": the temporary copy of the ID3v2 tag has gone");
    if (readCode != 1 && readCode != 2)
        return readCode;

    FrameListTransaction transaction(colFramesV2);
    const PictureFold pictures = PicturesToFrames(*PicturesV2());
    const CommentFold comments = CommentsToFrames(*CommentsV2());
    MusicMatchFieldsToFrames();
    container.ColFrames = colFramesV2;
    const std::int32_t saved = container.Update(kTagID3v2);
    if (saved != 0)
        return saved;

    // Never trust a declared size: the header of the new tag must cover
    // exactly what the engine wrote.
    const std::int64_t newTagSize = modID3::ID3v2TagSize(copy.file());
    const std::int64_t written = copy.file().size() - trailing;
    if (written > kLargestTag)
        throw Error(kOverflow, FileName + ": the new ID3v2 tag is larger than the format allows");
    if (written != newTagSize)
        throw Error(kDeviceIOError, FileName + ": the new ID3v2 tag does not match its header");
    modID3::WriteTag(target, oldTagSize, copy.Read(newTagSize));
    transaction.Commit();
    MirrorWrittenTag(pictures, comments, copy.name());
    return 0;
}

} // namespace kestrel
