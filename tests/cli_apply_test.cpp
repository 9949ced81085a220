// kestrel apply: the lines of `show --json`, edited, written back. The
// lines are made here from mutagen's reading of each file, so that what
// apply takes for "unchanged" is what an independent reader sees; what it
// writes is read back with mutagen and compared frame by frame, byte for
// byte.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/CliBuilders.h"
#include "support/FileTimes.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"
#include "support/Preserved.h"

#include "id3v2/FrameTable.h"

#include <kestrel/ID3Tag.h>

namespace kestrel::test {
namespace {

using nlohmann::json;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// ---- the lines, as show --json prints them ----

std::string Latin1ToUtf8(const Bytes& bytes, std::size_t from, std::size_t count)
{
    // Turns one fixed-width ID3v1 field into the text a line carries: each Latin-1 byte becomes
    // one or two UTF-8 bytes, then the padding is cut from both ends.
    std::string out;
    for (std::size_t i = from; i < from + count; ++i) {
        // A zero byte counts as a space, so fields padded with zeros and fields padded with spaces
        // trim to the same text. A zero inside the field stays as a space in the result.
        const std::uint8_t c = bytes[i] == 0 ? ' ' : bytes[i];
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Two-byte UTF-8 for 0x80 and above. For 0xE9 the first byte is 0xC0 | 3 = 0xC3 and
            // the second is 0x80 | 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    // A field of nothing but padding has no first character to find and gives the empty string.
    // Leading spaces are dropped as well as trailing ones.
    const std::size_t first = out.find_first_not_of(' ');
    return first == std::string::npos ? "" : out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// The trailer's fields from its bytes: an ID3v1.1 track where the
// comment's 29th byte is zero and the 30th is not.
json TrailerObject(const Bytes& file)
{
    // A file under 386 bytes counts as having no trailer, even if TAG stands 128 bytes from its
    // end. The check also keeps the subtraction below from wrapping around.
    if (file.size() < 258 + 128)
        return nullptr;
    const std::size_t at = file.size() - 128;
    if (file[at] != 'T' || file[at + 1] != 'A' || file[at + 2] != 'G')
        return nullptr;
    // With a track number the comment is 28 bytes long, since its last two bytes (offsets 125 and
    // 126) hold the zero and the track. Otherwise all 30 bytes are text and the track is reported
    // as 0.
    const bool track = file[at + 125] == 0 && file[at + 126] != 0;
    // The offsets follow one another without gaps: 3, 33, 63, 93, 97 and, for the genre, the last
    // byte at 127. The genre name stays empty; the round-trip tests expect no change from such a
    // line, so apply must not take the name for an edit.
    return {{"title", Latin1ToUtf8(file, at + 3, 30)},
            {"artist", Latin1ToUtf8(file, at + 33, 30)},
            {"album", Latin1ToUtf8(file, at + 63, 30)},
            {"year", Latin1ToUtf8(file, at + 93, 4)},
            {"comment", Latin1ToUtf8(file, at + 97, track ? 28 : 30)},
            {"track", track ? file[at + 126] : 0},
            {"genre", file[at + 127]},
            {"genre_name", ""}};
}

std::string Str(const json& frame, const char* key)
{
    // A missing key reads as an empty string, so a listing entry without a description, for
    // example, needs no case of its own.
    return frame.value(key, std::string());
}

// One frame of mutagen's listing (MutagenListing) as the schema has it.
json FrameObject(const json& f)
{
    const std::string id = f["id"];
    // The listing's entry is given size 0, not the frame's real size. The untouched-library test
    // expects no change from these lines, so a differing size must not count as an edit.
    json out = {{"id", id}, {"size", 0}, {"parsed", true}};
    const json texts = f.value("texts", json::array());
    const std::string firstText = texts.empty() ? "" : texts[0].get<std::string>();
    // TXXX and WXXX have to be tested before the first-letter branches, which would otherwise take
    // them for plain text or URL frames and lose their descriptions.
    if (id == "TXXX") {
        out.update({{"encoding", f["encoding"]}, {"description", Str(f, "desc")}, {"text", texts}});
    } else if (id == "WXXX") {
        out.update({{"encoding", f["encoding"]}, {"description", Str(f, "desc")}, {"url", Str(f, "url")}});
    } else if (id[0] == 'T') {
        out.update({{"encoding", f["encoding"]}, {"text", texts}});
    } else if (id[0] == 'W') {
        out["url"] = Str(f, "url");
    } else if (id == "COMM" || id == "USLT") {
        // These two carry their text as one string, not as a list. Only the first of mutagen's
        // strings is taken, and a frame without strings gives an empty text.
        out.update({{"encoding", f["encoding"]},
                    {"language", Str(f, "lang")},
                    {"description", Str(f, "desc")},
                    {"text", firstText}});
    } else if (id == "APIC") {
        // The picture's bytes do not go into the line, only their number. The listing spells data
        // with two characters per byte, so 20 characters stand for 10 bytes.
        out.update({{"encoding", f["encoding"]},
                    {"mime_type", Str(f, "mime")},
                    {"picture_type", f["type"]},
                    {"description", Str(f, "desc")},
                    {"data_size", Str(f, "data").size() / 2}});
    } else if (id == "PCNT") {
        out["counter"] = f["count"];
    } else if (id == "POPM") {
        out.update({{"email", Str(f, "email")}, {"rating", f["rating"]}, {"counter", f.value("count", 0)}});
    } else if (f.contains("data")) {
        // Any other frame that has data is described by its size alone. Its content is not in the
        // line, so an edit of the line has nothing to write it from.
        out["data_size"] = Str(f, "data").size() / 2;
    }
    return out;
}

// The object that show --json gives for a file, from its bytes and from
// mutagen's listing of its ID3v2 tag; the MusicMatch fields are left out
// (not touched), and so is the trailer without `trailer`.
json ShowObject(const std::string& file, const json& listing, bool trailer = true)
{
    json out = {{"file", file}};
    if (trailer)
        out["id3v1"] = TrailerObject(ReadFile(file));
    // Version 0 is how the listing says that there is no ID3v2 tag. The line then has null, which
    // also is the value that asks apply to remove a tag, and here there is none to remove.
    if (listing["version"] == 0) {
        out["id3v2"] = nullptr;
        return out;
    }
    // One pass over the listing fills three arrays. Pictures and comments appear twice, in
    // "frames" and again in an array of their own; the edit cases change them through the latter.
    json frames = json::array(), pictures = json::array(), comments = json::array();
    for (const json& f : listing["frames"]) {
        frames.push_back(FrameObject(f));
        // The reference points into the array and holds only until the next push_back, so it is
        // taken anew for each frame.
        const json& frame = frames.back();
        if (f["id"] == "APIC")
            pictures.push_back({{"index", pictures.size() + 1},
                                {"type", frame["picture_type"]},
                                {"mime_type", frame["mime_type"]},
                                {"description", frame["description"]},
                                {"size", frame["data_size"]}});
        // MusicMatch fields are comments that the collection leaves out.
        if (f["id"] == "COMM" && Str(f, "desc").rfind("MusicMatch", 0) != 0)
            comments.push_back({{"index", comments.size() + 1},
                                {"language", frame["language"]},
                                {"description", frame["description"]},
                                {"text", frame["text"]}});
    }
    // Frames that mutagen lists as unknown have only an id. They go after the others, wherever
    // they stand in the tag, and are marked as not parsed.
    for (const json& id : listing["unknown"])
        frames.push_back({{"id", id}, {"size", 0}, {"parsed", false}});
    out["id3v2"] = {{"version", "ID3v2." + std::to_string(listing["version"].get<int>())},
                    {"frames", frames},
                    {"pictures", pictures},
                    {"comments", comments}};
    return out;
}

// The entry of "pictures" or "comments" with this description.
json& Entry(json& list, const std::string& description)
{
    // The result is a reference into the list, so assigning to a field of it edits the line
    // itself. With equal descriptions the first entry is returned.
    for (json& entry : list) {
        if (entry["description"] == description)
            return entry;
    }
    // A miss fails the test but still has to return a reference. The static object gives the
    // caller's assignment somewhere to go, and it is emptied on each miss so that nothing carries
    // over to the next.
    ADD_FAILURE() << "no entry '" << description << "' in " << list.dump();
    static json none;
    return none = json::object();
}

void EraseEntry(json& list, const std::string& description)
{
    // The remaining entries keep the "index" they had, so after the first of two is erased the
    // other still says 2. That is what a user who deletes an entry from a line would leave behind.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const json& e) { return e["description"] == description; }),
               list.end());
}

void EraseFrames(json& frames, const std::function<bool(const json&)>& which)
{
    frames.erase(std::remove_if(frames.begin(), frames.end(), which), frames.end());
}

bool IsFrame(const json& f, const std::string& id, const std::string& description = "")
{
    // Works on both shapes of a frame: mutagen's listing calls the field "desc", the lines call it
    // "description". A frame with neither counts as having an empty one. So IsFrame(f, "COMM")
    // matches only the comment without a description, while TIT2 needs no description at all.
    return f["id"] == id && f.value("desc", f.value("description", std::string())) == description;
}

json ErrorObject(const std::string& file, std::int32_t number)
{
    // The form of a line for a file that could not be read. The bad-input test expects such a line
    // to be passed over without a message, and the file not to be counted for it.
    return {{"file", file}, {"error", {{"number", number}, {"message", "not read"}}}};
}

// The same object from the library's own reading, as show makes it: the
// stand-in for show's lines where mutagen reads a file otherwise.
json LibraryObject(const std::string& file)
{
    ID3Tag tag;
    json out = {{"file", file}};
    const std::int32_t r1 = tag.GetID3v1Tag(file);
    // Results other than these three end the reading with an error line. Of the three, only 2 goes
    // on to fill in the trailer's fields; the others leave it null.
    if (r1 != 1 && r1 != 2 && r1 != 10000)
        return ErrorObject(file, r1);
    out["id3v1"] = nullptr;
    if (r1 == 2)
        out["id3v1"] = {
            {"title", tag.TitleV1()},      {"artist", tag.ArtistV1()}, {"album", tag.AlbumV1()}, {"year", tag.YearV1()},
            {"comment", tag.CommentsV1()}, {"track", tag.TrackV1()},   {"genre", tag.GenreV1()}, {"genre_name", ""}};
    const std::int32_t r2 = tag.GetID3v2Tag(file);
    // The ID3v2 reading accepts 1 and 2 alone. A result of 0 is reported as 53, so that the line
    // has an error number other than 0; the bad-input test sees that number for a missing file.
    if (r2 != 1 && r2 != 2)
        return ErrorObject(file, r2 == 0 ? 53 : r2);
    const auto listing = tag.FramesV2();
    // The section is null only if the library reports no tag and also lists no frames, pictures or
    // comments. Anything found in the file keeps the object, so that it shows up in the line.
    if (!tag.TagPresentV2() && listing->Count() == 0 && tag.PicturesV2()->Count() == 0 &&
        tag.CommentsV2()->Count() == 0) {
        out["id3v2"] = nullptr;
        return out;
    }
    json frames = json::array();
    for (const auto& f : *listing) {
        json frame = {{"id", f->ID()}, {"size", f->Size()}, {"parsed", f->Parsed()}};
        // An id of four characters is used as it is. A shorter one, or one padded with a space or
        // a zero, is looked up by its first three letters in the frame table. The name found only
        // chooses the branch below; the line keeps the id the file has.
        std::string name(f->ID().size() == 4 && f->ID()[3] != ' ' && f->ID()[3] != '\0'
                             ? f->ID()
                             : std::string(id3v2::V23FrameID(f->ID().substr(0, 3))));
        // As in FrameObject, the two user-defined kinds come before the letters T and W. A frame
        // that is not parsed, or whose id the table does not know, gets none of these fields and
        // is listed by id, size and flag only.
        if (f->Parsed() && name == "TXXX")
            frame.update({{"description", f->Description()}, {"text", f->Texts()}});
        else if (f->Parsed() && name == "WXXX")
            frame.update({{"description", f->Description()}, {"url", f->URL()}});
        else if (f->Parsed() && !name.empty() && name[0] == 'T')
            frame["text"] = f->Texts();
        else if (f->Parsed() && !name.empty() && name[0] == 'W')
            frame["url"] = f->URL();
        else if (f->Parsed() && (name == "COMM" || name == "USLT"))
            frame.update({{"language", f->Language()}, {"description", f->Description()}, {"text", f->Text()}});
        else if (f->Parsed() && name == "PCNT")
            frame["counter"] = f->Counter();
        frames.push_back(frame);
    }
    json pictures = json::array(), comments = json::array();
    for (const auto& p : *tag.PicturesV2())
        pictures.push_back({{"index", pictures.size() + 1},
                            {"type", p->PictureType()},
                            {"mime_type", p->MIMEType()},
                            {"description", p->Description()},
                            {"size", p->Size()}});
    for (const auto& c : *tag.CommentsV2())
        comments.push_back({{"index", comments.size() + 1},
                            {"language", c->Language()},
                            {"description", c->Description()},
                            {"text", c->Comment()}});
    // Unlike ShowObject, this line also carries the four custom fields, so a round trip through it
    // checks that apply finds each of them unchanged too.
    out["id3v2"] = {{"version", "ID3v2." + std::to_string(tag.TagVersionV2())},
                    {"frames", frames},
                    {"pictures", pictures},
                    {"comments", comments},
                    {"tempo", tag.TempoV2()},
                    {"mood", tag.MoodV2()},
                    {"situation", tag.SituationV2()},
                    {"preference", tag.PreferenceV2()}};
    return out;
}

// ---- what a file holds ----

// The frames of an ID3v2.3 or 2.4 tag without unsynchronisation, each as
// its bytes stand in the tag.
std::vector<Bytes> FrameBytes(const Bytes& file)
{
    std::vector<Bytes> out;
    if (file.size() < 10 || file[0] != 'I' || file[1] != 'D' || file[2] != '3')
        return out;
    // The header's size has seven bits per byte and leaves out the header itself. Bytes 0, 0, 2, 1
    // give 2 * 128 + 1 = 257, so the tag ends at offset 267.
    const std::size_t end =
        10 + ((std::size_t(file[6]) << 21) | (std::size_t(file[7]) << 14) | (std::size_t(file[8]) << 7) | file[9]);
    // Version 2.4 writes frame sizes with seven bits per byte, 2.3 with eight. The bytes 0, 0, 1,
    // 0 mean 128 in the one and 256 in the other, and reading the wrong form would lose step after
    // the first larger frame.
    const bool syncsafe = file[3] == 4;
    // The walk ends at the first zero byte where an id would start, which is padding, or when
    // fewer than ten bytes are left for a frame header. The smaller of tag end and file size
    // bounds it when the header claims more than the file has.
    for (std::size_t at = 10; at + 10 <= std::min(end, file.size()) && file[at] != 0;) {
        const auto byte = [&](int i) { return std::size_t(file[at + 4 + i]); };
        const std::size_t size = syncsafe ? (byte(0) << 21) | (byte(1) << 14) | (byte(2) << 7) | byte(3)
                                          : (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
        // A frame that claims to run past the end of the file is dropped and ends the walk; the
        // frames before it are still returned.
        if (at + 10 + size > file.size())
            break;
        // The ten header bytes are kept with the body, so a change of size or flags makes a
        // different frame even where the content is equal.
        out.emplace_back(file.begin() + at, file.begin() + at + 10 + size);
        at += 10 + size;
    }
    return out;
}

// How many frames of `before` are no longer in `after` byte for byte.
int FramesNotKept(const Bytes& before, const Bytes& after)
{
    // Each match is taken out of the list, so two identical frames before need two identical ones
    // after. Order does not matter, and frames that are only in the new file are not counted. A
    // changed title counts as 1: its old bytes are gone.
    std::vector<Bytes> kept = FrameBytes(after);
    int lost = 0;
    for (const Bytes& frame : FrameBytes(before)) {
        const auto it = std::find(kept.begin(), kept.end(), frame);
        if (it == kept.end())
            ++lost;
        else
            kept.erase(it);
    }
    return lost;
}

// Mutagen's frames, each without its encoding (a changed frame is written
// in the encoding that the library picks), sorted, so that frames of equal
// content compare wherever they stand.
json Comparable(json listing)
{
    json frames = listing["frames"];
    for (json& f : frames)
        f.erase("encoding");
    // Sorting by the printed form works because the JSON library keeps an object's keys in order,
    // so equal frames print alike however they were built. The frames that the cases push by hand
    // therefore match without regard to the order of their fields.
    std::sort(frames.begin(), frames.end(), [](const json& a, const json& b) { return a.dump() < b.dump(); });
    return frames;
}

std::string SummaryLine(const std::string& err)
{
    std::smatch m;
    // Matches the summary of a run ("1 changed") and of a dry run ("1 would change"). The tail
    // takes in the rest of the line, so anything printed after the failures makes an exact
    // comparison fail. No match gives an empty string.
    static const std::regex line(R"(\d+ files?: \d+ read, \d+ (would )?change[d]?, \d+ failed[^\n]*)");
    return std::regex_search(err, m, line) ? m.str() : "";
}

// A tag of every kind that apply edits, and of some that it must leave
// alone (PRIV, POPM), on lame's audio with its trailer; the year is TYER in
// 2.3, TDRC in 2.4.
const char* const kRichTag = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TPE2, TYER, TDRC, TCON, TXXX, WXXX, WOAR, USLT, COMM, APIC, PCNT, PRIV, POPM
path, version = sys.argv[1], int(sys.argv[2])
t = ID3()
t.add(TIT2(encoding=1, text=['Sample Song']))
t.add(TPE1(encoding=1, text=['Kestrel']))
t.add(TPE2(encoding=0, text=['The Band']))
t.add(TYER(encoding=0, text=['2026']) if version == 3 else TDRC(encoding=3, text=['2026-05-01']))
t.add(TXXX(encoding=1, desc='foo', text=['one']))
t.add(TXXX(encoding=1, desc='bar', text=['two']))
t.add(WXXX(encoding=0, desc='site', url='http://example.org/'))
t.add(WOAR(url='http://artist.example/'))
t.add(USLT(encoding=1, lang='eng', desc='words', text='la la la'))
t.add(COMM(encoding=1, lang='eng', desc='', text=['a comment']))
t.add(COMM(encoding=1, lang='deu', desc='note', text=['eine Notiz']))
t.add(APIC(encoding=0, mime='image/png', type=3, desc='Front', data=b'\x89PNG front'))
t.add(APIC(encoding=0, mime='image/jpeg', type=4, desc='Back', data=b'\xff\xd8 back'))
t.add(PCNT(count=12))
t.add(PRIV(owner='owner@example', data=b'\x01\x02'))
t.add(POPM(email='me@example', rating=196, count=3))
t.add(TCON(encoding=0, text=['Jazz']))
t.save(path, v2_version=version, v1=2)
)";

// Each test gets a directory of its own. The usual path is RichFile to make a file, ShowObject to
// make its line, an edit of that object, Lines to write it out, and RunTool to apply it. The file
// is then read back and compared with what was noted before the edit.
class CliApply : public ::testing::Test {
protected:
    // SampleMp3 (lame's audio and trailer) under the rich tag of that version.
    std::string RichFile(const std::string& name, int version)
    {
        // The audio is written first and the script then tags that same file, so a name used again
        // in a loop starts over from an untouched sample. The script also updates the trailer,
        // which is why later tests find "Sample Song" there. The check is an EXPECT because an
        // ASSERT cannot return from a function with a result.
        const std::string path = dir.file(name);
        WriteFile(path, SampleMp3());
        EXPECT_EQ(RunPython(kRichTag, {path, std::to_string(version)}).status, 0);
        return path;
    }

    std::string Lines(const std::vector<json>& objects, const std::string& name = "edits.jsonl")
    {
        // One object per line: dump() without an indent escapes line breaks inside strings, so no
        // object spreads over two lines. It throws on text that is not UTF-8; lines that may hold
        // such text are dumped elsewhere with replacement. A second call with the same name
        // overwrites the first file.
        std::string text;
        for (const json& o : objects)
            text += o.dump() + "\n";
        const std::string path = dir.file(name);
        WriteFile(path, FromText(text));
        return path;
    }

    TempDir dir;
};

// ---- edits ----

struct EditCase {
    const char* name;
    std::function<void(json& object)> edit;     // of the line of the file
    std::function<void(json& frames)> expected; // of mutagen's frames before
    int framesNotKept;                          // frames of before that are gone or changed
    // Together with the count above it decides whether the summary should say that the file
    // changed. The added frames themselves are checked through the expected listing.
    int framesAdded;
};

// Sets one field of the first matching frame, in a line or in mutagen's listing alike; only the
// key differs, "text" in the one and "texts" in the other. A braced value such as {"New title"}
// becomes an array of one string, a bare one stays a string. If nothing matches the test fails, so
// a mistyped id cannot pass as an edit without effect.
void RetextFirst(json& frames, const std::string& id, const std::string& description, const char* key,
                 const json& value)
{
    for (json& f : frames) {
        if (IsFrame(f, id, description)) {
            f[key] = value;
            return;
        }
    }
    ADD_FAILURE() << "no frame " << id << " '" << description << "'";
}

// Each case makes the same edit twice, once in the line and once in mutagen's listing, so the
// expectation does not depend on the tool. Changing a comment's language counts as one frame gone
// and one added, whereas a new text or picture type is a change within one frame. Comments and
// pictures are edited in their own arrays, not in "frames".
const EditCase kEditCases[] = {
    {"title changed", [](json& o) { RetextFirst(o["id3v2"]["frames"], "TIT2", "", "text", {"New title"}); },
     [](json& f) { RetextFirst(f, "TIT2", "", "texts", {"New title"}); }, 1, 0},
    {"text frame removed",
     [](json& o) { EraseFrames(o["id3v2"]["frames"], [](const json& f) { return IsFrame(f, "TPE2"); }); },
     [](json& f) { EraseFrames(f, [](const json& x) { return IsFrame(x, "TPE2"); }); }, 1, 0},
    {"text frame added, several strings",
     [](json& o) {
         // A new frame needs only its id and its content. Size, encoding and the parsed flag are
         // left out, as a user typing the line would do.
         o["id3v2"]["frames"].push_back({{"id", "TCOM"}, {"text", {"Ann", "Bob"}}});
     },
     [](json& f) {
         f.push_back({{"id", "TCOM"}, {"texts", {"Ann", "Bob"}}});
     },
     0, 1},
    {"TXXX added",
     [](json& o) {
         o["id3v2"]["frames"].push_back({{"id", "TXXX"}, {"description", "new"}, {"text", {"added"}}});
     },
     [](json& f) {
         f.push_back({{"id", "TXXX"}, {"desc", "new"}, {"texts", {"added"}}});
     },
     0, 1},
    {"TXXX changed", [](json& o) { RetextFirst(o["id3v2"]["frames"], "TXXX", "foo", "text", {"uno"}); },
     [](json& f) { RetextFirst(f, "TXXX", "foo", "texts", {"uno"}); }, 1, 0},
    {"TXXX removed",
     [](json& o) { EraseFrames(o["id3v2"]["frames"], [](const json& f) { return IsFrame(f, "TXXX", "bar"); }); },
     [](json& f) { EraseFrames(f, [](const json& x) { return IsFrame(x, "TXXX", "bar"); }); }, 1, 0},
    {"WXXX changed", [](json& o) { RetextFirst(o["id3v2"]["frames"], "WXXX", "site", "url", "http://example.net/"); },
     [](json& f) { RetextFirst(f, "WXXX", "site", "url", "http://example.net/"); }, 1, 0},
    {"URL frame changed",
     [](json& o) { RetextFirst(o["id3v2"]["frames"], "WOAR", "", "url", "http://other.example/"); },
     [](json& f) { RetextFirst(f, "WOAR", "", "url", "http://other.example/"); }, 1, 0},
    {"USLT changed", [](json& o) { RetextFirst(o["id3v2"]["frames"], "USLT", "words", "text", "do re mi"); },
     [](json& f) { RetextFirst(f, "USLT", "words", "texts", {"do re mi"}); }, 1, 0},
    {"play count changed", [](json& o) { RetextFirst(o["id3v2"]["frames"], "PCNT", "", "counter", 13); },
     [](json& f) { RetextFirst(f, "PCNT", "", "count", 13); }, 1, 0},
    {"comment text changed", [](json& o) { Entry(o["id3v2"]["comments"], "note")["text"] = "neue Notiz"; },
     [](json& f) { RetextFirst(f, "COMM", "note", "texts", {"neue Notiz"}); }, 1, 0},
    {"comment language changed", [](json& o) { Entry(o["id3v2"]["comments"], "note")["language"] = "fra"; },
     [](json& f) { RetextFirst(f, "COMM", "note", "lang", "fra"); }, 1, 1},
    {"comment removed", [](json& o) { EraseEntry(o["id3v2"]["comments"], ""); },
     [](json& f) { EraseFrames(f, [](const json& x) { return IsFrame(x, "COMM", ""); }); }, 1, 0},
    {"picture type changed", [](json& o) { Entry(o["id3v2"]["pictures"], "Back")["type"] = 6; },
     [](json& f) { RetextFirst(f, "APIC", "Back", "type", 6); }, 1, 0},
    {"picture removed", [](json& o) { EraseEntry(o["id3v2"]["pictures"], "Front"); },
     [](json& f) { EraseFrames(f, [](const json& x) { return IsFrame(x, "APIC", "Front"); }); }, 1, 0},
    {"custom field set", [](json& o) { o["id3v2"]["mood"] = "Calm"; },
     [](json& f) {
         // The mood is stored as a comment frame with a fixed description and the language XXX.
         // The line has it as a key of its own, so one new key is expected to give one new COMM
         // frame.
         f.push_back({{"id", "COMM"}, {"desc", "MusicMatch_Mood"}, {"lang", "XXX"}, {"texts", {"Calm"}}});
     },
     0, 1},
    // Frames whose content the line does not carry stay, whatever it says.
    {"raw, private and picture frames left out of frames stay, custom fields as comments are passed over",
     [](json& o) {
         // PRIV and POPM cannot be rebuilt from the line, so leaving them out must not remove
         // them. APIC and COMM are matched by id alone because they have descriptions; they stay
         // because their entries in "pictures" and "comments" are still there.
         EraseFrames(o["id3v2"]["frames"], [](const json& f) {
             return IsFrame(f, "PRIV") || IsFrame(f, "POPM", "") || f["id"] == "APIC" || f["id"] == "COMM";
         });
         // An entry marked as not parsed has no content to write, so it must not create a frame.
         o["id3v2"]["frames"].push_back({{"id", "XYZW"}, {"parsed", false}});
         // A custom field is written from its own key alone.
         o["id3v2"]["comments"].push_back({{"description", "MusicMatch_Mood"}, {"language", "eng"}, {"text", "x"}});
     },
     [](json&) {}, 0, 0},
};

TEST_F(CliApply, WritesEachEditAndKeepsEveryOtherFrameByteForByte)
{
    // Both versions run through every case, since frame sizes and the year frame differ between
    // them. The file is made anew for each case, so no edit builds on an earlier one.
    for (const int version : {3, 4}) {
        for (const EditCase& c : kEditCases) {
            SCOPED_TRACE(std::string(c.name) + ", ID3v2." + std::to_string(version));
            const std::string file = RichFile("song.mp3", version);
            const Bytes before = ReadFile(file);
            // The listing is taken before the tool runs. It serves twice: as the source of the
            // line and, after the same edit, as the expected result.
            const json listing = MutagenListing(file);
            json object = ShowObject(file, listing);
            c.edit(object);
            const ToolResult r = RunTool({"apply", Lines({object})});
            ASSERT_EQ(r.status, 0) << r.err;
            // A case with both counts at 0 expects "0 changed": the edit must be recognised as
            // having no effect, not written out again.
            const bool changes = c.framesNotKept + c.framesAdded > 0;
            EXPECT_EQ(SummaryLine(r.err),
                      std::string("1 file: 1 read, ") + (changes ? "1" : "0") + " changed, 0 failed")
                << r.err;

            const Bytes after = ReadFile(file);
            // Byte comparison and mutagen's reading check different things. This one finds a frame
            // that was rewritten with equal content, which the listings below would not show.
            EXPECT_EQ(FramesNotKept(before, after), c.framesNotKept);
            json expected = listing;
            c.expected(expected["frames"]);
            const json now = MutagenListing(file);
            EXPECT_EQ(now["version"], version);
            EXPECT_EQ(Comparable(now), Comparable(expected));
            // The trailer and the audio are as they were.
            EXPECT_TRUE(std::equal(before.end() - 128 - 1000, before.end(), after.end() - 128 - 1000));
        }
    }
}

// The patch form changes the frames it names and nothing else; its dry run
// names exactly the frames the run changes.
struct PatchCase {
    const char* name;
    json id3v2;                                 // the line's "id3v2" object
    std::function<void(json& frames)> expected; // of mutagen's frames before
    std::vector<std::string> dryRun;            // the lines -n prints for the file
};

// In the nested braces a list of pairs becomes an object, and one more brace around it makes the
// array that both keys take. USLT is removed by id alone though its frame has a description, while
// TXXX is named with one, as the tag holds two of them. The last case sets what is there already
// and removes what is not, so nothing may be printed or written.
const PatchCase kPatchCases[] = {
    {"one frame set, every other kept",
     {{"frames_set", {{{"id", "TALB"}, {"text", {"X"}}}}}},
     [](json& f) {
         f.push_back({{"id", "TALB"}, {"texts", {"X"}}});
     },
     {"  TALB: (none) -> \"X\""}},
    {"a frame changed and a TXXX added",
     {{"frames_set", {{{"id", "TIT2"}, {"text", {"New"}}}, {{"id", "TXXX"}, {"description", "new"}, {"text", {"v"}}}}}},
     [](json& f) {
         RetextFirst(f, "TIT2", "", "texts", {"New"});
         f.push_back({{"id", "TXXX"}, {"desc", "new"}, {"texts", {"v"}}});
     },
     {"  TIT2: \"Sample Song\" -> \"New\"", "  TXXX \"new\": (none) -> \"v\""}},
    {"frames removed by id and by description",
     {{"frames_remove", {{{"id", "TPE2"}}, {{"id", "TXXX"}, {"description", "bar"}}, {{"id", "USLT"}}}}},
     [](json& f) {
         // Here the lyrics need their description, because IsFrame without one looks for an empty
         // description and would not find the frame.
         EraseFrames(f, [](const json& x) {
             return IsFrame(x, "TPE2") || IsFrame(x, "TXXX", "bar") || IsFrame(x, "USLT", "words");
         });
     },
     {"  TPE2: \"The Band\" -> (none)", "  TXXX \"bar\": \"two\" -> (none)",
      "  USLT eng \"words\": \"la la la\" -> (none)"}},
    {"a frame set as the file holds it changes nothing",
     {{"frames_set", {{{"id", "TPE1"}, {"text", {"Kestrel"}}}}}, {"frames_remove", {{{"id", "TCOM"}}}}},
     [](json&) {},
     {}},
};

TEST_F(CliApply, ThePatchFormChangesOnlyWhatItNamesAndItsDryRunSaysSo)
{
    for (const int version : {3, 4}) {
        for (const PatchCase& c : kPatchCases) {
            SCOPED_TRACE(std::string(c.name) + ", ID3v2." + std::to_string(version));
            const std::string file = RichFile("song.mp3", version);
            const Bytes before = ReadFile(file);
            const json listing = MutagenListing(file);
            const std::string lines = Lines({{{"file", file}, {"id3v2", c.id3v2}}});

            // The dry run goes first, on the file as it was made, and must leave its bytes alone.
            // Only then can the real run with the same lines be measured against what was
            // announced.
            const ToolResult dry = RunTool({"apply", "-n", lines});
            ASSERT_EQ(dry.status, 0) << dry.err;
            EXPECT_TRUE(ReadFile(file) == before);
            // The whole output is compared, not searched: the path on a line, then one line for
            // each change. A file without changes is not even named, so the expected output stays
            // empty.
            std::string expectedOut;
            if (!c.dryRun.empty()) {
                expectedOut = file + "\n";
                for (const std::string& line : c.dryRun)
                    expectedOut += line + "\n";
            }
            EXPECT_EQ(dry.out, expectedOut);

            const ToolResult r = RunTool({"apply", lines});
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(SummaryLine(r.err),
                      std::string("1 file: 1 read, ") + (c.dryRun.empty() ? "0" : "1") + " changed, 0 failed");
            json expected = listing;
            c.expected(expected["frames"]);
            EXPECT_EQ(Comparable(MutagenListing(file)), Comparable(expected));
            // The frames the dry run named are the frames the run changed.
            EXPECT_EQ(FramesNotKept(before, ReadFile(file)),
                      static_cast<int>(std::count_if(c.dryRun.begin(), c.dryRun.end(), [](const std::string& line) {
                          // A line with "(none) ->" announces a new frame, which replaces no old
                          // bytes and so is not counted. A removal ends in "-> (none)" and does
                          // not match. In the second case there are two lines, of which only the
                          // title counts, giving 1.
                          return line.find("(none) ->") == std::string::npos;
                      })));
        }
    }
}

TEST_F(CliApply, APatchThatCannotBeMadeIsAnErrorLine)
{
    const std::string file = RichFile("song.mp3", 3);
    const Bytes before = ReadFile(file);
    // Four patches that are refused: a full list of frames together with a patch, a picture set
    // through frames_set, a removal of PRIV, and an entry without an id. Each must name the line
    // and the section, end with status 1 and leave the file's bytes as they were.
    for (const json& id3v2 :
         {json{{"frames", json::array()}, {"frames_set", json::array()}}, json{{"frames_set", {{{"id", "APIC"}}}}},
          json{{"frames_remove", {{{"id", "PRIV"}}}}}, json{{"frames_remove", {{{"description", "foo"}}}}}}) {
        SCOPED_TRACE(id3v2.dump());
        const ToolResult r = RunTool({"apply", Lines({{{"file", file}, {"id3v2", id3v2}}})});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Contains(r.err, "edits.jsonl:1: id3v2")) << r.err;
        EXPECT_TRUE(ReadFile(file) == before);
    }
}

// The year frames are the ids they are: TYER in 2.3, TDRC in 2.4.
TEST_F(CliApply, EditsTheYearByTheIdTheTagHolds)
{
    // A 2.3 tag has a plain year, a 2.4 tag a date, so each version is given a value in its own
    // form. The id in the line must be the one written, not the other version's.
    for (const auto& [version, id, text] : {std::tuple{3, "TYER", "2027"}, std::tuple{4, "TDRC", "2027-06-02"}}) {
        SCOPED_TRACE(id);
        const std::string file = RichFile("song.mp3", version);
        const Bytes before = ReadFile(file);
        json object = ShowObject(file, MutagenListing(file));
        RetextFirst(object["id3v2"]["frames"], id, "", "text", {text});
        ASSERT_EQ(RunTool({"apply", Lines({object})}).status, 0);
        EXPECT_EQ(FramesNotKept(before, ReadFile(file)), 1);
        const json frames = MutagenListing(file)["frames"];
        const auto year = std::find_if(frames.begin(), frames.end(), [&](const json& f) { return f["id"] == id; });
        ASSERT_NE(year, frames.end()) << frames.dump();
        EXPECT_EQ((*year)["texts"], json({text}));
    }
}

// The trailer's fields are edited, added and removed; null removes a tag.
TEST_F(CliApply, EditsAddsAndRemovesTheTags)
{
    struct Case {
        const char* name;
        std::function<void(json& object)> edit;
        const char* v1Title; // nullptr: no trailer after
        bool v2Kept;         // the ID3v2 tag's bytes stay
        bool v2Gone;
    };
    // null removes a section and a missing key leaves it alone; the last case stands for that
    // difference. When one section is edited or removed, the other must stay as it is.
    const Case cases[] = {
        {"trailer title changed", [](json& o) { o["id3v1"]["title"] = "Trailer Title"; }, "Trailer Title", true, false},
        {"trailer genre none", [](json& o) { o["id3v1"]["genre"] = 255; }, "Sample Song", true, false},
        {"trailer removed", [](json& o) { o["id3v1"] = nullptr; }, nullptr, true, false},
        {"ID3v2 tag removed", [](json& o) { o["id3v2"] = nullptr; }, "Sample Song", false, true},
        {"both removed", [](json& o) { o["id3v1"] = nullptr, o["id3v2"] = nullptr; }, nullptr, false, true},
        {"sections missing are not touched", [](json& o) { o.erase("id3v1"), o.erase("id3v2"); }, "Sample Song", true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = RichFile("song.mp3", 3);
        const Bytes before = ReadFile(file);
        json object = ShowObject(file, MutagenListing(file));
        c.edit(object);
        const ToolResult r = RunTool({"apply", Lines({object})});
        ASSERT_EQ(r.status, 0) << r.err;
        const Bytes after = ReadFile(file);
        // Read afresh from the written file. The artist is checked along with the title, so a
        // trailer rebuilt from the edited field alone would be noticed.
        const json tags = MutagenTags({file})[file];
        if (c.v1Title) {
            EXPECT_EQ(tags["v1"].value("TIT2", ""), c.v1Title) << tags.dump();
            EXPECT_EQ(tags["v1"].value("TPE1", ""), "Kestrel");
        } else {
            EXPECT_TRUE(tags["v1"].is_null()) << tags.dump();
        }
        // The genre is the trailer's last byte and so the file's last byte. It is checked there
        // directly because the titles compared above say nothing about it.
        if (std::string(c.name) == "trailer genre none") {
            EXPECT_EQ(after.back(), 255);
        }
        if (c.v2Kept) {
            EXPECT_EQ(FramesNotKept(before, after), 0);
        }
        if (c.v2Gone) {
            EXPECT_EQ(MutagenListing(file)["version"], 0);
            // Also looks at the raw start of the file, so that a header left behind which mutagen
            // merely passes over would still fail the test.
            EXPECT_FALSE(after.size() >= 3 && after[0] == 'I' && after[1] == 'D' && after[2] == '3');
        }
    }
}

// A file without a trailer gets one for an id3v1 object, its missing
// fields empty and its genre none.
TEST_F(CliApply, AnID3v1ObjectGivesAFileWithoutATrailerOne)
{
    const std::string file = dir.file("bare.mp3");
    WriteFile(file, UntaggedMp3());
    // There is no "id3v2" key, so no such tag may appear. The size check below relies on that: the
    // file must grow by exactly the 128 bytes of the trailer.
    const json object = {{"file", file}, {"id3v1", {{"title", "Fresh"}, {"track", 4}}}};
    ASSERT_EQ(RunTool({"apply", Lines({object})}).status, 0);
    const Bytes after = ReadFile(file);
    ASSERT_EQ(after.size(), UntaggedMp3().size() + 128);
    const json v1 = TrailerObject(after);
    EXPECT_EQ(v1["title"], "Fresh");
    EXPECT_EQ(v1["artist"], "");
    EXPECT_EQ(v1["track"], 4);
    // A missing genre must become 255 and not 0, because 0 is a genre of its own in ID3v1.
    EXPECT_EQ(v1["genre"], 255);
}

// ---- dry runs ----

TEST_F(CliApply, DryRunPrintsEachChangeOldToNewAndWritesNothing)
{
    const std::string file = RichFile("song.mp3", 3);
    const Bytes before = ReadFile(file);
    // Set back by an hour, so that any write during the dry run would show as a newer time, even
    // one that puts the same bytes back.
    AnHourOld(file);
    const struct timespec old = ModificationTime(file);
    json object = ShowObject(file, MutagenListing(file));
    json& frames = object["id3v2"]["frames"];
    RetextFirst(frames, "TIT2", "", "text", {"New"});
    RetextFirst(frames, "TXXX", "foo", "text", {"uno", "dos"});
    EraseFrames(frames, [](const json& f) { return IsFrame(f, "WOAR"); });
    Entry(object["id3v2"]["comments"], "note")["language"] = "fra";
    // Each edit here is of a different kind, so that one run shows how the dry run names each of
    // them: changed, removed, from the comments, from the pictures, the trailer and a custom
    // field.
    Entry(object["id3v2"]["pictures"], "Front")["type"] = 0;
    object["id3v1"] = nullptr;
    object["id3v2"]["tempo"] = "Fast";

    for (const char* flag : {"-n", "--dry-run"}) {
        SCOPED_TRACE(flag);
        const ToolResult r = RunTool({"apply", flag, Lines({object})});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(ReadFile(file) == before);
        EXPECT_TRUE(SameTime(ModificationTime(file), old));
        EXPECT_EQ(SummaryLine(r.err), "1 file: 1 read, 1 would change, 0 failed") << r.err;
        EXPECT_EQ(r.out.rfind(file + "\n", 0), 0u) << r.out;
        // A comment with a new language is told as two lines, the old one going and the new one
        // coming. Pictures are named by their place in the tag: the one described as "Front" is
        // number 2 here, although the script adds it first. Lines are searched for one by one, so
        // their order is left open.
        for (const char* line :
             {"  TIT2: \"Sample Song\" -> \"New\"\n", "  TXXX \"foo\": \"one\" -> \"uno\", \"dos\"\n",
              "  WOAR: \"http://artist.example/\" -> (none)\n", "  COMM \"note\" deu: \"eine Notiz\" -> (none)\n",
              "  COMM \"note\" fra: (none) -> \"eine Notiz\"\n", "  APIC 2 type: 3 -> 0\n",
              "  Tempo: (none) -> \"Fast\"\n", "  ID3v1 trailer: 128 bytes -> (none)\n"})
            EXPECT_TRUE(Contains(r.out, line)) << "missing: " << line << "in:\n" << r.out;
    }
    // Unchanged, the line gives no change to tell.
    const ToolResult same = RunTool({"apply", "-n", Lines({ShowObject(file, MutagenListing(file))})});
    // An unchanged file is not mentioned on standard output at all; only the summary counts it as
    // read.
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(SummaryLine(same.err), "1 file: 1 read, 0 would change, 0 failed") << same.err;
}

// ---- bad input ----

TEST_F(CliApply, BadLinesAndBadFilesAreReportedAndTheOthersApplied)
{
    const std::string good = RichFile("good.mp3", 3);
    const std::string other = RichFile("other.mp3", 3);
    const std::string notes = dir.file("notes.mp3");
    WriteFile(notes, FromText("shopping list"));
    const Bytes otherBefore = ReadFile(other);
    // Makes the full line of a file with another title. Both lines for the good file are built
    // before the tool runs, so the second starts from the original tag and not from the first
    // line's result.
    const auto titled = [&](const std::string& file, const char* title) {
        json o = ShowObject(file, MutagenListing(file));
        RetextFirst(o["id3v2"]["frames"], "TIT2", "", "text", {title});
        return o;
    };
    const std::string missing = dir.file("missing.mp3");
    const std::string text =
        titled(good, "First").dump() + "\n" +                              // 1
        "this is no JSON\n" +                                              // 2
        "\n" +                                                             // 3: blank, passed over
        R"({"id3v1": null})" + "\n" +                                      // 4: no file
        json{{"file", other}, {"id3v1", 5}}.dump() + "\n" +                // 5: wrong type
        json{{"file", other}, {"id3v1", {{"track", 300}}}}.dump() + "\n" + // 6
        json{{"file", other}, {"error", {{"number", 70}, {"message", "x"}}}}.dump() + "\n" +
        json{{"file", missing}, {"id3v2", {{"frames", json::array()}}}}.dump() + "\n" + // 8
        json{{"file", notes}, {"id3v1", {{"title", "x"}}}}.dump() + "\n" +              // 9: no audio
        titled(good, "Second").dump() + "\n" +                                          // 10: the later line wins
        json{{"file", other}, {"id3v2", {{"frames", {{{"id", "PCNT"}, {"counter", -1}}}}}}}.dump() + "\n";
    const std::string edits = dir.file("edits.jsonl");
    WriteFile(edits, FromText(text));

    const ToolResult r = RunTool({"apply", edits});
    EXPECT_EQ(r.status, 1);
    for (const std::string& line : {
             edits + ":2: no JSON\n",
             edits + ":4: no \"file\" key\n",
             edits + ":5: id3v1: expected an object or null\n",
             edits + ":6: id3v1.track: expected a whole number from 0 to 255\n",
             edits + ":11: id3v2.frames[0].counter: expected a play count (a whole number, 0 or more)\n",
             missing + ": not written (error 53): no such file or directory\n",
             notes + ": not written (error 13): no MPEG audio and no ID3 tag (--force writes anyway)\n",
         })
        EXPECT_TRUE(Contains(r.err, "kestrel: " + line)) << "missing: " << line << "in:\n" << r.err;
    EXPECT_FALSE(Contains(r.err, ":3:") || Contains(r.err, ":7:")) << r.err;
    // Three files are counted: the good one once although two lines name it, the missing one and
    // the one without audio. The file named only by refused lines and by an error line is not
    // counted, and its bytes are compared below.
    EXPECT_EQ(SummaryLine(r.err), "3 files: 1 read, 1 changed, 2 failed") << r.err;
    // "Second" proves that the later of two lines for a file wins. The index relies on the title
    // being first in mutagen's listing.
    EXPECT_EQ(MutagenListing(good)["frames"][0]["texts"], json({"Second"}));
    EXPECT_TRUE(ReadFile(other) == otherBefore);
    EXPECT_TRUE(ReadFile(notes) == FromText("shopping list"));

    // --force writes into the file without audio, as set does.
    const json titleOnly = {{"file", notes}, {"id3v2", {{"frames", {{{"id", "TIT2"}, {"text", {"x"}}}}}}}};
    EXPECT_EQ(RunTool({"apply", "--force", Lines({titleOnly})}).status, 0);
    EXPECT_EQ(MutagenListing(notes)["frames"][0]["texts"], json({"x"}));

    const ToolResult help = RunTool({"help", "apply"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(Contains(help.out, "Usage: kestrel apply [OPTIONS] FILE.jsonl")) << help.out;
    // Edits that cannot be read are a failure with status 1, while a call without the argument, at
    // the end, is wrong usage with status 2.
    const ToolResult none = RunTool({"apply", dir.file("none.jsonl")});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(Contains(none.err, dir.file("none.jsonl") + ": not read (error 53)")) << none.err;
    EXPECT_EQ(RunTool({"apply"}).status, 2);
}

// A name that is no UTF-8 reaches JSON with U+FFFD in "file": its bytes
// in "path_bytes" win.
TEST_F(CliApply, PathBytesWinOverTheFileName)
{
    // The byte 0xE9 followed by a dot is no valid UTF-8, so this name cannot be put into a JSON
    // string as it is.
    const std::string file = dir.file("caf\xe9.mp3");
    WriteFile(file, SampleMp3());
    // The name under "file" has the replacement character and belongs to no file made here. The
    // title can reach the right file only through the hex digits of its real name.
    const json object = {{"file", dir.file("caf\xef\xbf\xbd.mp3")},
                         {"path_bytes", Hex(FromText(file))},
                         {"id3v1", {{"title", "Bytes"}}}};
    const ToolResult r = RunTool({"apply", Lines({object})});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(TrailerObject(ReadFile(file))["title"], "Bytes");
}

// A tag may hold two frames of one name; the library writes the first, and
// apply says that a later one stays.
TEST_F(CliApply, ALaterFrameOfANameStaysAndApplySaysSo)
{
    const std::string file = dir.file("twice.mp3");
    WriteFile(file, Concat({ID3v2Builder(3)
                                .frame("TIT2", TextBody(kLatin1, "First"))
                                .frame("TIT2", TextBody(kLatin1, "Second"))
                                .build(),
                            UntaggedMp3()}));
    const Bytes before = ReadFile(file);
    // The line comes from the library's reading, since the test needs both title frames listed;
    // the assertion below makes sure that they are.
    json object = LibraryObject(file);
    ASSERT_EQ(object["id3v2"]["frames"].size(), 2u) << object.dump();
    const ToolResult same = RunTool({"apply", Lines({object})});
    EXPECT_EQ(same.status, 0);
    EXPECT_FALSE(Contains(same.err, "only the first")) << same.err;

    // The edit is made to the second title, the one that apply does not write. The user is told on
    // standard error, yet the status is 0 and the file counts as unchanged, since nothing was
    // refused or written.
    object["id3v2"]["frames"][1]["text"] = {"Edited"};
    const ToolResult r = RunTool({"apply", Lines({object})});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(
        Contains(r.err, "kestrel: " + file +
                            ": TIT2: only the first frame of this kind is written, later ones stay as they are\n"))
        << r.err;
    EXPECT_EQ(SummaryLine(r.err), "1 file: 1 read, 0 changed, 0 failed");
    EXPECT_TRUE(ReadFile(file) == before);
}

// A written file keeps its times with --preserve-times, as with set.
TEST_F(CliApply, PreserveTimesKeepsTheTimesOfAWrittenFile)
{
    const std::string file = RichFile("song.mp3", 3);
    json object = ShowObject(file, MutagenListing(file));
    RetextFirst(object["id3v2"]["frames"], "TIT2", "", "text", {"Kept times"});
    // The time is set back after the file has been made and tagged, as those writes would renew
    // it. The summary must say that the file changed: without a write the time would stay the same
    // anyway and prove nothing.
    const struct timespec old = AnHourOld(file);
    const ToolResult r = RunTool({"apply", "--preserve-times", Lines({object})});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SummaryLine(r.err), "1 file: 1 read, 1 changed, 0 failed");
    EXPECT_TRUE(SameTime(ModificationTime(file), old));
    EXPECT_EQ(MutagenListing(file)["frames"][0]["texts"], json({"Kept times"}));
}

// Standard input is "-"; what mutagen wrote, apply leaves alone when the
// lines are unchanged, a new title aside.
TEST_F(CliApply, ReadsStandardInput)
{
    const std::string file = RichFile("song.mp3", 4);
    json object = ShowObject(file, MutagenListing(file));
    RetextFirst(object["id3v2"]["frames"], "TIT2", "", "text", {"Piped"});
    const std::string edits = Lines({object});
    // Goes through the shell, as the redirection into standard input needs one. Standard error is
    // joined to the output because the summary is printed there.
    const CommandResult r = RunCommand(ShellQuote(KESTREL_TOOL_PATH) + " apply - < " + ShellQuote(edits) + " 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(Contains(r.output, "1 file: 1 read, 1 changed, 0 failed")) << r.output;
    EXPECT_EQ(MutagenListing(file)["frames"][0]["texts"], json({"Piped"}));
}

// ---- round trips ----

// The files of the batch test: good ones of each tag version, one without
// tags, broken, empty, unreadable and no MP3 files.
std::vector<std::string> MakeLibrary(const TempDir& dir)
{
    std::filesystem::create_directories(dir.file("library"));
    std::vector<std::string> files;
    // Writes a file and notes its path in one step, so that the list returned holds every file
    // made. The path is handed back for those that need another step, such as tagging or a change
    // of mode.
    const auto put = [&](const std::string& name, const Bytes& bytes) {
        files.push_back(dir.file("library/" + name));
        WriteFile(files.back(), bytes);
        return files.back();
    };
    for (int version : {3, 4}) {
        const std::string path = put("rich" + std::to_string(version) + ".mp3", SampleMp3());
        EXPECT_EQ(RunPython(kRichTag, {path, std::to_string(version)}).status, 0);
    }
    put("lame.mp3", SampleMp3());
    put("untagged.mp3", UntaggedMp3());
    // Version 2.2 has three-letter ids, and one of the two texts is UTF-16. This brings the ids
    // that need the frame table into the batch.
    put("v22.mp3",
        Concat({ID3v2Builder(2).frame("TT2", TextBody(kLatin1, "Old")).frame("TP1", TextBody(kUtf16, "Who")).build(),
                UntaggedMp3()}));
    Bytes truncated = SampleMp3();
    // Bytes 6 to 9 are where FrameBytes reads the tag's size. With 0, 6, 0, 0 they give 6 << 14 =
    // 98304 bytes.
    truncated[6] = 0x00, truncated[7] = 0x06, truncated[8] = 0x00, truncated[9] = 0x00;
    put("truncated.mp3", truncated);
    put("empty.mp3", {});
    put("notes.mp3", FromText("shopping list"));
    ::chmod(put("unreadable.mp3", SampleMp3()).c_str(), 0);
    return files;
}

// Without any read permission: the tool, run with permission bits binding,
// cannot read it, whoever runs the tests.
bool Unreadable(const std::string& file)
{
    struct stat st {};
    // The mode is looked at instead of trying to open the file, which would succeed for root. A
    // file that stat cannot find is not called unreadable.
    return ::stat(file.c_str(), &st) == 0 && (st.st_mode & 0444) == 0;
}

struct FileState {
    Bytes bytes;
    struct timespec time;
};

std::map<std::string, FileState> StatesOf(const std::vector<std::string>& files)
{
    std::map<std::string, FileState> out;
    for (const std::string& file : files) {
        // Each time is set back before it is noted. A file that is rewritten with the very same
        // bytes then still differs from its state, by its time.
        AnHourOld(file);
        // An unreadable file is noted with empty bytes; ExpectUnchanged passes over them and
        // compares the time alone.
        out[file] = {Unreadable(file) ? Bytes() : ReadFile(file), ModificationTime(file)};
    }
    return out;
}

void ExpectUnchanged(const std::map<std::string, FileState>& states)
{
    for (const auto& [file, state] : states) {
        SCOPED_TRACE(file);
        if (!Unreadable(file)) {
            EXPECT_TRUE(ReadFile(file) == state.bytes);
        }
        EXPECT_TRUE(SameTime(ModificationTime(file), state.time));
    }
}

// Lines made from mutagen's reading of the files; one that it cannot read
// gets an error line, as show gives one for a file it cannot read.
std::string MutagenLines(const std::vector<std::string>& files, bool trailers)
{
    std::vector<std::string> readable;
    // Only files with read permission are handed to mutagen, all in one call; the others get their
    // error line in the loop below.
    std::copy_if(files.begin(), files.end(), std::back_inserter(readable),
                 [](const std::string& f) { return !Unreadable(f); });
    const json listings = MutagenListings(readable);
    std::string text;
    for (const std::string& file : files) {
        // The order of the two conditions matters: an unreadable file has no entry in the
        // listings, and looking up a missing key in a constant JSON object is undefined.
        if (!Unreadable(file) && listings[file].is_object())
            text += ShowObject(file, listings[file], trailers).dump() + "\n";
        else
            text += json{{"file", file}, {"error", {{"number", 70}, {"message", "not read"}}}}.dump() + "\n";
    }
    return text;
}

// What `show --json` printed for the files; a failure, and nothing, when an
// ID3v2 object lacks the version and frames that apply reads.
std::string ShowLines(const std::vector<std::string>& files)
{
    std::vector<std::string> args = {"show", "--json", "-q"};
    args.insert(args.end(), files.begin(), files.end());
    // The permission bits are made to bind, so that the unreadable file gives the same line for
    // every user. The status is not checked, since a batch with broken files may well end in a
    // failure.
    const ToolResult shown = RunTool(args, Privileges::PermissionBitsBind);
    for (std::size_t at = 0; at < shown.out.size();) {
        const std::size_t end = shown.out.find('\n', at);
        const json line = json::parse(shown.out.substr(at, end - at));
        if (line.contains("id3v2") && line["id3v2"].is_object() &&
            !(line["id3v2"].contains("version") && line["id3v2"]["frames"].is_array())) {
            ADD_FAILURE() << "show --json lists no frames: "
                          << line.dump(-1, ' ', false, json::error_handler_t::replace);
            return "";
        }
        at = end + 1;
    }
    return shown.out;
}

void ExpectRoundTripChangesNothing(const TempDir& dir, const std::vector<std::string>& files, const std::string& lines)
{
    // Taken before the tool runs, and with the times set back. The lines were made by the caller
    // before that, from the same untouched files.
    const std::map<std::string, FileState> states = StatesOf(files);
    const std::string edits = dir.file("roundtrip.jsonl");
    WriteFile(edits, FromText(lines));
    // Four jobs at once, so that the round trip also covers files handled side by side. Status 0
    // is expected even with broken files in the batch, as their lines only carry an error and ask
    // for nothing.
    const ToolResult r = RunTool({"apply", "-j", "4", edits}, Privileges::PermissionBitsBind);
    EXPECT_EQ(r.status, 0) << r.err;
    // The number of files read is left open, because it depends on how many of the batch could be
    // read when the lines were made.
    EXPECT_TRUE(std::regex_search(SummaryLine(r.err), std::regex(R"(read, 0 changed, 0 failed)"))) << r.err;
    ExpectUnchanged(states);
}

TEST_F(CliApply, LinesOfAnUntouchedLibraryChangeNothing)
{
    const std::vector<std::string> files = MakeLibrary(dir);
    ExpectRoundTripChangesNothing(dir, files, MutagenLines(files, true));
}

TEST_F(CliApply, ShowJsonPipedIntoApplyChangesNothing)
{
    const std::vector<std::string> files = MakeLibrary(dir);
    const std::string lines = ShowLines(files);
    ASSERT_FALSE(lines.empty()) << "no lines of show --json to apply";
    ExpectRoundTripChangesNothing(dir, files, lines);
}

std::vector<std::string> CopiedPeerFiles(const TempDir& dir)
{
    const std::filesystem::path folder = std::filesystem::path(KESTREL_SOURCE_DIR) / "../shared/peer-files";
    std::vector<std::string> files;
    // Without the folder the list is empty, and the tests that use it skip themselves rather than
    // fail.
    if (!std::filesystem::is_directory(folder))
        return files;
    std::filesystem::copy(folder, dir.file("peers"), std::filesystem::copy_options::recursive);
    // The copies are the test's own: writable, whatever the originals are.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.file("peers"))) {
        // Directories and Markdown files are left out; every other regular file is taken, whatever
        // its extension.
        if (entry.is_regular_file() && entry.path().extension() != ".md") {
            std::filesystem::permissions(entry.path(),
                                         std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::add);
            files.push_back(entry.path().string());
        }
    }
    // The order in which a directory is walked is not specified. Sorting gives the same lines, and
    // so the same failures in the same order, on each run.
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(CliApply, LinesOfThePeerFilesAsTheLibraryReadsThemChangeNothing)
{
    const std::vector<std::string> files = CopiedPeerFiles(dir);
    if (files.empty())
        GTEST_SKIP() << "no ../shared/peer-files";
    // Tags in the wild may hold text that is no UTF-8. Dumping with replacement keeps such a line
    // from throwing, and the round trip then shows that apply does not take the replaced
    // characters for an edit.
    std::string lines;
    for (const std::string& file : files)
        lines += LibraryObject(file).dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    ExpectRoundTripChangesNothing(dir, files, lines);
}

TEST_F(CliApply, ShowJsonOfThePeerFilesPipedIntoApplyChangesNothing)
{
    const std::vector<std::string> files = CopiedPeerFiles(dir);
    if (files.empty())
        GTEST_SKIP() << "no ../shared/peer-files";
    // The same files as in the test before, but with the lines from the tool itself, so a
    // difference between LibraryObject and the real output would show up here.
    const std::string lines = ShowLines(files);
    ASSERT_FALSE(lines.empty()) << "no lines of show --json to apply";
    ExpectRoundTripChangesNothing(dir, files, lines);
}

// The dry run is the run without the write: over a library, the files it
// says would change are exactly those whose bytes the run changes, and it
// fails the files the run fails, with the same lines.
void ExpectDryRunIsTheRun(const TempDir& dir, const std::vector<std::string>& files)
{
    std::string lines;
    for (const std::string& file : files) {
        // One patch for every file, whatever it holds. Removing frames that a file does not have
        // asks for nothing, while setting the title changes nearly any file that can be written.
        const json patch = {{"file", file},
                            {"id3v2",
                             {{"frames_set", {{{"id", "TIT2"}, {"text", {"Patched"}}}}},
                              {"frames_remove", {{{"id", "TPE2"}}, {{"id", "TXXX"}, {"description", "foo"}}}}}}};
        lines += patch.dump() + "\n";
    }
    const std::string path = dir.file("patch.jsonl");
    WriteFile(path, FromText(lines));
    std::map<std::string, Bytes> before;
    for (const std::string& file : files)
        before[file] = Unreadable(file) ? Bytes() : ReadFile(file);

    const ToolResult dry = RunTool({"apply", "-n", path});
    // A file is announced if its path is a whole line of the output, either the first or one after
    // a line break. Searching for the path alone would also find it inside a longer path.
    std::set<std::string> announced;
    for (const std::string& file : files)
        if (!Unreadable(file) && (dry.out.rfind(file + "\n", 0) == 0 || Contains(dry.out, "\n" + file + "\n")))
            announced.insert(file);
    for (const std::string& file : files) {
        if (!Unreadable(file)) {
            EXPECT_TRUE(ReadFile(file) == before[file]) << file << " changed by a dry run";
        }
    }

    // Runs on the very files the dry run has seen, which were just shown to be unchanged. The
    // changed ones are found by comparing bytes, not by trusting the tool's count. Files this test
    // cannot read are in neither set.
    const ToolResult run = RunTool({"apply", path});
    std::set<std::string> changed;
    for (const std::string& file : files)
        if (!Unreadable(file) && ReadFile(file) != before[file])
            changed.insert(file);
    EXPECT_EQ(announced, changed);
    EXPECT_EQ(dry.status, run.status);
    // The same failures, in the same words; the summaries differ in "would".
    const auto failures = [](const std::string& err) {
        // Keeps the lines of standard error in order and drops the summary, which is known by "
        // file: " or " files: ". Both runs must therefore report the same failures in the same
        // order.
        std::vector<std::string> out;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);)
            if (line.find(" files: ") == std::string::npos && line.find(" file: ") == std::string::npos)
                out.push_back(line);
        return out;
    };
    EXPECT_EQ(failures(dry.err), failures(run.err));
}

TEST_F(CliApply, TheDryRunOfAPatchIsTheRunOverTheLibrary)
{
    ExpectDryRunIsTheRun(dir, MakeLibrary(dir));
}

TEST_F(CliApply, TheDryRunOfAPatchIsTheRunOverThePeerFiles)
{
    const std::vector<std::string> files = CopiedPeerFiles(dir);
    if (files.empty())
        GTEST_SKIP() << "no ../shared/peer-files";
    ExpectDryRunIsTheRun(dir, files);
}

// A title edited in every peer file's line changes the title alone, as
// mutagen reads the files; a file that apply refuses stays as it was.
TEST_F(CliApply, ATitleEditOfThePeerFilesKeepsWhatMutagenReadsOfTheRest)
{
    const std::vector<std::string> files = CopiedPeerFiles(dir);
    if (files.empty())
        GTEST_SKIP() << "no ../shared/peer-files";
    std::string lines;
    std::vector<std::string> edited;
    for (const std::string& file : files) {
        json object = LibraryObject(file);
        // Error lines and files without an ID3v2 tag go into the edits as they are. They ask for
        // no change, and the loop at the end checks that their bytes stayed.
        if (object.contains("id3v2") && object["id3v2"].is_object()) {
            json& frames = object["id3v2"]["frames"];
            // The title is TIT2, or TT2 in a 2.2 tag, and the entry keeps the id it has. A title
            // that is not parsed is passed over, and a new TIT2 entry is added in its place.
            const auto title = std::find_if(frames.begin(), frames.end(), [](const json& f) {
                return (f["id"] == "TIT2" || f["id"] == "TT2") && f["parsed"] == true;
            });
            if (title != frames.end())
                (*title)["text"] = {"Edited title"};
            else
                frames.push_back({{"id", "TIT2"}, {"text", {"Edited title"}}});
            edited.push_back(file);
        }
        lines += object.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    }
    std::map<std::string, Bytes> before;
    for (const std::string& file : files)
        before[file] = ReadFile(file);
    // Mutagen's view has to be taken before the tool writes; the second one, after the run, is
    // compared with it.
    const json seen = MutagenViews(edited);
    const std::string edits = dir.file("titles.jsonl");
    WriteFile(edits, FromText(lines));
    const ToolResult r = RunTool({"apply", "-j", "4", edits});
    const json now = MutagenViews(edited);
    std::size_t refused = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const Bytes after = ReadFile(file);
        // Refusing a file is allowed here, but it must be whole: the message is given and not one
        // byte has changed. A file that was never edited must stay the same without any message.
        if (Contains(r.err, "kestrel: " + file + ": not written")) {
            ++refused;
            EXPECT_TRUE(after == before[file]) << "a refused write changed the file";
        } else if (std::find(edited.begin(), edited.end(), file) == edited.end()) {
            EXPECT_TRUE(after == before[file]);
        } else {
            ExpectSpliced(before[file], after);
            // Where mutagen could not read the file before the edit there is nothing to compare
            // with, so only the check on the bytes applies.
            if (!(seen[file].is_object() && seen[file].contains("error")))
                ExpectMutagenKept(seen[file], now[file], "Edited title");
        }
    }
    // The status has to agree with the messages: 1 if at least one file was refused, otherwise 0.
    EXPECT_EQ(r.status, refused == 0 ? 0 : 1) << r.err;
    // Which files are refused depends on the folder's content, so the counts are printed rather
    // than checked. A run that refused nearly everything would otherwise look like any other pass.
    std::cout << "[   NOTE   ] " << edited.size() << " peer files edited, " << refused << " refused\n";
}

} // namespace
} // namespace kestrel::test
