#include <kestrel/Error.h>
#include <kestrel/FileSnapshot.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/TagExtents.h>
#include <kestrel/TextValues.h>

#include "api/ID3TagState.h"
#include "api/SnapshotFrameNames.h"
#include "io/PosixFile.h"
#include "trailing/APETagFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {

namespace {

FileSnapshot::Trailer ReadTrailer(const ID3Tag& tag)
{
    return {tag.TitleV1(),    tag.ArtistV1(), tag.AlbumV1(), tag.YearV1(),
            tag.CommentsV1(), tag.TrackV1(),  tag.GenreV1(), tag.GetGenreFromByte(tag.GenreV1())};
}

FileSnapshot::Frame ListedFrame(std::shared_ptr<const FrameV2> frame)
{
    FileSnapshot::Frame listed;
    const std::string id = frame->ID();
    std::string name = Catalogue::LaterID(id);
    listed.row = Catalogue::Find(name.empty() ? id : name);
    // Only an ID3v2.2 tag has three-character ids: its pictures give an
    // image format in place of the MIME type.
    if (frame->Parsed())
        listed.fields = Catalogue::FieldsOf(id == "PIC" ? id : name);
    if (name != id)
        listed.name = std::move(name);
    if (std::find(listed.fields.begin(), listed.fields.end(), FrameField::EmbeddedFrames) != listed.fields.end()) {
        const std::shared_ptr<FramesV2> embedded = frame->EmbeddedFrames();
        for (const std::shared_ptr<FrameV2>& item : *embedded)
            listed.embedded.push_back(ListedFrame(item));
    }
    listed.frame = std::move(frame);
    return listed;
}

// The frame names that the freshly read tag may have a frame of, so that
// the others are not looked up one by one. The ids of an ID3v2.3 tag are
// those names; a tag without frames has none. In other tags the names
// differ from the ids (2.2 ids, a 2.4 TDRC that stands for TYER, 2.2 ids in
// a 2.3 tag): every name is a candidate there (nullopt).
std::optional<std::vector<std::string>> CandidateNames(const ID3Tag& tag, const FramesV2& listing)
{
    if (listing.Count() == 0 && !tag.TagPresentV2())
        return std::vector<std::string>();
    if (tag.TagVersionV2() != 3 || tag.UpdateVersionV2() == 4)
        return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& frame : listing) {
        std::string id = frame->ID();
        if (id.size() != 4 ||
            !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isupper(c) || std::isdigit(c); }))
            return std::nullopt;
        ids.push_back(std::move(id));
    }
    return ids;
}

std::vector<FileSnapshot::NamedValue> NamedValues(const ID3Tag& tag, const FramesV2& listing)
{
    std::vector<FileSnapshot::NamedValue> named;
    const std::optional<std::vector<std::string>> candidates = CandidateNames(tag, listing);
    for (const SnapshotFrameName& kind : SnapshotFrameNames()) {
        if (candidates && std::find(candidates->begin(), candidates->end(), kind.name) == candidates->end())
            continue;
        Value value = tag.GetFrameV2(kind.name);
        if (!value.empty())
            named.push_back({kind.name, kind.title, value, DisplayJoin(SplitValues(value.text()))});
    }
    return named;
}

FileSnapshot::Tag ReadTag(ID3Tag& tag, FileSnapshot::Frames frames)
{
    FileSnapshot::Tag out;
    out.version = tag.TagVersionV2();
    out.truncated = tag.TruncatedV2();
    // The listing that the read made: taking it costs nothing more.
    const std::shared_ptr<FramesV2> listing = tag.FramesV2();
    if (frames == FileSnapshot::Frames::Listing) {
        out.frames.reserve(static_cast<std::size_t>(listing->Count()));
        for (const auto& frame : *listing)
            out.frames.push_back(ListedFrame(frame));
    } else {
        out.named = NamedValues(tag, *listing);
    }
    for (const auto& picture : *tag.PicturesV2())
        out.pictures.push_back({picture->MIMEType(), picture->Description(), picture->Size(), picture->PictureType()});
    for (const auto& comment : *tag.CommentsV2())
        out.comments.push_back({comment->Language(), comment->Description(), comment->Comment()});
    for (const auto& chapter : *tag.ChaptersV2())
        out.chapters.push_back({chapter->ElementID(), chapter->StartTime(), chapter->EndTime(), chapter->StartOffset(),
                                chapter->EndOffset(), chapter->Title(), chapter->Subtitle(), chapter->URL(),
                                chapter->PictureMIMEType(), static_cast<std::int32_t>(chapter->PictureBytes().size())});
    out.tempo = tag.TempoV2();
    out.mood = tag.MoodV2();
    out.situation = tag.SituationV2();
    out.preference = tag.PreferenceV2();
    return out;
}

// The analysis gives the bit rate as "128", or "190 Kbit (VBR)" for a VBR file.
FileSnapshot::Mpeg ReadMpeg(const ID3Tag& tag)
{
    const std::string encoding = tag.Encoding();
    const kestrel::MP3Info info = tag.MP3Info();
    return {tag.Version(),
            tag.Layer(),
            tag.ChannelMode(),
            tag.Emphasis(),
            std::atoi(encoding.c_str()),
            encoding.find("VBR") != std::string::npos,
            tag.Audio(),
            tag.Length(),
            tag.FileSize(),
            tag.CRCProtection(),
            tag.Copyrighted(),
            tag.Original(),
            tag.LengthMs(),
            tag.Encoder(),
            info.length,
            info.encoderDelay,
            info.encoderPadding,
            info.channelMode == kestrel::MP3Info::ChannelMode::Mono ? 1 : 2,
            info.id3v2BehindJunk};
}

