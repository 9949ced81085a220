#include "TextReport.h"

#include "GenreNames.h"
#include "ShownText.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <cstring>
#include <sstream>

namespace kestrel::tool {

namespace {

void Field(std::ostringstream& out, const char* label, const std::string& value)
{
    out << "    " << label << std::string(12 - std::strlen(label), ' ') << Shown(value) << '\n';
}

std::string Quoted(const std::string& text)
{
    return '"' + Shown(text) + '"';
}

std::string ValueText(const Value& value)
{
    if (value.kind() == Value::Kind::Bytes)
        return "<" + std::to_string(value.bytes().size()) + " bytes>";
    return value.text();
}

void V1Section(std::ostringstream& out, const FileTags& tags)
{
    if (!tags.v1) {
        out << "  ID3v1: none" << (tags.v1TooShort ? " (the file is too short for a trailer)" : "") << '\n';
        return;
    }
    const FileTags::V1& v1 = *tags.v1;
    out << "  ID3v1\n";
    Field(out, "Title", v1.title);
    Field(out, "Artist", v1.artist);
    Field(out, "Album", v1.album);
    Field(out, "Year", v1.year);
    Field(out, "Comment", v1.comment);
    Field(out, "Track", std::to_string(v1.track));
    Field(out, "Genre", std::to_string(v1.genre) + (v1.genreName.empty() ? "" : " (" + v1.genreName + ")"));
}

void V2Section(std::ostringstream& out, const FileTags& tags)
{
    if (!tags.v2) {
        out << "  ID3v2: none\n";
        return;
    }
    const FileTags::V2& v2 = *tags.v2;
    out << "  ID3v2\n";
    std::size_t width = 0;
    for (const FileTags::Frame& frame : v2.frames)
        width = std::max(width, frame.title.size());
    for (const FileTags::Frame& frame : v2.frames) {
        const std::string value = ValueText(frame.value);
        out << "    " << frame.name << "  " << frame.title << std::string(width - frame.title.size() + 2, ' ')
            << Shown(frame.name == "TCON" ? GenreFrameText(value) : value) << '\n';
    }
    for (std::size_t i = 0; i < v2.pictures.size(); ++i) {
        const FileTags::Picture& picture = v2.pictures[i];
        out << "    Picture " << i + 1 << ": " << Shown(picture.mimeType) << ", " << picture.size << " bytes, "
            << Quoted(picture.description) << '\n';
    }
    for (std::size_t i = 0; i < v2.comments.size(); ++i) {
        const FileTags::Comment& comment = v2.comments[i];
        out << "    Comment " << i + 1 << ": " << Quoted(comment.description) << ": " << Shown(comment.text) << '\n';
    }
    Field(out, "Tempo", v2.tempo);
    Field(out, "Mood", v2.mood);
    Field(out, "Situation", v2.situation);
    Field(out, "Preference", v2.preference);
}

void MpegSection(std::ostringstream& out, const FileTags& tags)
{
    if (!tags.mpeg) {
        out << "  MPEG: "
            << (tags.mpegCode == kDivisionByZero ? "unknown bit rate or empty VBR header"
                : tags.mpegCode == kOverflow     ? "file too large"
                                                 : "no MPEG audio")
            << '\n';
        return;
    }
    const FileTags::Mpeg& mpeg = *tags.mpeg;
    out << "  MPEG\n";
    Field(out, "Version", mpeg.version + ", layer " + mpeg.layer);
    Field(out, "Bit rate", std::to_string(mpeg.bitRate) + " kbit/s" + (mpeg.vbr ? " (VBR)" : ""));
    Field(out, "Sampling", std::to_string(static_cast<long>(mpeg.samplingRate)) + " Hz");
    Field(out, "Channels", mpeg.channelMode);
    Field(out, "Length", LengthText(mpeg.length));
    Field(out, "Size", std::to_string(mpeg.size) + " bytes");
    if (!mpeg.encoder.empty())
        Field(out, "Encoder", mpeg.encoder);
}

} // namespace

std::string TextReport(const FileTags& tags)
{
    std::ostringstream out;
    out << Shown(tags.file) << '\n';
    V1Section(out, tags);
    V2Section(out, tags);
    MpegSection(out, tags);
    return out.str();
}

} // namespace kestrel::tool
