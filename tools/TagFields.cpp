#include "TagFields.h"

#include "ShownText.h"
#include "SyncedText.h"

#include <kestrel/Catalogue.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/Ratings.h>
#include <kestrel/TextValues.h>
#include <kestrel/UpdatePreview.h>

#include <algorithm>
#include <functional>
#include <string_view>

namespace kestrel::tool {

namespace {

std::string ValueText(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Bytes:
        return "<" + std::to_string(value.bytes().size()) + " bytes>";
    case Value::Kind::Number:
        return value.text();
    default:
        break;
    }
    // The values of a list apart, as show joins them.
    std::vector<std::string> values = SplitValues(value.text());
    for (std::string& text : values)
        text = Quoted(text);
    return DisplayJoin(values);
}

bool IsRating(const std::string& id)
{
    return id == "POPM" || id == "POP";
}

// The body of a POPM is the e-mail, its end, the rating byte and perhaps a
// play count: a body longer than that keeps one.
std::string RatingText(std::size_t size, const std::string& email, std::int32_t rating, double count)
{
    const std::int32_t stars = StarsFromRating(rating);
    std::string text = "<" + std::to_string(size) + " bytes (rating " + std::to_string(rating) + ", " +
                       std::to_string(stars) + (stars == 1 ? " star" : " stars");
    if (size > email.size() + 2)
        text += ", count " + Value(count).text();
    return text + ")>";
}

// The size of the POPM body of that e-mail in the update's rendering; 0
// where it writes none.
std::size_t PreviewedSize(const UpdatePreview& preview, const std::string& email)
{
    for (const UpdatePreview::Frame& frame : preview.frames)
        if (IsRating(frame.id) && frame.key == "POPM:" + email)
            return static_cast<std::size_t>(frame.size);
    return 0;
}

// Pictures of one size but other bytes must differ too.
std::string Digest(const ByteString& bytes)
{
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Room for 16 hex digits and the terminator. std::hash promises equal results only within one
    // run of the program, so the digest serves to compare two readings in a run, not to be stored.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016zx", std::hash<std::string_view>{}(view));
    return hex;
}

// The id that a frame of an ID3v2.2 tag has in 2.3 ("TXX" -> "TXXX"); a
// 2.2 id without a 2.3 form names itself.
std::string V23ID(const std::string& id)
{
    std::string v23 = Catalogue::LaterID(id);
    return v23.empty() ? id : v23;
}

// TXXX, WXXX, USLT, COMM and APIC: fields by description (and language).
bool ByDescription(const CatalogueRow& row)
{
    return row.KeyRule() == FrameKeyRule::Description || row.KeyRule() == FrameKeyRule::DescriptionAndLanguage;
}

// Frames that neither a name nor a description reaches: those a tag holds
// many of by owner or e-mail, and kinds the tool has no name for.
bool OnlyListed(const std::string& id, const FrameV2& frame)
{
    const std::optional<CatalogueRow> row = Catalogue::Find(id);
    if (row && row->ID() == id && ByDescription(*row))
        return false;
    return !frame.Owner().empty() || !frame.Email().empty() || !frame.Description().empty() || !row ||
           row->ID() != id || !row->ReachedByName();
}

// The frames reached by name: those with a catalogue number in its order,
// then those reached by their own id, by id.
std::vector<std::string> NamedFrames()
{
    std::vector<std::string> numbered, own;
    for (const CatalogueRow& row : Catalogue::Rows())
        if (row.ReachedByName())
            (row.Number() != 0 ? numbered : own).emplace_back(row.ID());
    std::sort(own.begin(), own.end());
    numbered.insert(numbered.end(), own.begin(), own.end());
    return numbered;
}

// Keeps the order of first appearance, so descriptions passed in by the caller come before those
// found in the tag.
template <class T> void AddOnce(std::vector<T>& items, const T& item)
{
    if (std::find(items.begin(), items.end(), item) == items.end())
        items.push_back(item);
}

// One character of UTF-8 text and its length; a byte that starts no valid
// sequence is the ISO-8859-1 character of its value, as the library takes it.
std::pair<char32_t, std::size_t> NextCharacter(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length <= 1 || at + length > text.size())
        return {lead, 1};
    char32_t c = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {lead, 1};
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    return {c, length};
}

// What a trailer field of `width` bytes keeps of a text: its ISO-8859-1
// characters, "?" for any other, cut to the width; said where it differs.
std::string TrailerText(const std::string& text, std::size_t width)
{
    std::string kept;
    std::size_t count = 0;
    bool replaced = false, cut = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = NextCharacter(text, at);
        if (count == width) {
            cut = true;
            break;
        }
        if (c > 0xFF) {
            kept += '?';
            replaced = true;
        } else if (c < 0x80) {
            kept += static_cast<char>(c);
        } else {
            kept += static_cast<char>(0xC0 | (c >> 6));
            kept += static_cast<char>(0x80 | (c & 0x3F));
        }
        ++count;
        at += length;
    }
    const std::string note =
        std::string(cut ? " (cut to " + std::to_string(width) + ")" : "") + (replaced ? " (not Latin-1: ?)" : "");
    return Quoted(kept) + (note.empty() ? "" : kNoteMark + note);
}

