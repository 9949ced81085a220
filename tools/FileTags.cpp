#include "FileTags.h"

#include "TagReads.h"

#include <kestrel/Catalogue.h>
#include <kestrel/Error.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::tool {

namespace {

FileTags::V1 ReadV1(const ID3Tag& tag)
{
    return {tag.TitleV1(),    tag.ArtistV1(), tag.AlbumV1(), tag.YearV1(),
            tag.CommentsV1(), tag.TrackV1(),  tag.GenreV1(), tag.GetGenreFromByte(tag.GenreV1())};
}

// The catalogue names that the freshly read tag may have a frame of, so
// that the others are not looked up one by one. The ids of an ID3v2.3 tag
// are those names; a tag without frames has none. In other tags the names
// differ from the ids (2.2 ids, a 2.4 TDRC that stands for TYER, 2.2 ids
// in a 2.3 tag): every name is a candidate there (nullopt).
std::optional<std::vector<std::string>> CandidateNames(const ID3Tag& tag)
{
    const auto listing = tag.FramesV2();
    if (listing->Count() == 0 && !tag.TagPresentV2())
        return std::vector<std::string>();
    if (tag.TagVersionV2() != 3 || tag.UpdateVersionV2() == 4)
        return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& frame : *listing) {
        std::string id = frame->ID();
        if (id.size() != 4 ||
            !std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isupper(c) || std::isdigit(c); }))
            return std::nullopt;
        ids.push_back(std::move(id));
    }
    return ids;
}

std::vector<FileTags::NamedFrame> NamedFrames(const ID3Tag& tag)
{
    std::vector<FileTags::NamedFrame> named;
    const std::optional<std::vector<std::string>> candidates = CandidateNames(tag);
    for (const CatalogueRow& kind : Catalogue::Rows()) {
        if (kind.Number() == 0 || !kind.ReachedByName())
            continue;
        const std::string name(kind.ID());
        if (candidates && std::find(candidates->begin(), candidates->end(), name) == candidates->end())
            continue;
        Value value = tag.GetFrameV2(name);
        if (!value.empty())
            named.push_back({name, std::string(kind.Title()), std::move(value)});
    }
    return named;
}

FileTags::V2 ReadV2(ID3Tag& tag, V2Read read)
{
    FileTags::V2 v2;
    v2.version = tag.TagVersionV2();
    // The listing that the read made: taking it costs nothing more.
    if (read == V2Read::Listing)
        v2.frames = tag.FramesV2();
    else
        v2.named = NamedFrames(tag);
    for (const auto& picture : *tag.PicturesV2())
        v2.pictures.push_back({picture->MIMEType(), picture->Description(), picture->Size(), picture->PictureType()});
    for (const auto& comment : *tag.CommentsV2())
        v2.comments.push_back({comment->Language(), comment->Description(), comment->Comment()});
    v2.tempo = tag.TempoV2();
    v2.mood = tag.MoodV2();
    v2.situation = tag.SituationV2();
    v2.preference = tag.PreferenceV2();
    return v2;
}

// The analysis gives the bit rate as "128", or "190 Kbit (VBR)" for a VBR file.
FileTags::Mpeg ReadMpeg(const ID3Tag& tag)
{
    const std::string encoding = tag.Encoding();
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
            tag.Encoder()};
}

} // namespace

std::int32_t ReadFileTags(ID3Tag& tag, const std::string& file, FileTags& out, V2Read v2Read)
{
    out.file = file;
    const std::int32_t r1 = tag.GetID3v1Tag(file);
    if (r1 == 2)
        out.v1 = ReadV1(tag);
    else if (r1 == kFileTooShort)
        out.v1TooShort = true;
    else if (r1 != 1)
        return r1;

    if (const std::int32_t r2 = ReadID3v2(tag, file); r2 != 0)
        return r2;
    out.pendingCopy = tag.PendingCopy();
    if (v2Read != V2Read::None) {
        FileTags::V2 v2 = ReadV2(tag, v2Read);
        if (tag.TagPresentV2() || (v2.frames && v2.frames->Count() > 0) || !v2.named.empty() || !v2.pictures.empty() ||
            !v2.comments.empty())
            out.v2 = std::move(v2);
    }

    // Last, since every tag read empties the MPEG members. No audio frame
    // (13), an unknown bit rate (11) and an overflow (6) describe the
    // stream; any other code is a failure to read the file.
    out.mpegCode = tag.GetMP3Info(file);
    if (out.mpegCode == 0)
        out.mpeg = ReadMpeg(tag);
    else if (out.mpegCode != kTypeMismatch && out.mpegCode != kDivisionByZero && out.mpegCode != kOverflow)
        return out.mpegCode;
    return 0;
}

std::string LengthText(double milliseconds)
{
    const long long hundredths = milliseconds > 0 ? std::llround(milliseconds / 10) : 0;
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

} // namespace kestrel::tool