void TakeTag(ID3Tag& tag, FileSnapshot::Frames frames, FileSnapshot& out)
{
    if (frames == FileSnapshot::Frames::None)
        return;
    FileSnapshot::Tag v2 = ReadTag(tag, frames);
    if (tag.TagPresentV2() || !v2.frames.empty() || !v2.named.empty() || !v2.pictures.empty() || !v2.comments.empty())
        out.tag = std::move(v2);
}

// Last, since every tag read empties the MPEG members. No audio frame
// (13), an unknown bit rate (11) and an overflow (6) describe the stream;
// any other code is a failure to read the file.
std::int32_t TakeMpeg(const ID3Tag& tag, std::int32_t code, FileSnapshot& out)
{
    out.mpegCode = code;
    if (code == 0)
        out.mpeg = ReadMpeg(tag);
    else if (code != kTypeMismatch && code != kDivisionByZero && code != kOverflow)
        return code;
    return 0;
}

} // namespace

bool FileSnapshot::Frame::has(FrameField field) const
{
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

std::int32_t ReadID3v2Tag(ID3Tag& tag, const std::string& FileName)
{
    const std::int32_t r = tag.GetID3v2Tag(FileName);
    if (r == 1 || r == 2)
        return 0;
    return r == 0 ? kFileNotFound : r;
}

namespace {

// The parts in order: the trailer, the tag, the blocks at the end of the
// file, the MPEG analysis. Each read gives its result code.
template <class Trailer, class Tag, class Blocks, class Mpeg>
std::int32_t ReadParts(ID3Tag& tag, FileSnapshot& out, FileSnapshot::Frames frames, Trailer trailer, Tag v2,
                       Blocks blocks, Mpeg mpeg)
{
    const std::int32_t r1 = trailer();
    if (r1 == 2)
        out.trailer = ReadTrailer(tag);
    else if (r1 == kFileTooShort)
        out.trailerTooShort = true;
    else if (r1 != 1)
        return r1;

    if (const std::int32_t r2 = v2(); r2 != 1 && r2 != 2)
        return r2 == 0 ? kFileNotFound : r2;
    out.pendingCopy = tag.PendingCopy();
    TakeTag(tag, frames, out);

    if (const std::int32_t r = blocks(); r != 0)
        return r;
    out.apeMalformed = out.apeMalformed && !out.ape;

    return TakeMpeg(tag, mpeg(), out);
}

// Each part on an open of its own, where the file does not open: the
// reads by name then report why.
std::int32_t ReadByName(ID3Tag& tag, const std::string& FileName, FileSnapshot& out, FileSnapshot::Frames frames)
{
    return ReadParts(
        tag, out, frames, [&] { return tag.GetID3v1Tag(FileName); }, [&] { return tag.GetID3v2Tag(FileName); },
        [&] { return trailing::ReadTrailingTags(FileName, out.ape, out.apeMalformed, out.lyrics3, out.appendedTag); },
        [&] { return tag.GetMP3Info(FileName); });
}

// Every part on the one open of the file, with the results of the reads by name.
std::int32_t ReadOpenFile(ID3Tag& tag, const PosixFile& file, const std::string& FileName, FileSnapshot& out,
                          FileSnapshot::Frames frames)
{
    auto& s = TagStateAccess::Of(tag); // ID3Tag::State, a name private to the class
    s.RememberRead(&file, FileName);
    return ReadParts(
        tag, out, frames, [&] { return s.ReadID3v1Tag(file, FileName); },
        [&] { return s.ReadID3v2Tag(file, FileName); },
        [&] { return trailing::ReadTrailingTags(file, out.ape, out.apeMalformed, out.lyrics3, out.appendedTag); },
        [&] { return s.ReadMP3Info(&file, FileName, s.ReadBytes()); });
}

} // namespace

std::int32_t ReadFileSnapshot(ID3Tag& tag, const std::string& FileName, FileSnapshot& out, FileSnapshot::Frames frames)
{
    out.file = FileName;
    if (const std::optional<PosixFile> file = OpenForReading(FileName))
        return ReadOpenFile(tag, *file, FileName, out, frames);
    return ReadByName(tag, FileName, out, frames);
}

std::int32_t ReadFileSnapshotFromBytes(ID3Tag& tag, const ByteString& FileBytes, FileSnapshot& out,
                                       FileSnapshot::Frames frames)
{
    const std::int32_t r = tag.GetID3v1v2TagFromBytes(FileBytes, true);
    if (tag.TagPresentV1())
        out.trailer = ReadTrailer(tag);
    out.trailerTooShort = static_cast<std::int64_t>(FileBytes.size()) < kShortestFileWithTrailer;
    TakeTag(tag, frames, out);
    return TakeMpeg(tag, r, out);
}

FileSnapshot ReadFileSnapshot(const std::string& FileName, FileSnapshot::Frames frames)
{
    ID3Tag tag;
    FileSnapshot out;
    if (const std::int32_t r = ReadFileSnapshot(tag, FileName, out, frames); r != 0)
        throw Error(r, FileName + ": " + ErrorMessage(r));
    return out;
}

} // namespace kestrel