// The first lines of synced lyrics and, for more, a digest of them all, so
// that a change past the first lines shows too.
std::string SyncedLyricsText(const SyncedLyrics& lyrics)
{
    constexpr std::size_t kShown = 3;
    std::string text = std::to_string(lyrics.lines.size()) + (lyrics.lines.size() == 1 ? " line" : " lines");
    if (lyrics.contentType != 1) // 1: lyrics
        text += " of content type " + std::to_string(lyrics.contentType);
    std::string all;
    for (std::size_t i = 0; i < lyrics.lines.size(); ++i) {
        const std::string line =
            SyncedTime(lyrics.lines[i].time, lyrics.timeFormat) + " " + Quoted(lyrics.lines[i].text);
        if (i < kShown)
            text += ", " + line;
        all += line + '\n';
    }
    if (lyrics.lines.size() > kShown)
        text += ", ... (" + Digest(ByteString(all.begin(), all.end())) + ")";
    return text;
}

} // namespace

std::string UserTextField(const std::string& description)
{
    return "TXXX " + Quoted(description);
}

std::string UserLinkField(const std::string& description)
{
    return "WXXX " + Quoted(description);
}

std::string LyricsField(const std::string& language, const std::string& description)
{
    return "USLT " + Shown(language) + " " + Quoted(description);
}

std::string SyncedLyricsField(const std::string& language, const std::string& description)
{
    return "SYLT " + Shown(language) + " " + Quoted(description);
}

std::string CommentField(const std::string& description, const std::string& language)
{
    // A new comment without a language is written with XXX, unknown.
    return "COMM " + Quoted(description) + " " + (language.empty() ? "XXX" : Shown(language));
}

std::string RatingField(const std::string& email)
{
    return "POPM " + Quoted(email);
}

std::string ListedFrameField(const FrameV2& frame)
{
    const std::string id = V23ID(frame.ID());
    switch (Catalogue::KindOf(id)) {
    case FrameKind::UserText:
        return UserTextField(frame.Description());
    case FrameKind::UserLink:
        return UserLinkField(frame.Description());
    case FrameKind::Lyrics:
        return LyricsField(frame.Language(), frame.Description());
    case FrameKind::Comment:
        return CommentField(frame.Description(), frame.Language());
    default:
        break;
    }
    const std::string key = frame.Owner() + frame.Email() + frame.Description(); // a kind has one of them
    return Shown(id) + (key.empty() ? "" : " " + Quoted(key));
}

std::string ListedFrameText(const ByteString& body)
{
    return "<" + std::to_string(body.size()) + " bytes (" + Digest(body) + ")>";
}

std::string ListedFrameText(const FrameV2& frame)
{
    const ByteString body = frame.Body();
    if (IsRating(frame.ID()) && frame.Parsed())
        return RatingText(body.size(), frame.Email(), frame.Rating(), frame.Counter());
    return ListedFrameText(body);
}

