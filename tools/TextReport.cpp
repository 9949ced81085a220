/*
 * Lays out a file's snapshot as indented text for a reader at a terminal. TextReport writes the
 * file's name and then calls the sections in turn, all on one stream: the ID3v1 trailer, the ID3v2
 * tag, the trailing data, the MPEG audio. The ID3v2 section is a table of frames, whose last
 * column FrameContent builds from the list of fields that the snapshot gives for each frame. Text
 * from the file goes through Shown or Quoted before it is printed, and the column widths worked
 * out in V2Section decide where continued lines start.
 */
#include "TextReport.h"

#include "ChapterLines.h"
#include "ErrorText.h"
#include "GenreNames.h"
#include "LengthText.h"
#include "PictureTypes.h"
#include "ShownText.h"
#include "SyncedText.h"
#include "TrailingReport.h"

#include <kestrel/Error.h>
#include <kestrel/FramesV2.h>
#include <kestrel/Ratings.h>
#include <kestrel/TextValues.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

namespace kestrel::tool {

namespace {

void Field(std::ostringstream& out, const char* label, const std::string& value)
{
    // Pads the label to 12 columns, so "Title" is followed by 7 spaces. A label must not be longer
    // than 12 characters: the subtraction is unsigned and would wrap round to a huge count.
    out << "    " << label << std::string(12 - std::strlen(label), ' ') << Shown(value) << '\n';
}

// Lyrics and comments keep their lines: each further line starts under
// the first, at `indent`.
std::string ShownLines(const std::string& text, std::size_t indent)
{
    std::string out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        std::size_t stop = last ? text.size() : end;
        // Drops the CR of a CRLF line end, so "a\r\nb" gives the same two lines as "a\nb". The
        // test against start keeps an empty line from looking at the character before it.
        if (!last && stop > start && text[stop - 1] == '\r')
            --stop;
        // Shown gets one line at a time, so the line breaks and the indent are added outside it.
        out += Shown(text.substr(start, stop - start));
        if (last)
            return out;
        out += '\n' + std::string(indent, ' ');
        start = end + 1;
    }
}

// The fields that the frame's kind has, in the order its body holds them;
// a description leads the text or link that it names.
std::string FrameContent(const FileSnapshot::Frame& listed, std::size_t indent)
{
    const FrameV2& frame = *listed.frame;
    // Without a field list there is nothing to say which getters fit the frame, so only its size
    // is given.
    if (listed.fields.empty())
        return "<" + std::to_string(frame.Size()) + " bytes, not read>";
    using Field = FrameField;
    std::string out;
    bool described = false;
    // Joins a piece to those before it: with a space after a label, otherwise with a comma. Each
    // call clears described, so a case that writes a label must set it after calling add.
    // Language, description and text thus come out as "[eng] description: text", and two plain
    // pieces as "a, b".
    const auto add = [&](const std::string& piece) {
        out += (out.empty() ? "" : described ? " " : ", ") + piece;
        described = false;
    };
    for (const Field field : listed.fields) {
        // There is no default case, so a compiler that checks switches over enumerations can point
        // out a FrameField that is not handled here.
        switch (field) {
        case Field::Encoding:
            break;
        case Field::Language:
            add("[" + Shown(frame.Language()) + "]");
            described = true;
            break;
        case Field::Description:
            // A picture's description is no label of its data.
            if (listed.has(Field::Data)) {
                add(Quoted(frame.Description()));
            } else {
                add(Quoted(frame.Description()) + ":");
                described = true;
            }
            break;
        case Field::Text:
            add(ShownLines(frame.Text(), indent));
            break;
        case Field::TextList: {
            // The listed name goes before the frame's own id, so a frame with another id still has
            // its genre text translated when it is listed as TCON.
            const bool genre = (listed.name.empty() ? frame.ID() : listed.name) == "TCON";
            std::vector<std::string> texts;
            for (const std::string& text : frame.Texts())
                texts.push_back(Shown(genre ? GenreFrameText(text) : text));
            add(DisplayJoin(texts));
            break;
        }
        case Field::Url:
            add(Shown(frame.URL()));
            break;
        case Field::Owner:
            // The same field kind serves two getters: in a frame that also has a rating, the owner
            // is an e-mail address.
            add(Shown(listed.has(Field::Rating) ? frame.Email() : frame.Owner()));
            break;
        case Field::MimeType:
        case Field::ImageFormat:
            add(Shown(frame.MIMEType()));
            break;
        case Field::PictureType:
            add(PictureTypeTitle(static_cast<std::uint8_t>(frame.PictureType())));
            break;
        case Field::Rating: {
            // Stars as Windows Media Player and most taggers map the byte.
            const std::int32_t stars = StarsFromRating(frame.Rating());
            // A byte of 196 shows as "rating 196 (4 stars)"; a byte of 0 shows as "rating 0" with
            // no stars after it.
            add("rating " + std::to_string(frame.Rating()) +
                (frame.Rating() == 0 ? "" : " (" + std::to_string(stars) + (stars == 1 ? " star)" : " stars)")));
            break;
        }
        case Field::Counter:
        case Field::OptionalCounter:
            // The cast keeps a count with its top bit set from showing as a negative number.
            add("counter " + std::to_string(static_cast<std::uint64_t>(frame.Counter())));
            break;
        case Field::Data: {
            add(std::to_string(frame.DataSize()) + " bytes");
            const std::string identifier = frame.Identifier();
            if (!identifier.empty())
                add(Quoted(identifier));
            break;
        }
        case Field::FileName:
            add(Quoted(frame.FileName()));
            break;
        case Field::SyncedTexts: {
            // The first lines with their times, each under the first.
            const std::vector<FrameV2::TimedText> lines = frame.SyncedTexts();
            add(std::to_string(lines.size()) + (lines.size() == 1 ? " timed text" : " timed texts"));
            // Appended directly and not through add, which would put a comma before the line
            // break. The indent is the one the frame's first line uses, so the times line up under
            // it.
            if (!lines.empty())
                out += "\n" + std::string(indent, ' ') + SyncedLines(lines, frame.TimeFormat(), 5, indent);
            break;
        }
        case Field::Channels:
            add(std::to_string(frame.Channels().size()) + (frame.Channels().size() == 1 ? " channel" : " channels"));
            break;
        case Field::LinkedID:
            add("links " + Shown(frame.LinkedID()));
            break;
        case Field::Price:
            add(Shown(frame.Price()));
            break;
        case Field::Date:
            add(Shown(frame.Date()));
            break;
        case Field::Seller:
            add(Quoted(frame.Seller()));
            break;
        case Field::ElementID:
            add(Quoted(frame.ElementID()));
            break;
        case Field::ChapterTimes:
            add(std::to_string(static_cast<std::uint64_t>(frame.StartTime())) + "-" +
                std::to_string(static_cast<std::uint64_t>(frame.EndTime())) + " ms");
            break;
        case Field::ChildIDs:
            add(std::to_string(frame.ChildIDs().size()) + " entries");
            break;
        case Field::EmbeddedFrames:
            // Counted from the snapshot's own list, not asked of the frame as the other fields
            // are.
            add(std::to_string(listed.embedded.size()) + " embedded frames");
            break;
        // Numbers of a byte's meaning: shown in the JSON form.
        case Field::TimeFormat:
        case Field::ContentType:
        case Field::Symbol:
        case Field::ReceivedAs:
        case Field::Interpolation:
        case Field::Preview:
        case Field::TocFlags:
            break;
        }
    }
    // A remark comes last, whatever fields the frame has, and add separates it like any other
    // piece.
    if (const std::string remark = frame.Remark(); !remark.empty())
        add("(" + remark + ")");
    return out;
}

std::string_view TitleOf(const FileSnapshot::Frame& listed)
{
    // The result is only a view, so the title must live on after the call, as the literal does.
    return listed.row ? listed.row->ShortTitle() : "(unknown kind)";
}

void V1Section(std::ostringstream& out, const FileSnapshot& tags)
{
    if (!tags.trailer) {
        // The two reasons for a missing trailer are told apart: a file too short to hold one, and
        // a file that simply has none.
        out << "  ID3v1: none" << (tags.trailerTooShort ? " (the file is too short for a trailer)" : "") << '\n';
        return;
    }
    const FileSnapshot::Trailer& v1 = *tags.trailer;
    out << "  ID3v1\n";
    Field(out, "Title", v1.title);
    Field(out, "Artist", v1.artist);
    Field(out, "Album", v1.album);
    Field(out, "Year", v1.year);
    Field(out, "Comment", v1.comment);
    Field(out, "Track", std::to_string(v1.track));
    // The number is always printed, and the name only where there is one: 17 shows as "17 (Rock)",
    // a byte without a name as the bare number.
    Field(out, "Genre", std::to_string(v1.genre) + (v1.genreName.empty() ? "" : " (" + v1.genreName + ")"));
}

void V2Section(std::ostringstream& out, const FileSnapshot& tags)
{
    // A tag that junk precedes is not read: said, as its frames are not shown.
    if (tags.mpeg && tags.mpeg->id3v2BehindJunk != 0)
        out << "  ID3v2 behind junk: a tag at byte " << tags.mpeg->id3v2BehindJunk
            << " after bytes that are no tag nor audio; not read, and left as it is\n";
    // Returning here also skips the pictures, comments and chapters below, which are all read from
    // the tag.
    if (!tags.tag) {
        out << "  ID3v2: none\n";
        return;
    }
    const FileSnapshot::Tag& v2 = *tags.tag;
    out << "  ID3v2." << v2.version;
    if (v2.truncated)
        out << " (cut short: " << kTruncatedTag << ")";
    out << '\n';
    // A first pass finds the longest title, since the contents column can only be placed once all
    // titles are known.
    std::size_t width = 0;
    for (const FileSnapshot::Frame& listed : v2.frames)
        width = std::max(width, TitleOf(listed).size());
    for (const FileSnapshot::Frame& listed : v2.frames) {
        const std::string id = listed.frame->ID();
        const std::string title(TitleOf(listed));
        // The column where the contents start: margin, id padded to 4, gap, title column, gap.
        // With a longest title of 10 characters and a 4-letter id that is 4 + 4 + 2 + 10 + 2 = 22.
        // It must match the spaces written in the next statement, or the further lines of lyrics
        // would not sit under the first.
        const std::size_t indent = 4 + std::max<std::size_t>(id.size(), 4) + 2 + width + 2;
        out << "    " << Shown(id) << std::string(id.size() < 4 ? 4 - id.size() : 0, ' ') << "  " << title
            << std::string(width - title.size() + 2, ' ') << FrameContent(listed, indent) << '\n';
    }
    // The positions that `picture` and `comment` take; the frame lines
    // above give type and language.
    for (std::size_t i = 0; i < v2.pictures.size(); ++i) {
        // Numbered from 1, in the order of the snapshot's list.
        const FileSnapshot::Picture& picture = v2.pictures[i];
        out << "    Picture " << i + 1 << ": " << Shown(picture.mimeType) << ", " << picture.size << " bytes, "
            << Quoted(picture.description) << '\n';
    }
    for (std::size_t i = 0; i < v2.comments.size(); ++i) {
        const FileSnapshot::Comment& comment = v2.comments[i];
        out << "    Comment " << i + 1 << ": " << Quoted(comment.description) << ": " << Shown(comment.text) << '\n';
    }
    for (std::size_t i = 0; i < v2.chapters.size(); ++i)
        out << "    Chapter " << i + 1 << ": " << ChapterSpan(v2.chapters[i].start, v2.chapters[i].end) << " "
            << Quoted(v2.chapters[i].title) << '\n';
    // The MusicMatch fields are rare: a row only for one that is there.
    for (const auto& [label, value] : {std::pair{"Tempo", &v2.tempo}, std::pair{"Mood", &v2.mood},
                                       std::pair{"Situation", &v2.situation}, std::pair{"Preference", &v2.preference}})
        if (!value->empty())
            Field(out, label, *value);
}

void MpegSection(std::ostringstream& out, const FileSnapshot& tags)
{
    // Without audio data the error code picks the reason shown; any code other than the two tested
    // reads as "no MPEG audio".
    if (!tags.mpeg) {
        out << "  MPEG: "
            << (tags.mpegCode == kDivisionByZero ? "unknown bit rate or empty VBR header"
                : tags.mpegCode == kOverflow     ? "file too large"
                                                 : "no MPEG audio")
            << '\n';
        return;
    }
    const FileSnapshot::Mpeg& mpeg = *tags.mpeg;
    out << "  MPEG\n";
    Field(out, "Version", mpeg.version + ", layer " + mpeg.layer);
    Field(out, "Bit rate", std::to_string(mpeg.bitRate) + " kbit/s" + (mpeg.vbr ? " (VBR)" : ""));
    Field(out, "Sampling", std::to_string(static_cast<long>(mpeg.samplingRate)) + " Hz");
    Field(out, "Channels", mpeg.channelMode);
    Field(out, "Length", LengthText(mpeg.lengthMs));
    Field(out, "Size", std::to_string(mpeg.size) + " bytes");
    // A row only when an encoder is known, where the rows above are always printed.
    if (!mpeg.encoder.empty())
        Field(out, "Encoder", mpeg.encoder);
}

} // namespace

// The sections shown here end each line they write with a line break, so the next can start at
// once. The file's name stands at the margin and the section heads two columns in, which keeps
// files apart when several reports follow each other.
std::string TextReport(const FileSnapshot& tags)
{
    std::ostringstream out;
    out << Shown(tags.file) << '\n';
    if (!tags.pendingCopy.empty())
        out << "  Pending: " << Shown(tags.pendingCopy) << '\n';
    V1Section(out, tags);
    V2Section(out, tags);
    TrailingSections(out, tags);
    MpegSection(out, tags);
    return out.str();
}

} // namespace kestrel::tool
