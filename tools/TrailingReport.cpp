/*
 * Turns the trailing blocks of a FileSnapshot into output in two forms: TrailingSections writes
 * indented text, AddTrailingObjects fills JSON keys. Both take the blocks in the same order and
 * add nothing for an absent one. The text form passes names and values through Shown or Quoted,
 * and gives binary data by size and lyrics by their first line. The JSON form stores the strings
 * as the snapshot holds them, lyrics in full.
 */
#include "TrailingReport.h"

#include "ShownText.h"

#include <algorithm>
#include <string>

namespace kestrel::tool {

namespace {

using Json = nlohmann::ordered_json;

const char* TypeName(APEItem::Type type)
{
    switch (type) {
    case APEItem::Type::Text:
        return "text";
    case APEItem::Type::Binary:
        return "binary";
    case APEItem::Type::ExternalLink:
        return "link";
    case APEItem::Type::Reserved:
        return "reserved";
    }
    // A value that matches no case gets an empty name, so that control does not run off the end of
    // the function.
    return "";
}

// Text and links as their values; other bytes by their size only.
std::string ItemContent(const APEItem& item)
{
    std::string shown;
    if (item.type == APEItem::Type::Text || item.type == APEItem::Type::ExternalLink) {
        // The separator goes in only once shown holds something: the values A and B give "A / B",
        // a single A stays "A".
        for (const std::string& value : item.Values())
            shown += (shown.empty() ? "" : " / ") + Shown(value);
    } else {
        shown = "<" + std::to_string(item.value.size()) + " bytes>";
    }
    if (item.type == APEItem::Type::ExternalLink)
        shown += " (external link, not opened)";
    if (item.readOnly)
        shown += " (read-only)";
    return shown;
}

std::string Padded(const std::string& text, std::size_t width)
{
    // The test keeps the unsigned subtraction from wrapping: width 6 adds two spaces to "Year",
    // and a text of 6 or more stays as it is.
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

} // namespace

void TrailingSections(std::ostringstream& out, const FileSnapshot& tags)
{
    if (tags.appendedTag) {
        const AppendedID3v2Tag& appended = *tags.appendedTag;
        out << "  ID3v2." << appended.version << " appended (" << appended.size << " bytes at " << appended.offset
            << ", read-only)\n";
        // A frame with an empty text is listed by its size, such as "<12 bytes>".
        for (const AppendedID3v2Tag::Frame& frame : appended.frames)
            out << "    " << Shown(frame.id) << "  "
                << (frame.text.empty() ? "<" + std::to_string(frame.size) + " bytes>" : Shown(frame.text)) << '\n';
    }
    if (tags.apeMalformed)
        out << "  APEv2: malformed, not read\n";
    if (tags.ape) {
        const APETag& ape = *tags.ape;
        out << "  APEv2 (version " << ape.version << ", " << ape.size << " bytes at " << ape.offset
            << (ape.readOnly ? ", read-only" : "") << ")\n";
        // Measured on the output of Shown, the same string that is padded below, since Shown may
        // change the length of a key.
        std::size_t width = 0;
        for (const APEItem& item : ape.items)
            width = std::max(width, Shown(item.key).size());
        for (const APEItem& item : ape.items)
            out << "    " << Padded(Shown(item.key), width) << "  " << ItemContent(item) << '\n';
    }
    if (tags.lyrics3) {
        const Lyrics3& lyrics = *tags.lyrics3;
        out << "  Lyrics3v" << lyrics.version << " (" << lyrics.size << " bytes at " << lyrics.offset << ")\n";
        for (const Lyrics3::Field& field : lyrics.fields) {
            // Lyrics run over many lines: the first one stands for them.
            const std::string first = field.text.substr(0, field.text.find_first_of("\r\n"));
            // The dots mark a text that was cut: "One\r\nTwo" gives "One ...". Without a line
            // break find_first_of returns npos, substr takes the whole text and no dots follow.
            out << "    " << Shown(field.id) << "  " << Shown(first) << (first.size() < field.text.size() ? " ..." : "")
                << '\n';
        }
        for (const Lyrics3::Image& image : lyrics.images)
            out << "    Image  " << Shown(image.location) << ", " << Quoted(image.description) << " (not opened)\n";
    }
}

void AddTrailingObjects(Json& out, const FileSnapshot& tags)
{
    if (tags.appendedTag) {
        // Starts as an array, because a default Json is null and a tag without frames would then
        // be listed as null instead of []. The lists of pairs below become objects, as each pair
        // begins with a string.
        Json frames = Json::array();
        for (const AppendedID3v2Tag::Frame& frame : tags.appendedTag->frames)
            frames.push_back({{"id", frame.id}, {"size", frame.size}, {"text", frame.text}});
        out["id3v2_appended"] = {{"version", tags.appendedTag->version},
                                 {"offset", tags.appendedTag->offset},
                                 {"size", tags.appendedTag->size},
                                 {"frames", std::move(frames)}};
    }
    if (tags.ape || tags.apeMalformed) {
        Json ape = Json::object();
        // The malformed case comes first and leaves tags.ape untouched, which may be empty then.
        // The else branch is reached only with tags.ape set, so it can be dereferenced without
        // another test.
        if (tags.apeMalformed) {
            ape["malformed"] = true;
        } else {
            ape["version"] = tags.ape->version;
            ape["header"] = tags.ape->header;
            ape["offset"] = tags.ape->offset;
            ape["size"] = tags.ape->size;
            ape["read_only"] = tags.ape->readOnly;
            Json items = Json::array();
            for (const APEItem& item : tags.ape->items) {
                Json listed = {{"key", item.key}, {"type", TypeName(item.type)}, {"read_only", item.readOnly}};
                // Follows the same split as ItemContent: text and links carry "values", all other
                // types only the "size" of their bytes, so a reader of the JSON has to look at
                // "type" first.
                if (item.type == APEItem::Type::Text || item.type == APEItem::Type::ExternalLink)
                    listed["values"] = item.Values();
                else
                    listed["size"] = item.value.size();
                items.push_back(std::move(listed));
            }
            ape["items"] = std::move(items);
        }
        out["apev2"] = std::move(ape);
    }
    if (tags.lyrics3) {
        Json fields = Json::array();
        for (const Lyrics3::Field& field : tags.lyrics3->fields)
            fields.push_back({{"id", field.id}, {"text", field.text}});
        Json images = Json::array();
        for (const Lyrics3::Image& image : tags.lyrics3->images)
            images.push_back(
                {{"location", image.location}, {"description", image.description}, {"timestamp", image.timestamp}});
        out["lyrics3"] = {{"version", tags.lyrics3->version},
                          {"offset", tags.lyrics3->offset},
                          {"size", tags.lyrics3->size},
                          {"fields", std::move(fields)},
                          {"images", std::move(images)}};
    }
}

} // namespace kestrel::tool
