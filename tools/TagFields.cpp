#include "TagFields.h"

#include "DescribedFrame.h"
#include "FrameNames.h"
#include "ShownText.h"

#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <functional>
#include <string_view>

namespace kestrel::tool {

namespace {

std::string Quoted(const std::string& text)
{
    return '"' + Shown(text) + '"';
}

std::string ValueText(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Bytes:
        return "<" + std::to_string(value.bytes().size()) + " bytes>";
    case Value::Kind::Number:
        return value.text();
    default:
        return Quoted(value.text());
    }
}

// Pictures of one size but other bytes must differ too.
std::string Digest(const ByteString& bytes)
{
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string_view>{}(view));
    return hex;
}

} // namespace

TagFields ReadTagFields(ID3Tag& tag, bool trailer, bool id3v2, const std::vector<DescribedFrame>* described)
{
    TagFields fields;
    if (trailer) {
        fields.emplace_back("ID3v1 title", Quoted(tag.TitleV1()));
        fields.emplace_back("ID3v1 artist", Quoted(tag.ArtistV1()));
        fields.emplace_back("ID3v1 album", Quoted(tag.AlbumV1()));
        fields.emplace_back("ID3v1 year", Quoted(tag.YearV1()));
        fields.emplace_back("ID3v1 comment", Quoted(tag.CommentsV1()));
        fields.emplace_back("ID3v1 track", std::to_string(tag.TrackV1()));
        fields.emplace_back("ID3v1 genre", std::to_string(tag.GenreV1()));
    }
    if (!id3v2)
        return fields;
    for (const FrameName& kind : FrameNames()) {
        const std::string name = kind.name;
        if (described && (name == "TXXX" || name == "WXXX" || name == "USLT"))
            continue;
        const Value value = tag.GetFrameV2(name);
        if (!value.empty())
            fields.emplace_back(name, ValueText(value));
    }
    if (described) {
        std::vector<DescribedFrame> frames = DescribedFrames(*tag.FramesV2());
        for (const DescribedFrame& frame : *described)
            if (std::find(frames.begin(), frames.end(), frame) == frames.end())
                frames.push_back(frame);
        for (const DescribedFrame& frame : frames)
            if (const std::string text = frame.ReadFrom(tag); !text.empty())
                fields.emplace_back(frame.Label(), Quoted(text));
    }
    int position = 0;
    for (const auto& picture : *tag.PicturesV2()) {
        const ByteString bytes = picture->Bytes();
        fields.emplace_back("APIC " + std::to_string(++position),
                            Quoted(picture->Description()) + ", " + Shown(picture->MIMEType()) + ", " +
                                std::to_string(bytes.size()) + " bytes (" + Digest(bytes) + ")");
    }
    for (const auto& comment : *tag.CommentsV2())
        fields.emplace_back("COMM " + Quoted(comment->Description()), Quoted(comment->Comment()));
    for (const auto& [label, text] :
         {std::pair{"Tempo", tag.TempoV2()}, std::pair{"Mood", tag.MoodV2()}, std::pair{"Situation", tag.SituationV2()},
          std::pair{"Preference", tag.PreferenceV2()}}) {
        if (!text.empty())
            fields.emplace_back(label, Quoted(text));
    }
    return fields;
}

std::string FieldChanges(const TagFields& before, const TagFields& after)
{
    const auto find = [](const TagFields& fields, const std::string& name) -> const std::string* {
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == name; });
        return it == fields.end() ? nullptr : &it->second;
    };
    std::string out;
    const auto line = [&](const std::string& name, const std::string* old, const std::string* now) {
        out += "  " + name + ": " + (old ? *old : "(none)") + " -> " + (now ? *now : "(none)") + "\n";
    };
    for (const auto& [name, text] : before) {
        const std::string* now = find(after, name);
        if (!now || *now != text)
            line(name, &text, now);
    }
    for (const auto& [name, text] : after) {
        if (!find(before, name))
            line(name, nullptr, &text);
    }
    return out;
}

} // namespace kestrel::tool
