#include "JsonReport.h"

#include "ListedFrame.h"
#include "PictureTypes.h"
#include "ShownText.h"

#include <kestrel/FramesV2.h>

#include <nlohmann/json.hpp>

#include "id3v2/FrameLayout.h"

namespace kestrel::tool {

namespace {

using Json = nlohmann::ordered_json;

Json V1Object(const FileTags::V1& v1)
{
    return {{"title", v1.title},     {"artist", v1.artist}, {"album", v1.album}, {"year", v1.year},
            {"comment", v1.comment}, {"track", v1.track},   {"genre", v1.genre}, {"genre_name", v1.genreName}};
}

Json Counter(double counter)
{
    return static_cast<std::uint64_t>(counter);
}

// The keys of the fields that the frame's kind has, in the order its body
// holds them; byte data is given by its size only.
void AddFields(Json& out, const FrameV2& frame, const id3v2::FrameLayout& layout)
{
    using id3v2::Field;
    for (const Field field : layout.fields()) {
        switch (field) {
        case Field::Encoding:
            out["encoding"] = frame.Encoding();
            break;
        case Field::Language:
            out["language"] = frame.Language();
            break;
        case Field::Description:
            out["description"] = frame.Description();
            break;
        case Field::Text:
            out["text"] = frame.Text();
            break;
        case Field::TextList:
            out["text"] = frame.Texts();
            break;
        case Field::Url:
            out["url"] = frame.URL();
            break;
        case Field::Owner:
            if (layout.has(Field::Rating))
                out["email"] = frame.Email();
            else
                out["owner"] = frame.Owner();
            break;
        case Field::MimeType:
        case Field::ImageFormat:
            out["mime_type"] = frame.MIMEType();
            break;
        case Field::PictureType:
            out["picture_type"] = frame.PictureType();
            break;
        case Field::Rating:
            out["rating"] = frame.Rating();
            break;
        case Field::Counter:
        case Field::OptionalCounter:
            out["counter"] = Counter(frame.Counter());
            break;
        case Field::Data: {
            const ByteString data = frame.Data();
            out["data_size"] = data.size();
            // UFID: an identifier in words (MusicBrainz ids are) is shown.
            const std::string identifier(data.begin(), data.end());
            if (layout.id == "UFID" && PrintableAscii(identifier))
                out["identifier"] = identifier;
            break;
        }
        }
    }
}

Json FrameObject(const FrameV2& frame)
{
    const ListedFrame listed = ListFrame(frame);
    Json out = {{"id", frame.ID()}};
    if (!listed.name.empty())
        out["name"] = listed.name;
    if (listed.title)
        out["title"] = listed.title;
    out["size"] = frame.Size();
    out["parsed"] = listed.layout != nullptr;
    if (listed.layout)
        AddFields(out, frame, *listed.layout);
    return out;
}

Json V2Object(const FileTags::V2& v2)
{
    Json frames = Json::array();
    if (v2.frames)
        for (const auto& frame : *v2.frames)
            frames.push_back(FrameObject(*frame));
    Json pictures = Json::array();
    for (std::size_t i = 0; i < v2.pictures.size(); ++i) {
        const FileTags::Picture& p = v2.pictures[i];
        pictures.push_back({{"index", i + 1},
                            {"type", p.type},
                            {"type_name", PictureTypeTitle(p.type)},
                            {"mime_type", p.mimeType},
                            {"description", p.description},
                            {"size", p.size}});
    }
    Json comments = Json::array();
    for (std::size_t i = 0; i < v2.comments.size(); ++i) {
        const FileTags::Comment& c = v2.comments[i];
        comments.push_back(
            {{"index", i + 1}, {"language", c.language}, {"description", c.description}, {"text", c.text}});
    }
    return {{"version", "ID3v2." + std::to_string(v2.version)},
            {"frames", frames},
            {"pictures", pictures},
            {"comments", comments},
            {"tempo", v2.tempo},
            {"mood", v2.mood},
            {"situation", v2.situation},
            {"preference", v2.preference}};
}

Json MpegObject(const FileTags::Mpeg& m)
{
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
            {"length_text", LengthTextMs(m.lengthMs)},
            {"length_ms", static_cast<long long>(m.lengthMs)},
            {"encoder", m.encoder},
            {"size", m.size}};
}

// One line of the report. A name that is no UTF-8 reaches JSON with U+FFFD
// in it: its bytes, in hex, keep it recoverable.
std::string Line(Json out, const std::string& file)
{
    if (!IsUtf8(file)) {
        static const char* digits = "0123456789abcdef";
        std::string hex;
        for (const unsigned char c : file) {
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        out["path_bytes"] = hex;
    }
    // A file name or tag text that is no valid UTF-8 must not stop the report.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n';
}

} // namespace

std::string JsonReport(const FileTags& tags)
{
    Json out = {{"file", tags.file},
                {"id3v1", tags.v1 ? V1Object(*tags.v1) : Json()},
                {"id3v2", tags.v2 ? V2Object(*tags.v2) : Json()},
                {"mpeg", tags.mpeg ? MpegObject(*tags.mpeg) : Json()}};
    return Line(out, tags.file);
}

std::string JsonErrorReport(const std::string& file, std::int32_t number, const std::string& message)
{
    return Line({{"file", file}, {"error", {{"number", number}, {"message", message}}}}, file);
}

} // namespace kestrel::tool
