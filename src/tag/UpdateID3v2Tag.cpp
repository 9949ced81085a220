#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "files/PosixFile.h"
#include "files/SpliceTag.h"
#include "files/modID3.h"
#include "frames/clsID3MP3.h"

namespace kestrel {

namespace {

// The largest tag that the 28-bit size of an ID3v2 header can declare, with
// the header and a footer.
constexpr std::int64_t kLargestTag = 0x0FFFFFFF + 20;

class TemporaryCopy {
public:
    explicit TemporaryCopy(std::string name) : name_(std::move(name)) {}
    ~TemporaryCopy()
    {
        if (!name_.empty())
            std::remove(name_.c_str());
    }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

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

// The copy fails when the file cannot be read (opening it again names the
// reason) or when the temporary folder takes no file.
[[noreturn]] void ThrowCopyFailure(const std::string& FileName)
{
    PosixFile(FileName, PosixFile::Mode::Read).close();
    const std::string folder = modID3::TempPath();
    const std::string what = FileName + ": no temporary copy of the ID3v2 tag could be made in " + folder;
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        throw Error(ErrorNumberFromErrno(errno), what);
    throw Error(kPathFileAccessError, what);
}

} // namespace

// 0 written; the number of the failure of loading or saving the temporary
// copy of the tag (the file is then untouched); a file that cannot be read
// or written raises kestrel::Error. The copy is deleted on every path.
std::int32_t ID3Tag::UpdateID3v2Tag(const std::string& FileName)
{
    // A new tag in front of a broken one would hide it from the readers
    // that skip it, and leave both in the file.
    if (modID3::ReadID3v2Header(FileName).form == id3v2::HeaderForm::Invalid)
        return kInvalidArgument;
    const TemporaryCopy copy(modID3::BackupID3v2Tag(FileName));
    if (copy.name().empty())
        ThrowCopyFailure(FileName);
    const std::int64_t oldTagSize = modID3::ID3v2TagSize(copy.name());
    // What follows the tag in the copy (the byte after it) stays there when
    // the engine writes the copy's tag.
    const std::int64_t trailing = RegularFileLength(copy.name()) - oldTagSize;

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
    container.UpdateVersion = static_cast<std::uint8_t>(lUpdateVersionV2);
    const std::int32_t saved = container.Update(kTagID3v2);
    if (saved != 0)
        return saved;
    sDroppedFramesV2.clear();
    for (const std::string& id : container.DroppedFrames)
        sDroppedFramesV2 += (sDroppedFramesV2.empty() ? "" : " ") + id;

    // Never trust a declared size: the header of the new tag must cover
    // exactly what the engine wrote.
    const std::int64_t newTagSize = modID3::ID3v2TagSize(copy.name());
    const std::int64_t written = RegularFileLength(copy.name()) - trailing;
    if (written > kLargestTag)
        throw Error(kOverflow, FileName + ": the new ID3v2 tag is larger than the format allows");
    if (written != newTagSize)
        throw Error(kDeviceIOError, FileName + ": the new ID3v2 tag does not match its header");
    modID3::SpliceTag(FileName, oldTagSize, copy.name(), newTagSize);
    transaction.Commit();
    MirrorWrittenTag(pictures, comments, copy.name());
    return 0;
}

} // namespace kestrel