TagFields ReadTagFields(ID3Tag& tag, bool trailer, bool id3v2, const DescribedFields& described,
                        const UpdatePreview* preview)
{
    TagFields fields;
    if (trailer) {
        // As the trailer's fixed fields keep them.
        fields.emplace_back("ID3v1 title", TrailerText(tag.TitleV1(), 30));
        fields.emplace_back("ID3v1 artist", TrailerText(tag.ArtistV1(), 30));
        fields.emplace_back("ID3v1 album", TrailerText(tag.AlbumV1(), 30));
        fields.emplace_back("ID3v1 year", TrailerText(tag.YearV1(), 4));
        fields.emplace_back("ID3v1 comment", TrailerText(tag.CommentsV1(), 29));
        fields.emplace_back("ID3v1 track", std::to_string(tag.TrackV1()));
        fields.emplace_back("ID3v1 genre", std::to_string(tag.GenreV1()));
    }
    if (!id3v2)
        return fields;
    const bool v24 = tag.TagVersionV2() == 4;
    for (const std::string& name : NamedFrames()) {
        // A name reaches only the first of these: they are fields by
        // description, owner or e-mail below.
        const FrameKeyRule rule = Catalogue::Find(name)->KeyRule();
        if (ByDescription(*Catalogue::Find(name)) || rule == FrameKeyRule::Owner || rule == FrameKeyRule::Email)
            continue;
        // In an ID3v2.4 tag the year's name reaches the recording time, a field by its own id.
        if (name == "TYER" && v24)
            continue;
        const Value value = tag.GetFrameV2(name);
        if (!value.empty())
            fields.emplace_back(name, ValueText(value));
    }
    DescribedFields all = described;
    for (const auto& frame : *tag.FramesV2()) {
        const std::string id = V23ID(frame->ID());
        const FrameKind kind = Catalogue::KindOf(id);
        if (kind == FrameKind::UserText)
            AddOnce(all.userTexts, frame->Description());
        else if (kind == FrameKind::UserLink)
            AddOnce(all.userLinks, frame->Description());
        else if (kind == FrameKind::Lyrics)
            AddOnce(all.lyrics, {frame->Language(), frame->Description()});
        else if (kind == FrameKind::SyncedLyrics && frame->Parsed())
            AddOnce(all.syncedLyrics, {frame->Language(), frame->Description()});
        else if (preview && IsRating(id) && frame->Parsed())
            AddOnce(all.ratings, frame->Email());
        else if (OnlyListed(id, *frame))
            fields.emplace_back(ListedFrameField(*frame), ListedFrameText(*frame));
    }
    // The ratings as the update writes them: the listing keeps those read.
    if (preview)
        for (const std::string& email : all.ratings)
            if (const std::size_t size = PreviewedSize(*preview, email); size != 0)
                fields.emplace_back(RatingField(email),
                                    RatingText(size, email, tag.GetRatingV2(email), tag.GetRatingCountV2(email)));
    for (const std::string& description : all.userTexts)
        if (const std::string text = tag.GetUserTextV2(description); !text.empty())
            fields.emplace_back(UserTextField(description), Quoted(text));
    for (const std::string& description : all.userLinks)
        if (const std::string url = tag.GetUserURLV2(description); !url.empty())
            fields.emplace_back(UserLinkField(description), Quoted(url));
    for (const auto& [language, description] : all.lyrics)
        if (const std::string text = tag.GetLyricsV2(description, language); !text.empty())
            fields.emplace_back(LyricsField(language, description), Quoted(text));
    for (const auto& [language, description] : all.syncedLyrics)
        if (const std::optional<SyncedLyrics> lyrics = tag.GetSyncedLyricsV2(description, language))
            fields.emplace_back(SyncedLyricsField(language, description), SyncedLyricsText(*lyrics));
    int position = 0;
    for (const auto& picture : *tag.PicturesV2()) {
        const ByteString bytes = picture->Bytes();
        fields.emplace_back("APIC " + std::to_string(++position),
                            Quoted(picture->Description()) + ", " + Shown(picture->MIMEType()) + ", " +
                                std::to_string(bytes.size()) + " bytes (" + Digest(bytes) + ")");
    }
    for (const auto& comment : *tag.CommentsV2())
        fields.emplace_back(CommentField(comment->Description(), comment->Language()), Quoted(comment->Comment()));
    for (const auto& [label, text] :
         {std::pair{"Tempo", tag.TempoV2()}, std::pair{"Mood", tag.MoodV2()}, std::pair{"Situation", tag.SituationV2()},
          std::pair{"Preference", tag.PreferenceV2()}}) {
        if (!text.empty())
            fields.emplace_back(label, Quoted(text));
    }
    return fields;
}

ChangeList FieldChanges(const TagFields& before, const TagFields& after)
{
    // Fields of one name (frames a tag holds twice) pair up in their order:
    // the n-th before with the n-th after.
    const auto find = [](const TagFields& fields, const std::string& name, std::size_t n) -> const std::string* {
        for (const auto& [fieldName, text] : fields) {
            if (fieldName == name && n-- == 0)
                return &text;
        }
        return nullptr;
    };
    const auto occurrence = [](const TagFields& fields, std::size_t index) {
        return static_cast<std::size_t>(std::count_if(fields.begin(),
                                                      fields.begin() + static_cast<std::ptrdiff_t>(index),
                                                      [&](const auto& f) { return f.first == fields[index].first; }));
    };
    // A note goes with the value shown, and no note makes a change.
    const auto value = [](const std::string& text) { return text.substr(0, text.find(kNoteMark)); };
    const auto shown = [](const std::string* text) -> std::optional<std::string> {
        if (!text)
            return std::nullopt;
        std::string s = *text;
        s.erase(std::remove(s.begin(), s.end(), kNoteMark), s.end());
        return s;
    };
    ChangeList changes;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string* now = find(after, before[i].first, occurrence(before, i));
        if (!now || value(*now) != value(before[i].second))
            changes.push_back({before[i].first, shown(&before[i].second), shown(now)});
    }
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!find(before, after[i].first, occurrence(after, i)))
            changes.push_back({after[i].first, std::nullopt, shown(&after[i].second)});
    }
    return changes;
}

} // namespace kestrel::tool
