#include "ApplyPlan.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace kestrel::tool {

namespace {

using Json = nlohmann::json;

// Reads the values of one object, naming the place of a wrong one
// ("id3v2.frames[2].text") in its error.
class Fields {
public:
    Fields(const Json& object, std::string place) : object_(object), place_(std::move(place)) {}

    // Null means that the key is absent. A key whose value is JSON null gives a pointer to that
    // value, so "title": null fails in text() with "expected a string" and does not count as left
    // out.
    const Json* find(const char* key) const
    {
        const auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }

    std::optional<std::string> text(const char* key) const
    {
        const Json* value = find(key);
        if (!value)
            return std::nullopt;
        if (!value->is_string())
            fail(key, "a string");
        return value->get<std::string>();
    }

    std::string requiredText(const char* key) const
    {
        std::optional<std::string> value = text(key);
        if (!value)
            fail(key, "a string");
        return *value;
    }

    // Floats are refused even when whole, such as 3.0. An unsigned number too big for long long
    // turns negative in the conversion, 18446744073709551615 into -1, so the test below 0 refuses
    // it too.
    std::optional<std::uint8_t> byte(const char* key) const
    {
        const Json* value = find(key);
        if (!value)
            return std::nullopt;
        if (!value->is_number_integer() || value->get<long long>() < 0 || value->get<long long>() > 255)
            fail(key, "a whole number from 0 to 255");
        return static_cast<std::uint8_t>(value->get<long long>());
    }

    // A list of strings; a single string stands for a list of one.
    std::vector<std::string> texts(const char* key) const
    {
        // Unlike text(), this treats an absent key as an error, as fail() is reached with a null
        // value. An empty array passes and gives an empty list.
        const Json* value = find(key);
        if (value && value->is_string())
            return {value->get<std::string>()};
        if (!value || !value->is_array())
            fail(key, "an array of strings");
        std::vector<std::string> out;
        for (const Json& item : *value) {
            if (!item.is_string())
                fail(key, "an array of strings");
            out.push_back(item.get<std::string>());
        }
        return out;
    }

    // An array of objects, or nothing when the key is absent.
    const Json* objects(const char* key) const
    {
        const Json* value = find(key);
        if (!value)
            return nullptr;
        if (!value->is_array())
            fail(key, "an array");
        // Every element is checked before the array is handed out, so callers may build a Fields
        // on each one without a test of their own.
        for (const Json& item : *value) {
            if (!item.is_object())
                fail(key, "an array of objects");
        }
        return value;
    }

    std::string at(const char* key, std::size_t index) const { return name(key) + "[" + std::to_string(index) + "]"; }

    [[noreturn]] void fail(const char* key, const char* expected) const
    {
        throw PlanError(name(key) + ": expected " + expected);
    }

private:
    std::string name(const char* key) const { return place_.empty() ? key : place_ + "." + key; }

