#include "JsonReport.h"

#include "ShownText.h"

#include <nlohmann/json.hpp>

namespace kestrel::tool {

namespace {

using Json = nlohmann::ordered_json;

Json V1Object(const FileTags::V1& v1)
{
    return {{"title", v1.title},     {"artist", v1.artist}, {"album", v1.album}, {"year", v1.year},
            {"comment", v1.comment}, {"track", v1.track},   {"genre", v1.genre}, {"genre_name", v1.genreName}};
}

// Byte data (private frames, identifiers) is given by its size only.
Json FrameObject(const FileTags::Frame& frame)
{
    Json out = {{"name", frame.name}, {"title", frame.title}};
    switch (frame.value.kind()) {
    case Value::Kind::Number:
        out["value"] = frame.value.number();
        break;
    case Value::Kind::Bytes:
        out["size"] = frame.value.bytes().size();
        break;
    default:
        out["value"] = frame.value.text();
        break;
    }
    return out;
}

Json V2Object(const FileTags::V2& v2)
{
    Json frames = Json::array();
    for (const FileTags::Frame& frame : v2.frames)
        frames.push_back(FrameObject(frame));
    Json pictures = Json::array();
    for (std::size_t i = 0; i < v2.pictures.size(); ++i) {
        const FileTags::Picture& p = v2.pictures[i];
        pictures.push_back(
            {{"index", i + 1}, {"mime_type", p.mimeType}, {"description", p.description}, {"size", p.size}});
    }
    Json comments = Json::array();
    for (std::size_t i = 0; i < v2.comments.size(); ++i) {
        const FileTags::Comment& c = v2.comments[i];
        comments.push_back({{"index", i + 1}, {"description", c.description}, {"text", c.text}});
    }
    return {{"frames", frames}, {"pictures", pictures},      {"comments", comments},       {"tempo", v2.tempo},
            {"mood", v2.mood},  {"situation", v2.situation}, {"preference", v2.preference}};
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
            {"length", static_cast<long long>(m.length)},
            {"length_text", LengthText(m.length)},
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
