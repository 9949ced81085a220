#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include "io/LockedFile.h"
#include "io/PosixFile.h"
#include "io/ReadBuffer.h"
#include "io/WriteTag.h"
#include "io/modID3.h"
#include "legacy/clsID3MP3.h"
#include "mpeg/modMP3Info.h"
#include "id3v2/Tag.h"
#include "api/ID3TagState.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kestrel {

namespace {

// "RVAD TSIZ".
std::string JoinedIds(const std::vector<std::string>& ids)
{
    std::string joined;
    for (const std::string& id : ids)
        joined += (joined.empty() ? "" : " ") + id;
    return joined;
}

// Whether the file starts with `bytes`, every one of them: read a piece at
// a time into a buffer that stays in the cache.
bool FileHolds(const PosixFile& file, const ByteString& bytes)
{
    std::vector<std::uint8_t> piece(std::min<std::size_t>(bytes.size(), 64 * 1024));
    for (std::size_t at = 0; at < bytes.size(); at += piece.size()) {
        const std::size_t want = std::min(piece.size(), bytes.size() - at);
        if (file.readAt(static_cast<std::int64_t>(at), piece.data(), want) != want ||
            std::memcmp(piece.data(), bytes.data() + at, want) != 0)
            return false;
    }
    return true;
}

} // namespace

// The region of the file's tag, read once (under the lock, for a write):
// the engine works on it in memory. Nothing when the header is no tag's,
// and when junk precedes the file's tag: a new tag at the start would hide
// that tag from every reader (mutagen writes one there all the same), so
// the junk and the tag are left as they are;
// a tag that runs past the end of the file is refused on the header and the
// file's length, before anything is read.
std::shared_ptr<const ByteString> ReadTagRegion(const PosixFile& file, std::int64_t length, const std::string& FileName,
                                                const std::shared_ptr<const ByteString>& held)
{
    const id3v2::ParsedHeader header = modID3::ReadID3v2Header(file);
    if (header.form == id3v2::HeaderForm::Invalid)
        return nullptr;
    const auto tagSize =
        header.form == id3v2::HeaderForm::Valid ? static_cast<std::int64_t>(header.header.completeSize()) : 0;
    if (header.form == id3v2::HeaderForm::None && modMP3Info::ID3v2BehindJunk(file) != 0)
        return nullptr;
    if (tagSize > length)
        throw Error(kDeviceIOError, FileName + ": the ID3v2 tag runs past the end of the file");
    if (held && static_cast<std::int64_t>(held->size()) == tagSize && FileHolds(file, *held))
        return held;
    std::shared_ptr<ByteString> region = modID3::NewReadBuffer(static_cast<std::size_t>(tagSize));
    if (file.readAt(0, region->data(), region->size()) != region->size())
        throw Error(kDeviceIOError, FileName + ": the ID3v2 tag could not be read whole");
    return region;
}

// 0 written (or nothing to write); the number of the failure of loading or
// saving the tag, or 13 for content that MP3FilesOnly refuses (the file is
// then untouched); a file that cannot be read
// or written raises kestrel::Error. The file is locked from the reading of
// its tag to the end of the write, so that concurrent updates apply one
// after the other.
std::int32_t ID3Tag::UpdateID3v2Tag(const std::string& FileName)
{
    State& s = *state_;
    s.sLastWriteV2.clear();
    const modID3::WriteConditions conditions = s.WriteConditionsFor(FileName);
    const modID3::LockedFile target(FileName, conditions);
    if (!target.Allows(conditions))
        return kTypeMismatch;
    // The lock finished the write that the read found cut short; the frames
    // read may hold part of it, and would write that part back.
    if (s.ReadWhileCutShort(target.status().st_dev, target.status().st_ino))
        throw Error(kPathFileAccessError, FileName + ": it was read while a write of it was unfinished; that write is "
                                                     "finished now: read the file again before updating it");
    // A new tag in front of a broken one would hide it from the readers
    // that skip it, and leave both in the file.
    const std::shared_ptr<const ByteString> region =
        ReadTagRegion(target.file(), target.length(), FileName, s.docV2 ? s.docV2->bytes() : nullptr);
    if (!region)
        return kInvalidArgument;
    return s.UpdateOver(region, FileName, [&](const ByteString& written) {
        s.sLastWriteV2 = modID3::TagWriteName(
            modID3::WriteTag(target, *region, written, s.MovesInFile(conditions, target.status())));
    });
}