    const Json& object_;
    std::string place_;
};

// Unset languages are often NUL bytes, which the library's readings cut off.
std::string Language(const std::string& text)
{
    // Without a NUL, find gives npos and substr keeps the whole text; three NUL bytes give an
    // empty language.
    return text.substr(0, text.find('\0'));
}

// The MusicMatch fields are comments whose descriptions start so (in any
// case); the tag object keeps them out of its comments and writes them from
// the four fields alone, so a comment of such a description is passed over.
bool IsMusicMatchField(const std::string& description)
{
    constexpr std::string_view kPrefix = "MUSICMATCH";
    // The length test comes first because equal reads as many characters of the description as the
    // prefix has. Just the description's side is upper-cased, so the prefix must stay in capitals.
    // The cast is needed because toupper is undefined for negative char values.
    return description.size() >= kPrefix.size() &&
           std::equal(kPrefix.begin(), kPrefix.end(), description.begin(),
                      [](char p, char d) { return p == std::toupper(static_cast<unsigned char>(d)); });
}

ApplyPlan::V1 TrailerPlan(const Json& object)
{
    const Fields f(object, "id3v1");
    return {f.text("title"),   f.text("artist"), f.text("album"), f.text("year"),
            f.text("comment"), f.byte("track"),  f.byte("genre")};
}

// Nothing for a frame that apply does not write: kept as raw bytes, or of a
// kind whose content the JSON does not carry in full.
std::optional<ApplyPlan::Frame> FramePlan(const Json& object, const std::string& place)
{
    const Fields f(object, place);
    if (const Json* parsed = f.find("parsed"); parsed && parsed->is_boolean() && !parsed->get<bool>())
        return std::nullopt;
    // The name a 2.2 id goes by, when the id is missing or has no 2.3 form.
    const std::optional<std::string> id = f.text("id");
    std::optional<ApplyPlan::Frame> frame = WritableFrame(id ? *id : f.requiredText("name"));
    if (!frame && id && f.find("name"))
        frame = WritableFrame(f.requiredText("name"));
    if (!frame)
        return std::nullopt;
    using Kind = FrameKind;
    switch (frame->kind) {
    case Kind::Text:
        frame->texts = f.texts("text");
        break;
    case Kind::UserText:
        frame->description = f.text("description").value_or("");
        frame->texts = f.texts("text");
        break;
    case Kind::Link:
        frame->texts = {f.requiredText("url")};
        break;
    case Kind::UserLink:
        frame->description = f.text("description").value_or("");
        frame->texts = {f.requiredText("url")};
        break;
    case Kind::Lyrics:
        frame->description = f.text("description").value_or("");
        frame->language = Language(f.text("language").value_or(""));
        frame->texts = {f.requiredText("text")};
        break;
    case Kind::PlayCounter: {
        const Json* counter = f.find("counter");
        if (!counter || !counter->is_number_unsigned())
            f.fail("counter", "a play count (a whole number, 0 or more)");
        frame->counter = static_cast<double>(counter->get<std::uint64_t>());
        break;
    }
    default: // WritableFrame gives no other kind
        break;
    }
    return frame;
}

ApplyPlan::V2 TagPlan(const Json& object)
{
    const Fields f(object, "id3v2");
    ApplyPlan::V2 v2;
    if (const Json* frames = f.objects("frames")) {
        // The list is created before the loop, so "frames": [] gives a list that is present but
        // empty, which differs from an absent key. The same holds when each frame in the array is
        // skipped.
        v2.frames.emplace();
        for (std::size_t i = 0; i < frames->size(); ++i) {
            // The place uses the position in the JSON array, not the one in v2.frames, as skipped
            // frames make the two drift apart.
            if (std::optional<ApplyPlan::Frame> frame = FramePlan((*frames)[i], f.at("frames", i)))
                v2.frames->push_back(std::move(*frame));
        }
    }
    if (const Json* comments = f.objects("comments")) {
        v2.comments.emplace();
        for (std::size_t i = 0; i < comments->size(); ++i) {
            const Fields c((*comments)[i], f.at("comments", i));
            ApplyPlan::Comment comment{c.text("description").value_or(""), Language(c.text("language").value_or("")),
                                       c.requiredText("text")};
            if (!IsMusicMatchField(comment.description))
                v2.comments->push_back(std::move(comment));
        }
    }
    if (const Json* pictures = f.objects("pictures")) {
        v2.pictures.emplace();
        for (std::size_t i = 0; i < pictures->size(); ++i) {
            const Fields p((*pictures)[i], f.at("pictures", i));
            const Json* index = p.find("index");
            // The upper bound is the largest 32-bit int, which keeps the cast below from changing
            // the value. The null and type tests must stay in front of the reads.
            if (!index || !index->is_number_integer() || index->get<long long>() < 1 ||
                index->get<long long>() > 0x7FFFFFFF)
                p.fail("index", "a position from 1");
            v2.pictures->push_back({static_cast<int>(index->get<long long>()), p.byte("type"), p.text("description")});
        }
    }
    v2.tempo = f.text("tempo");
    v2.mood = f.text("mood");
    v2.situation = f.text("situation");
    v2.preference = f.text("preference");
    return v2;
}

// A file name that is no UTF-8 comes back from its bytes in hex.
std::string FromHex(const std::string& hex)
{
    const auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        throw PlanError("path_bytes: expected the bytes of the name in hex");
    };
    // An even length guarantees that hex[i + 1] exists in the loop. Each pair makes one byte: "4a"
    // gives 4 * 16 + 10 = 74, the letter J.
    if (hex.empty() || hex.size() % 2 != 0)
        throw PlanError("path_bytes: expected the bytes of the name in hex");
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    return out;
}

ApplyPlan::Section SectionOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return ApplyPlan::Section::Keep;
    if (it->is_null())
        return ApplyPlan::Section::Remove;
    if (!it->is_object())
        throw PlanError(std::string(key) + ": expected an object or null");
    return ApplyPlan::Section::Match;
}

} // namespace

std::optional<ApplyPlan> PlanFromJson(const Json& object)
{
    if (!object.is_object())
        throw PlanError("expected a JSON object");
    // Tested before the file name is looked for, so an error line without one is passed over and
    // does not throw.
    if (object.contains("error"))
        return std::nullopt;
    const Fields f(object, "");
    ApplyPlan plan;
    // The bytes win over "file" when both keys are there, and "file" is then not even checked for
    // its type.
    if (const std::optional<std::string> hex = f.text("path_bytes"))
        plan.file = FromHex(*hex);
    else if (const std::optional<std::string> file = f.text("file"))
        plan.file = *file;
    else
        throw PlanError("no \"file\" key");
    if (plan.file.empty())
        throw PlanError("the file name is empty");
    plan.v1Section = SectionOf(object, "id3v1");
    plan.v2Section = SectionOf(object, "id3v2");
    // Match is given just for a key that is present and holds an object, so at() cannot throw
    // here.
    if (plan.v1Section == ApplyPlan::Section::Match)
        plan.v1 = TrailerPlan(object.at("id3v1"));
    if (plan.v2Section == ApplyPlan::Section::Match)
        plan.v2 = TagPlan(object.at("id3v2"));
    return plan;
}

std::optional<ApplyPlan::Frame> WritableFrame(const std::string& id)
{
    // A 2.2 id, also padded into a 2.3 tag ("TT2 "), goes by its 2.3 name.
    const std::string name = Catalogue::LaterID(id);
    if (name.size() != 4)
        return std::nullopt;
    const std::optional<CatalogueRow> row = Catalogue::Find(name);
    if (!row || row->ID() != name || !row->ReachedByName())
        return std::nullopt;
    switch (row->Kind()) {
    case FrameKind::Text:
    case FrameKind::UserText:
    case FrameKind::Link:
    case FrameKind::UserLink:
    case FrameKind::Lyrics:
    case FrameKind::PlayCounter:
        break;
    default:
        // Role and name pairs (IPLS, TIPL, TMCL): one string list of them
        // would lose the pairing. The others hold structured data.
        return std::nullopt;
    }
    ApplyPlan::Frame frame;
    frame.kind = row->Kind();
    frame.name = name;
    return frame;
}

} // namespace kestrel::tool
