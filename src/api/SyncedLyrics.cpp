// Synchronised lyrics (SYLT) by description and language, as timed texts
// and as LRC text.
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/LRC.h>

#include <algorithm>
#include <optional>

#include "legacy/clsID3Frame.h"
#include "id3v2/Document.h"
#include "id3v2/FrameBody.h"
#include "id3v2/FrameLayout.h"
#include "id3v2/TextEncoding.h"
#include "core/Latin1.h"
#include "api/ID3TagState.h"

namespace kestrel {

namespace {

// Records are matched by this number through IsOfKind, while the layout is looked up by the name.
constexpr std::int32_t kFrameSyncedLyrics = id3v2::NumberOf("SYLT");

// ISO 639-2 has "XXX" for a language that is not known.
constexpr const char* kUnknownLanguage = "XXX";

// SYLT's content types run from 0 (other) to 8 (images).
constexpr std::int32_t kLastContentType = 8;

const id3v2::FrameLayout& SyncedLyricsLayout()
{
    // The result is dereferenced without a test, so the layout table must keep an entry for SYLT.
    return *id3v2::LayoutFor("SYLT");
}

// The fields of a record's SYLT: from the body a client gave it, or from the
// frame of the tag's document it was read from. Nothing when the body does
// not parse: such a frame has no description to be found by.
std::optional<id3v2::FrameBody> FieldsOf(const clsID3Frame& record, const id3v2::Document* document)
{
    // A body given by the client comes first: a record that SetSyncedLyricsV2 added carries its
    // content there.
    if (record.oBody)
        return id3v2::ParseBody(SyncedLyricsLayout(), *record.oBody);
    // A handle of 0 stands for a record without a frame in the document, and the document itself
    // may be null; both end in nothing.
    const id3v2::DocumentFrame* frame = document && record.hFrame != 0 ? document->find(record.hFrame) : nullptr;
    const id3v2::FrameBody* body = frame ? id3v2::BodyOf(*frame) : nullptr;
    if (!body)
        return std::nullopt;
    // This is a copy, so the caller may hold it independently of the document's frame.
    return *body;
}

bool IsLanguage(const std::string& language)
{
    // The length is counted in ISO-8859-1 bytes, not in UTF-8 ones: "né1" takes four bytes in
    // UTF-8 but three here, and passes. Fits has to come first, as the conversion is meant for
    // text that it accepts. A NUL would count as one of the three characters, hence the separate
    // test.
    return latin1::Fits(language) && latin1::FromUtf8(language).size() == 3 && language.find('\0') == std::string::npos;
}

bool HoldsNul(const std::string& text)
{
    // A NUL ends a string inside a SYLT body, so one within a text would cut it short and shift
    // what follows.
    return text.find('\0') != std::string::npos;
}

// Runs before SetSyncedLyricsV2 touches a record, so refused arguments leave the tag as it was.
bool Valid(const SyncedLyrics& lyrics, const std::string& description, const std::string& language)
{
    if (lyrics.timeFormat != SyncedLyrics::kMPEGFrames && lyrics.timeFormat != SyncedLyrics::kMilliseconds)
        return false;
    // BodyFor narrows the content type to one byte and relies on this range.
    if (lyrics.contentType < 0 || lyrics.contentType > kLastContentType)
        return false;
    // An empty language is allowed here: it means "whichever language the matching frame has".
    if (!language.empty() && !IsLanguage(language))
        return false;
    return !HoldsNul(description) && std::none_of(lyrics.lines.begin(), lyrics.lines.end(),
                                                  [](const FrameV2::TimedText& line) { return HoldsNul(line.text); });
}

bool HoldsLines(const id3v2::FrameBody& body, const SyncedLyrics& lyrics)
{
    // The four-iterator form of std::equal also compares the lengths, so lines that are just the
    // beginning of the others do not count as equal. Description and language are left to the
    // caller, which has matched them already. The encoding is not compared: the same lines in
    // another encoding are no change.
    return body.timeFormat == lyrics.timeFormat && body.contentType == lyrics.contentType &&
           std::equal(body.synced.begin(), body.synced.end(), lyrics.lines.begin(), lyrics.lines.end(),
                      [](const id3v2::SyncedText& a, const FrameV2::TimedText& b) {
                          return a.time == b.time && a.text == b.text;
                      });
}

// ISO-8859-1 where every string fits it; else UTF-8, which the render of
// an ID3v2.3 tag makes UTF-16.
std::uint8_t EncodingFor(const SyncedLyrics& lyrics, const std::string& description)
{
    // One encoding byte covers the description and the lines together, so a single line outside
    // ISO-8859-1 moves the whole frame to UTF-8.
    const bool fits = latin1::Fits(description) &&
                      std::all_of(lyrics.lines.begin(), lyrics.lines.end(),
                                  [](const FrameV2::TimedText& line) { return latin1::Fits(line.text); });
    return fits ? id3v2::kLatin1 : id3v2::kUtf8;
}

ByteString BodyFor(const SyncedLyrics& lyrics, const std::string& description, const std::string& language)
{
    id3v2::FrameBody body;
    body.encoding = EncodingFor(lyrics, description);
    body.language = language;
    body.timeFormat = static_cast<std::uint8_t>(lyrics.timeFormat);
    body.contentType = static_cast<std::uint8_t>(lyrics.contentType);
    body.description = description;
    // The lines go in as given, in the client's order; nothing here sorts them by time.
    for (const FrameV2::TimedText& line : lyrics.lines)
        body.synced.push_back({line.time, line.text});
    return id3v2::RenderBody(SyncedLyricsLayout(), body, 4);
}

bool IsOfLanguage(const id3v2::FrameBody& body, const std::string& language)
{
    // The comparison is exact, so "ENG" does not find a frame marked "eng".
    return language.empty() || body.language == language;
}

} // namespace

// Takes the first live frame in list order that matches. With an empty Language that may be one of
// several frames that share the description.
std::optional<SyncedLyrics> ID3Tag::GetSyncedLyricsV2(const std::string& Description, const std::string& Language) const
{
    if (!state_->colFramesV2)
        return std::nullopt;
    for (const auto& frame : *state_->colFramesV2) {
        if (frame->bDeleted || !frame->IsOfKind(kFrameSyncedLyrics))
            continue;
        const std::optional<id3v2::FrameBody> body = FieldsOf(*frame, state_->docV2.get());
        if (!body || body->description != Description || !IsOfLanguage(*body, Language))
            continue;
        SyncedLyrics lyrics;
        lyrics.timeFormat = body->timeFormat;
        lyrics.contentType = body->contentType;
        for (const id3v2::SyncedText& line : body->synced)
            lyrics.lines.push_back({line.time, line.text});
        return lyrics;
    }
    return std::nullopt;
}

// Leaves one frame for the description and language: an identical one stays, other matches are
// deleted, and a new record is added if none stayed. Empty lines therefore just delete, and that
// returns 0 even when nothing matched.
std::int32_t ID3Tag::SetSyncedLyricsV2(const SyncedLyrics& Lyrics, const std::string& Description,
                                       const std::string& Language)
{
    if (!Valid(Lyrics, Description, Language))
        return kInvalidArgument;
    std::string language = Language;
    bool kept = false;
    for (const auto& frame : state_->Frames()) {
        if (frame->bDeleted || !frame->IsOfKind(kFrameSyncedLyrics))
            continue;
        const std::optional<id3v2::FrameBody> body = FieldsOf(*frame, state_->docV2.get());
        if (!body || body->description != Description || !IsOfLanguage(*body, language))
            continue;
        // The first match settles an open language for the rest of the loop. With Language "" and
        // frames "eng", "deu", "eng" of one description, the first sets "eng", "deu" no longer
        // matches and stays, and the third is a duplicate.
        if (language.empty())
            language = body->language;
        // An identical frame is not marked as changed. Just the first one is kept; a second
        // identical one falls through to the deletion.
        if (!kept && !Lyrics.lines.empty() && HoldsLines(*body, Lyrics)) {
            kept = true;
            continue;
        }
        frame->bChanged = true;
        frame->Delete();
    }
    if (kept || Lyrics.lines.empty())
        return 0;
    // Some writers leave three zero bytes for the language: no code to copy.
    if (!IsLanguage(language))
        language = kUnknownLanguage;
    // Adding comes after the loop, since growing the list during it could invalidate its
    // iterators. The record's value stays empty: the content is in oBody, which FieldsOf reads
    // first, so a later get finds the new lines before any write.
    clsID3Frame& added = state_->AddFrame(kFrameSyncedLyrics, Value(), Description);
    added.vLanguage = Value(language);
    added.oBody = BodyFor(Lyrics, Description, language);
    return 0;
}

std::string ID3Tag::GetSyncedLyricsLRCV2(const std::string& Description, const std::string& Language) const
{
    const std::optional<SyncedLyrics> lyrics = GetSyncedLyricsV2(Description, Language);
    // LRC gives times in minutes and seconds, and MPEG frame counts cannot be turned into them
    // without the frame rate. Such lyrics give an empty text, just as missing ones do.
    if (!lyrics || lyrics->timeFormat != SyncedLyrics::kMilliseconds)
        return {};
    std::vector<TimedText> lines;
    for (const FrameV2::TimedText& line : lyrics->lines)
        lines.push_back({line.time, line.text});
    return FormatLRC(lines);
}

std::int32_t ID3Tag::SetSyncedLyricsLRCV2(const std::string& LRC, const std::string& Description,
                                          const std::string& Language)
{
    LRCLyrics parsed;
    try {
        // A text that does not parse becomes a return code here, in line with the other failures
        // of this method; exceptions of other types pass through.
        parsed = ParseLRC(LRC);
    } catch (const Error&) {
        return kInvalidArgument;
    }
    SyncedLyrics lyrics;
    for (const TimedText& line : parsed.lines) {
        // SYLT stores times in 32 bits, so the largest is 4294967295 ms, about 49.7 days. Without
        // this test 4294967296 would become 0 in the cast. The tag is still untouched at this
        // point.
        if (line.milliseconds > 0xFFFFFFFFLL)
            return kInvalidArgument;
        lyrics.lines.push_back({static_cast<std::uint32_t>(line.milliseconds), line.text});
    }
    // Time format and content type keep the defaults of SyncedLyrics. A text that parses to no
    // lines arrives as an empty list and so deletes the matching frames.
    return SetSyncedLyricsV2(lyrics, Description, Language);
}

} // namespace kestrel
