/*
 * Turns the snapshot of a file's tags, a read error or the outcome of a write into one line of
 * JSON. JsonReport builds an object per section; the frames of the ID3v2 tag go through
 * FrameObject, which has AddFields append the fields of the frame's kind, and AddFields calls
 * FrameObject again for embedded frames. The three reports all end in Line, which serializes the
 * object and copes with names and texts that are not UTF-8. The JSON type is the ordered one, so
 * keys come out in the order in which the code puts them in.
 */
#include "JsonReport.h"

#include "Batch.h"

#include "LengthText.h"
#include "PictureTypes.h"
#include "Sha256.h"
#include "ShownText.h"
#include "TrailingReport.h"

#include <kestrel/FramesV2.h>
#include <kestrel/TextValues.h>

#include <nlohmann/json.hpp>

#include <utility>

namespace kestrel::tool {

namespace {

using Json = nlohmann::ordered_json;

Json V1Object(const FileSnapshot::Trailer& v1)
{
    // A braced list made up of pairs that each start with a string becomes an object in
    // nlohmann::json; the order of the pairs is the order of the keys in the report.
    return {{"title", v1.title},     {"artist", v1.artist}, {"album", v1.album}, {"year", v1.year},
            {"comment", v1.comment}, {"track", v1.track},   {"genre", v1.genre}, {"genre_name", v1.genreName}};
}

// Cuts the double to an integer so that the report holds 7 and not 7.0. The value must not be
// negative and must fit 64 bits, since the cast is undefined outside that range.
Json Counter(double counter)
{
    return static_cast<std::uint64_t>(counter);
}

// A show lists many frames: each object's keys go straight in, in their
// order, with room made once.
using Fields = Json::object_t;

// The keys of the fields that the frame's kind has, in the order its body
// holds them; byte data is given by its size only.
Json FrameObject(const FileSnapshot::Frame& listed);

Json SyncedTexts(const FrameV2& frame)
{
    // Made an array at once, so that a frame without entries gives [] and not null.
    Json texts = Json::array();
    for (const FrameV2::TimedText& text : frame.SyncedTexts())
        texts.push_back({{"time", text.time}, {"text", text.text}});
    return texts;
}

Json Channels(const FrameV2& frame)
{
    Json channels = Json::array();
    for (const FrameV2::Channel& channel : frame.Channels())
        channels.push_back({{"type", channel.type},
                            {"adjustment_db", channel.adjustment},
                            {"peak_bits", channel.peakBits},
                            {"peak", channel.peak}});
    return channels;
}

// Needs listed.frame to be set. emplace_back is the plain append of the vector under the ordered
// object and looks for no earlier key, so the fields listed for one frame must not share a key:
// Text and TextList both write "text", for example, and Counter and OptionalCounter both write
// "counter". A new case needs a key that neither FrameObject nor another field of the same frame
// uses.
void AddFields(Fields& out, const FileSnapshot::Frame& listed)
{
    using Field = FrameField;
    const FrameV2& frame = *listed.frame;
    for (const Field field : listed.fields) {
        switch (field) {
        case Field::Encoding:
            out.emplace_back("encoding", frame.Encoding());
            break;
        case Field::Language:
            out.emplace_back("language", frame.Language());
            break;
        case Field::Description:
            out.emplace_back("description", frame.Description());
            break;
        case Field::Text:
            out.emplace_back("text", frame.Text());
            break;
        case Field::TextList:
            out.emplace_back("text", frame.Texts());
            break;
        case Field::Url:
            out.emplace_back("url", frame.URL());
            break;
        case Field::Owner:
            // The other fields of the frame decide the key: with a rating it is "email", with
            // channels or interpolation "identification", otherwise "owner". The rating is asked
            // for first.
            if (listed.has(Field::Rating))
                out.emplace_back("email", frame.Email());
            else if (listed.has(Field::Channels) || listed.has(Field::Interpolation))
                out.emplace_back("identification", frame.Owner()); // RVA2, EQU2
            else
                out.emplace_back("owner", frame.Owner());
            break;
        case Field::MimeType:
        case Field::ImageFormat:
            out.emplace_back("mime_type", frame.MIMEType());
            break;
        case Field::PictureType:
            out.emplace_back("picture_type", frame.PictureType());
            break;
        case Field::Rating:
            out.emplace_back("rating", frame.Rating());
            break;
        case Field::Counter:
        case Field::OptionalCounter:
            out.emplace_back("counter", Counter(frame.Counter()));
            break;
        case Field::Data: {
            // The size is written in any case; the two keys below depend on the content and on the
            // catalogue row, which may be null.
            out.emplace_back("data_size", frame.DataSize());
            // UFID: an identifier in words (MusicBrainz ids are) is shown.
            const std::string identifier = frame.Identifier();
            if (!identifier.empty())
                out.emplace_back("identifier", identifier);
            // GEOB: which object it holds, without the object itself.
            if (listed.row && listed.row->Kind() == FrameKind::EncapsulatedObject)
                out.emplace_back("data_sha256", Sha256Hex(frame.DataView()));
            break;
        }
        case Field::FileName:
            out.emplace_back("file_name", frame.FileName());
            break;
        case Field::TimeFormat:
            out.emplace_back("time_format", frame.TimeFormat());
            break;
        case Field::ContentType:
            out.emplace_back("content_type", frame.ContentType());
            break;
        case Field::SyncedTexts:
            out.emplace_back("synced_texts", SyncedTexts(frame));
            break;
        case Field::Channels:
            out.emplace_back("channels", Channels(frame));
            break;
        case Field::Symbol:
            out.emplace_back("symbol", frame.Symbol());
            break;
        case Field::LinkedID:
            out.emplace_back("linked_id", frame.LinkedID());
            break;
        case Field::Price:
            out.emplace_back("price", frame.Price());
            break;
        case Field::Date:
            out.emplace_back("date", frame.Date());
            break;
        case Field::ReceivedAs:
            out.emplace_back("received_as", frame.ReceivedAs());
            break;
        case Field::Seller:
            out.emplace_back("seller", frame.Seller());
            break;
        case Field::Interpolation:
            out.emplace_back("interpolation", frame.Interpolation());
            break;
        case Field::Preview:
            out.emplace_back("preview_start", frame.PreviewStart());
            out.emplace_back("preview_length", frame.PreviewLength());
            break;
        case Field::ElementID:
            out.emplace_back("element_id", frame.ElementID());
            break;
        case Field::ChapterTimes:
            // Offsets are plain integers here; only ChapterObject turns kNoChapterOffset into
            // null.
            out.emplace_back("start_ms", Counter(frame.StartTime()));
            out.emplace_back("end_ms", Counter(frame.EndTime()));
            out.emplace_back("start_offset", Counter(frame.StartOffset()));
            out.emplace_back("end_offset", Counter(frame.EndOffset()));
            break;
        case Field::TocFlags:
            out.emplace_back("top_level", frame.TopLevel());
            out.emplace_back("ordered", frame.Ordered());
            break;
        case Field::ChildIDs:
            out.emplace_back("child_ids", frame.ChildIDs());
            break;
        // The recursion goes as deep as the snapshot nests its frames and ends at frames that do
        // not list this field.
        case Field::EmbeddedFrames: {
            Json frames = Json::array();
            for (const FileSnapshot::Frame& embedded : listed.embedded)
                frames.push_back(FrameObject(embedded));
            out.emplace_back("frames", std::move(frames));
            break;
        }
        }
    }
}

Json FrameObject(const FileSnapshot::Frame& listed)
{
    const FrameV2& frame = *listed.frame;
    Json object = Json::object();
    // get_ref reaches the container inside the JSON value and throws when the value is of another
    // type, which is why the object is made with Json::object() first. The room reserved is no
    // limit: a frame with more keys makes the container grow.
    Fields& out = object.get_ref<Fields&>();
    out.reserve(12);
    out.emplace_back("id", frame.ID());
    if (!listed.name.empty())
        out.emplace_back("name", listed.name);
    if (listed.row)
        out.emplace_back("title", std::string(listed.row->Title()));
    out.emplace_back("size", frame.Size());
    // A frame counts as parsed when the listing gives it at least one field. Without fields
    // AddFields adds nothing, and the object ends with the keys written here.
    out.emplace_back("parsed", !listed.fields.empty());
    if (const std::string remark = frame.Remark(); !remark.empty())
        out.emplace_back("remark", remark);
    AddFields(out, listed);
    return object;
}

// A chapter with the frames it embeds, as the listing gives them.
Json ChapterObject(const FileSnapshot::Tag& v2, std::size_t index)
{
    // index counts from 0 and must be below the number of chapters. The chapter's own values come
    // from this entry, its embedded frames from the frame list of the tag.
    const FileSnapshot::Chapter& c = v2.chapters[index];
    // The marker for a missing offset becomes null; any other offset is written as an integer.
    const auto offset = [](double o) { return o == kNoChapterOffset ? Json() : Json(static_cast<long long>(o)); };
    Json frames = Json::array();
    // The first CHAP frame with the chapter's element ID supplies the embedded frames and ends the
    // search. Without a match the list stays [].
    for (const FileSnapshot::Frame& listed : v2.frames)
        if (listed.frame->ID() == "CHAP" && listed.frame->ElementID() == c.elementId) {
            for (const FileSnapshot::Frame& embedded : listed.embedded)
                frames.push_back(FrameObject(embedded));
            break;
        }
    // Stays null for a chapter without picture bytes, so "picture" is there in either case.
    Json picture;
    if (c.pictureSize > 0)
        picture = {{"mime_type", c.pictureMIMEType}, {"size", c.pictureSize}};
    return {{"index", index + 1},
            {"element_id", c.elementId},
            {"start_ms", static_cast<long long>(c.start)},
            {"end_ms", static_cast<long long>(c.end)},
            {"start_offset", offset(c.startOffset)},
            {"end_offset", offset(c.endOffset)},
            {"title", c.title},
            {"subtitle", c.subtitle},
            {"url", c.url},
            {"picture", std::move(picture)},
            {"frames", std::move(frames)}};
}

Json V2Object(const FileSnapshot::Tag& v2)
{
    Json frames = Json::array();
    // The number of frames is known, so the array under the JSON value gets its room once instead
    // of growing frame by frame.
    frames.get_ref<Json::array_t&>().reserve(v2.frames.size());
    for (const FileSnapshot::Frame& frame : v2.frames)
        frames.push_back(FrameObject(frame));
    Json pictures = Json::array();
    for (std::size_t i = 0; i < v2.pictures.size(); ++i) {
        const FileSnapshot::Picture& p = v2.pictures[i];
        // Positions count from 1, like those that the remove commands take: the picture at i = 0
        // is listed as index 1.
        pictures.push_back({{"index", i + 1},
                            {"type", p.type},
                            {"type_name", PictureTypeTitle(p.type)},
                            {"mime_type", p.mimeType},
                            {"description", p.description},
                            {"size", p.size}});
    }
    Json comments = Json::array();
    for (std::size_t i = 0; i < v2.comments.size(); ++i) {
        const FileSnapshot::Comment& c = v2.comments[i];
        comments.push_back(
            {{"index", i + 1}, {"language", c.language}, {"description", c.description}, {"text", c.text}});
    }
    Json chapters = Json::array();
    // ChapterObject gets the whole tag and not just its chapter, because it also searches
    // v2.frames.
    for (std::size_t i = 0; i < v2.chapters.size(); ++i)
        chapters.push_back(ChapterObject(v2, i));
    // The moves hand the finished arrays over; without them each would be copied with all its
    // frames.
    return {{"version", "ID3v2." + std::to_string(v2.version)},
            {"truncated", v2.truncated},
            {"frames", std::move(frames)},
            {"pictures", std::move(pictures)},
            {"comments", std::move(comments)},
            {"chapters", std::move(chapters)},
            {"tempo", v2.tempo},
            {"mood", v2.mood},
            {"situation", v2.situation},
            {"preference", v2.preference}};
}

Json MpegObject(const FileSnapshot::Mpeg& m)
{
    // The length appears three times: divided by 1000 as "length", as text for people, and in
    // milliseconds as "length_ms".
    return {{"version", m.version},
            {"layer", m.layer},
            {"bit_rate", m.bitRate},
            {"vbr", m.vbr},
            {"sampling_rate", static_cast<long long>(m.samplingRate)},
            {"channel_mode", m.channelMode},
            {"emphasis", m.emphasis},
            {"crc", m.crc},
            {"copyrighted", m.copyrighted},
            {"original", m.original},
            {"length", m.lengthMs / 1000},
            {"length_text", LengthText(m.lengthMs)},
            {"length_ms", static_cast<long long>(m.lengthMs)},
            {"encoder", m.encoder},
            {"size", m.size},
            {"id3v2_behind_junk", m.id3v2BehindJunk}};
}

// One line of the report. A name that is no UTF-8 reaches JSON with U+FFFD
// in it: its bytes, in hex, keep it recoverable.
std::string Line(Json out, const std::string& file)
{
    if (!IsUtf8(file)) {
        static const char* digits = "0123456789abcdef";
        std::string hex;
        // Read as unsigned char, since a negative char would index in front of the digits. The
        // byte 0xE9 gives digits[14] and digits[9], so "e9".
        for (const unsigned char c : file) {
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        // out has to be an object here, as a string key on an array or a string throws. The new
        // key goes behind those already there.
        out["path_bytes"] = hex;
    }
    // A file name or tag text that is no valid UTF-8 must not stop the report.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

// A value of a change as the dry run shows it, with a text "Song" as the
// string Song and a list "A" / "B" as ["A", "B"] where no part holds a
// quote that would make that reading ambiguous; other values as shown.
Json ChangedValue(const std::optional<std::string>& shown)
{
    if (!shown)
        return Json();
    const std::string& text = *shown;
    const std::string between = std::string("\"") + std::string(kDisplaySeparator) + "\"";
    // Only a text with a quote at both ends is unwrapped; a bare number goes out as the string
    // shown. The size check keeps a single quote from counting as both ends.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return text;
    std::vector<std::string> parts;
    // Starts behind the opening quote and cuts at each closing quote, separator and opening quote.
    // With " / " as separator, "A" / "B" is cut at 2, giving A from position 1; the next part
    // starts at 2 + 5 = 7, where no further cut is found, so B runs up to the final quote at 8. An
    // empty text in quotes gives one empty part.
    for (std::size_t at = 1;;) {
        const std::size_t end = text.find(between, at);
        parts.push_back(text.substr(at, (end == std::string::npos ? text.size() - 1 : end) - at));
        if (end == std::string::npos)
            break;
        at = end + between.size();
    }
    // A quote left in a part means that a cut may have fallen inside a value. "say "hi"" leaves
    // the part say "hi" and so goes out whole, outer quotes included.
    for (const std::string& part : parts)
        if (part.find('"') != std::string::npos)
            return text;
    return parts.size() == 1 ? Json(parts.front()) : Json(parts);
}

} // namespace

std::string JsonReport(const FileSnapshot& tags)
{
    Json out = {{"file", tags.file},
                {"id3v1", tags.trailer ? V1Object(*tags.trailer) : Json()},
                {"id3v2", tags.tag ? V2Object(*tags.tag) : Json()},
                {"mpeg", tags.mpeg ? MpegObject(*tags.mpeg) : Json()},
                {"pending_copy", tags.pendingCopy.empty() ? Json() : Json(tags.pendingCopy)}};
    // Adds to out in place, so it has to run before Line turns the object into text.
    AddTrailingObjects(out, tags);
    return Line(std::move(out), tags.file);
}

std::string JsonErrorReport(const std::string& file, std::int32_t number, const std::string& message)
{
    return Line({{"file", file}, {"error", {{"number", number}, {"message", message}}}}, file);
}

std::string JsonWriteReport(const std::string& file, const FileOutcome& outcome, bool dryRun)
{
    Json changes = Json::array();
    for (const FieldChange& change : outcome.changes)
        changes.push_back(
            {{"field", change.field}, {"old", ChangedValue(change.old)}, {"new", ChangedValue(change.now)}});
    // Only Changed depends on dryRun. Kinds other than Failed and Changed, such as Read, are
    // reported as unchanged.
    const char* status = outcome.kind == FileOutcome::Kind::Failed    ? "failed"
                         : outcome.kind == FileOutcome::Kind::Changed ? (dryRun ? "would change" : "changed")
                                                                      : "unchanged";
    Json out = {{"file", file}, {"status", status}, {"changes", changes}, {"notes", outcome.notes}};
    // Added behind the notes; for other outcomes the key is missing altogether, not null.
    if (outcome.kind == FileOutcome::Kind::Failed)
        out["error"] = {{"number", outcome.number}, {"message", outcome.message}};
    return Line(out, file);
}

} // namespace kestrel::tool