std::int32_t ID3Tag::State::UpdateOver(const std::shared_ptr<const ByteString>& region, const std::string& FileName,
                                       const std::function<void(const ByteString& written)>& put)
{
    clsID3MP3 container;
    // A failed update leaves the object as it was, ready to be tried again.
    FoldUndo undo(*this);
    PictureFold pictures;
    CommentFold comments;
    if (const std::int32_t saved = RenderUpdate(container, region, pictures, comments); saved != 0)
        return saved;
    sDroppedFramesV2 = JoinedIds(container.DroppedFrames);

    // Never trust a rendering: a new tag must parse back to what was
    // written before a byte of it reaches the file. A tag left as it was is
    // no rendering (its 0xFF padding, say, stays).
    const ByteString& written = container.RenderedTag();
    if (!written.empty() && written != *region && !id3v2::IsWellFormedTag(written))
        throw Error(kDeviceIOError, FileName + ": the new ID3v2 tag does not parse back as it was rendered");
    put(written);
    undo.Commit();
    MirrorWrittenTag(pictures, comments, container);
    return 0;
}

std::int32_t ID3Tag::State::RenderUpdate(clsID3MP3& container, const std::shared_ptr<const ByteString>& region,
                                         PictureFold& pictures, CommentFold& comments)
{
    // The records to write are the object's: the region's own are not
    // needed, only whether its tag loads. A region that still holds the tag
    // the object read (or wrote last) is that tag's document, not parsed
    // again; the records then find their frames by handle.
    const bool unchanged = docV2 && (docV2->bytes() == region || *docV2->bytes() == *region);
    const std::shared_ptr<id3v2::Document> document =
        unchanged ? docV2->fork() : std::make_shared<id3v2::Document>(region, "the ID3v2 tag in memory");
    const std::int32_t readCode = container.SetDocument(document, true);
    if (readCode != 1 && readCode != 2)
        return readCode;
    pictures = PicturesToFrames(*Pictures());
    comments = CommentsToFrames(*Comments());
    MusicMatchFieldsToFrames();
    const std::uint8_t major =
        lUpdateVersionV2 != 0 ? static_cast<std::uint8_t>(lUpdateVersionV2) : (document->version() == 4 ? 4 : 3);
    ChaptersToFrames(major);
    container.ColFrames = colFramesV2;
    container.UpdateVersion = static_cast<std::uint8_t>(lUpdateVersionV2);
    return container.Update(kTagID3v2);
}

ID3Tag::State::FoldUndo::FoldUndo(State& state)
    : state_(state), hadList_(state.colFramesV2 != nullptr), length_(state.colFramesV2 ? state.colFramesV2->size() : 0)
{
    state_.foldUndo = this;
}

void ID3Tag::State::FoldUndo::Save(clsID3Frame& record)
{
    for (const auto& [saved, before] : saved_)
        if (saved == &record)
            return;
    saved_.emplace_back(&record, record);
}

ID3Tag::State::FoldUndo::~FoldUndo()
{
    state_.foldUndo = nullptr;
    if (committed_)
        return;
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
        *it->first = std::move(it->second);
    if (!hadList_)
        state_.colFramesV2.reset();
    else if (state_.colFramesV2->size() > length_)
        state_.colFramesV2->resize(length_);
}

ID3Tag::State::RenderedUpdate ID3Tag::State::RenderWithoutWrite(const std::string& FileName)
{
    const PosixFile file(FileName, PosixFile::Mode::Read);
    RenderedUpdate rendered;
    rendered.region = ReadTagRegion(file, file.size(), FileName);
    if (!rendered.region) {
        if (const std::int64_t behind = modMP3Info::ID3v2BehindJunk(file); behind != 0)
            throw Error(kInvalidArgument, FileName + ": an ID3v2 tag lies at byte " + std::to_string(behind) +
                                              " behind bytes that are no tag nor audio; a new tag at the start "
                                              "would hide it, so no update writes one");
        throw Error(kInvalidArgument, FileName + ": its ID3v2 header is no tag's, so no update writes it");
    }
    clsID3MP3 container;
    // Never committed: the object stays as it was.
    FoldUndo undo(*this);
    PictureFold pictures;
    CommentFold comments;
    if (const std::int32_t code = RenderUpdate(container, rendered.region, pictures, comments); code != 0)
        throw Error(code, FileName + ": an update would fail with error " + std::to_string(code));
    rendered.tag = container.RenderedTag();
    rendered.dropped = container.DroppedFrames;
    return rendered;
}

std::string ID3Tag::DroppedByUpdateV2(const std::string& FileName)
{
    return JoinedIds(state_->RenderWithoutWrite(FileName).dropped);
}

std::string ID3Tag::LastWriteV2() const
{
    return state_->sLastWriteV2;
}

} // namespace kestrel
