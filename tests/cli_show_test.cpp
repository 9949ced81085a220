// kestrel show lists every frame of the ID3v2 tag, in text and in JSON:
// tags that mutagen writes are shown field for field as mutagen reads them,
// frames kept as raw bytes by id and size, ID3v2.2 frames by their own ids.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/MpegBuilders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// The frame kinds that show tells apart, in one tag of either version.
const char* const kShowFixture = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
t = m.ID3()
t.add(m.TIT2(encoding=1, text=['Title Ω']))
t.add(m.TPE2(encoding=1, text=['Band A', 'Band B']))
t.add(m.TCON(encoding=0, text=['(17)']))
t.add(m.TXXX(encoding=1, desc='first', text=['one']))
t.add(m.TXXX(encoding=1, desc='second', text=['two', 'three']))
t.add(m.WXXX(encoding=0, desc='site', url='http://example.com/'))
t.add(m.WOAR(url='http://artist.example/'))
t.add(m.USLT(encoding=1, lang='ita', desc='verse', text='Line one\nLine two\r\nLine three'))
t.add(m.POPM(email='rater@example.com', rating=196, count=17))
t.add(m.POPM(email='norating@example.com', rating=0))
t.add(m.PCNT(count=4242))
t.add(m.UFID(owner='http://musicbrainz.org', data=b'1b2f3c4d-5e6f'))
t.add(m.PRIV(owner='WM/MediaClassPrimaryID', data=b'\x01\x02\x00\xff'))
t.add(m.APIC(encoding=0, mime='image/png', type=4, desc='back', data=b'\x89PNG' * 10))
t.add(m.COMM(encoding=1, lang='deu', desc='', text=['Kommentar']))
t.add(m.GEOB(encoding=0, mime='application/octet-stream', filename='f.bin', desc='object', data=b'\x00\x01'))
if v == 4:
    t.add(m.TDRC(encoding=3, text=['2020-01-02']))
    t.add(m.TMOO(encoding=3, text=['Calm']))
    t.add(m.TSOP(encoding=3, text=['Artist, The']))
    t.add(m.TIPL(encoding=1, people=[['producer', 'Ann'], ['engineer', 'Bob']]))
else:
    t.add(m.TYER(encoding=0, text=['2020']))
    t.add(m.IPLS(encoding=1, people=[['producer', 'Ann']]))
t.save(path, v2_version=v)
)";

// One frame of show --json holds what mutagen reads of that frame: the same
// id (an ID3v2.2 frame by its catalogue name, as mutagen names it), and each
// field of the kind, none missing, none more. A frame kept as raw bytes has
// id, size and parsed alone.
void ExpectJsonFrameAsMutagenReadsIt(const json& ours, const json& theirs)
{
    // Both frames go into every failure message of this call, each cut to 300 characters so that a
    // frame with long texts does not bury the mismatch.
    SCOPED_TRACE(ours.dump().substr(0, 300) + "\n  mutagen: " + theirs.dump().substr(0, 300));
    // "name" is present only where the tag's own id differs from the catalogue's, as with TT2 and
    // TIT2. Without it the id itself has to equal mutagen's.
    EXPECT_EQ(ours.value("name", ours["id"].get<std::string>()), theirs["id"]);
    // An ASSERT leaves only this helper, not the test that called it, so the caller's loop goes on
    // to the next frame.
    ASSERT_TRUE(ours["size"].is_number_integer());
    // A raw frame has no decoded fields to set beside mutagen's, so the check ends with its keys.
    // A "text" or "description" on such a frame would fail here.
    if (!ours["parsed"].get<bool>()) {
        for (const auto& [key, value] : ours.items())
            EXPECT_TRUE(key == "id" || key == "name" || key == "title" || key == "size" || key == "parsed") << key;
        return;
    }
    // Our key beside mutagen's attribute of the same field.
    static const std::pair<const char*, const char*> kSame[] = {
        {"encoding", "encoding"}, {"description", "desc"}, {"language", "lang"}, {"url", "url"},
        {"owner", "owner"},       {"email", "email"},      {"rating", "rating"}, {"mime_type", "mime"},
        {"picture_type", "type"}, {"counter", "count"},    {"text", "texts"},    {"data_size", "data"},
    };
    // The table is checked in both directions: a field must be in both listings or in neither. A
    // key that show drops fails as surely as one it invents.
    for (const auto& [key, attribute] : kSame) {
        SCOPED_TRACE(key);
        // mutagen leaves out a play count that POPM does not hold.
        const bool absentCount = std::string(key) == "counter" && ours.contains("rating") && !theirs.contains("count");
        // For a POPM without a count, mutagen has no "count" while show must still give "counter".
        // absentCount makes the right side true, so leaving the counter out fails.
        ASSERT_EQ(ours.contains(key), theirs.contains(attribute) || absentCount);
        if (!ours.contains(key))
            continue;
        const json& value = ours[key];
        // The missing count is shown as 0. There is no attribute of mutagen's to compare with, so
        // this case has to come before the general one.
        if (absentCount) {
            EXPECT_EQ(value, 0);
        } else if (std::string(key) == "data_size") {
            // The listing gives binary data as a string with two characters to a byte, while show
            // gives only the number of bytes: the fixture's 40-byte picture stands against 80
            // characters.
            EXPECT_EQ(value.get<std::size_t>() * 2, theirs["data"].get<std::string>().size());
        } else if (std::string(key) == "text" && value.is_string()) {
            // COMM and USLT: one text, the strings of a COMM joined by NUL.
            std::string joined;
            // The separator is built as std::string(1, '\0') because a "\0" literal would convert
            // to an empty string and the texts would run together.
            for (const json& s : theirs["texts"])
                joined += (joined.empty() ? "" : std::string(1, '\0')) + s.get<std::string>();
            EXPECT_EQ(value, joined);
        } else {
            // Everything else is compared as a JSON value, so numbers must be numbers, and the
            // strings of a text frame must form a list in the same order.
            EXPECT_EQ(value, theirs[attribute]);
        }
    }
}

// GoogleTest makes a new fixture object for each test, so each test works in a folder of its own
// and can reuse file names. The helpers put a file there, have mutagen tag it, and read back what
// show says of it.
class CliShow : public ::testing::Test {
protected:
    std::string Put(const std::string& name, const Bytes& bytes) const
    {
        const std::string path = dir.file(name);
        WriteFile(path, bytes);
        return path;
    }
    // Writes the untagged audio first, since the script saves its tag into the file at that path,
    // then runs the script with the path and the version as its two arguments. The version also
    // decides which frames the script adds.
    std::string MutagenTagged(int version) const
    {
        const std::string path = Put("v" + std::to_string(version) + ".mp3", UntaggedMp3());
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. ShowJson has the same limit.
        EXPECT_EQ(RunPython(kShowFixture, {path, std::to_string(version)}).status, 0);
        return path;
    }
    // Parses the whole output as one document, so it serves for a single file only: a second JSON
    // line would make json::parse throw and fail the test.
    static json ShowJson(const std::string& file)
    {
        const ToolResult r = RunTool({"show", "--json", "-q", file});
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }

    TempDir dir;
};

// The parameter is the minor version of the tag, 3 or 4. It picks the fixture's frames and the
// expectations that differ between the versions.
class CliShowVersions : public CliShow, public ::testing::WithParamInterface<int> {};

TEST_P(CliShowVersions, JsonListsEveryFrameAsMutagenReadsIt)
{
    const std::string file = MutagenTagged(GetParam());
    const json listing = MutagenListing(file);
    // Taken by value: the object that ShowJson returns is gone after this statement, and a
    // reference into it would dangle.
    const json v2 = ShowJson(file)["id3v2"];
    EXPECT_EQ(v2["version"], "ID3v2." + std::to_string(GetParam()));
    const json& frames = v2["frames"];
    // Frames are compared by position, so show has to keep the order of mutagen's listing. The
    // equal count must hold first, because the loop indexes both lists with one counter.
    ASSERT_EQ(frames.size(), listing["frames"].size()) << frames.dump();
    for (std::size_t i = 0; i < frames.size(); ++i)
        ExpectJsonFrameAsMutagenReadsIt(frames[i], listing["frames"][i]);

    // What the JSON says beyond mutagen's fields.
    const auto frame = [&](const std::string& id, const std::string& description = "") {
        // Finds the first frame with this id and description. A frame without a description counts
        // as having an empty one, so frame("TIT2") works with the default, while the GEOB needs
        // "object".
        const auto found = std::find_if(frames.begin(), frames.end(), [&](const json& f) {
            return f["id"] == id && f.value("description", "") == description;
        });
        // A frame that is not found gives null, and a field read from it is null too, so a
        // comparison with an expected value fails without ending the test.
        return found == frames.end() ? json() : *found;
    };
    EXPECT_EQ(frame("TIT2")["title"], "Title");
    // In 2.3 and 2.4 the id is the catalogue name already, so no separate "name" is given.
    EXPECT_FALSE(frame("TIT2").contains("name"));
    EXPECT_EQ(frame("TCON")["text"], json::array({"(17)"})); // JSON keeps the text as the tag holds it
    // The owner's data is readable text here and comes out as "identifier". The PRIV frame gives
    // no such key, only the size of its data.
    EXPECT_EQ(frame("UFID")["identifier"], "1b2f3c4d-5e6f");
    EXPECT_FALSE(frame("PRIV").contains("identifier"));
    EXPECT_EQ(frame("GEOB", "object")["file_name"], "f.bin");
    EXPECT_EQ(frame("GEOB", "object")["data_size"], 2);
    // The fixture repeats 4 bytes 10 times. The size counts the image data alone, without the MIME
    // type, description and other header fields of the frame.
    EXPECT_EQ(frame("APIC", "back")["data_size"], 40);
    // The same APIC appears again in this summary, numbered from 1. The whole array is compared,
    // so an extra key or a second picture fails.
    EXPECT_EQ(v2["pictures"], json::array({{{"index", 1},
                                            {"type", 4},
                                            {"type_name", "Back cover"},
                                            {"mime_type", "image/png"},
                                            {"description", "back"},
                                            {"size", 40}}}));
    // Only the COMM is counted as a comment; the USLT, which also has a language and a
    // description, must not appear here.
    EXPECT_EQ(v2["comments"],
              json::array({{{"index", 1}, {"language", "deu"}, {"description", ""}, {"text", "Kommentar"}}}));
    // These keys are present and empty when the tag lacks them, whereas the text form leaves their
    // rows out. In the 2.4 run "mood" stays empty although the tag has a TMOO frame with "Calm".
    for (const char* field : {"tempo", "mood", "situation", "preference"})
        EXPECT_EQ(v2[field], "") << field;
    if (GetParam() == 4) {
        for (const char* id : {"TDRC", "TMOO", "TSOP", "TIPL"})
            EXPECT_TRUE(frame(id).contains("title")) << id;
        // A 2.4 tag keeps the two strings apart. The 2.3 file holds them joined as "Band A/Band
        // B", so this list is expected for version 4 only.
        EXPECT_EQ(frame("TPE2")["text"], json::array({"Band A", "Band B"}));
    }
}

TEST_P(CliShowVersions, TextGivesEachFrameOnALineOfItsOwn)
{
    const std::string file = MutagenTagged(GetParam());
    const ToolResult r = RunTool({"show", "-q", file});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = OutputLines(r.out);
    // mutagen joins the strings of a 2.3 frame into one, with slashes.
    const std::string separator = GetParam() == 4 ? " / " : "/";
    // Each entry is a regular expression for a whole line; " +" takes up the padding between the
    // title and the value. Some values differ from the JSON on purpose: "(17)" is shown as "Rock
    // (17)", and a rating of 196 gains its 4 stars while a rating of 0 gets none.
    const std::vector<std::string> patterns = {
        "  ID3v2\\." + std::to_string(GetParam()),
        "    TIT2  Title +Title Ω",
        "    TPE2  Band +Band A" + separator + "Band B",
        "    TCON  Genre +Rock \\(17\\)",
        "    TXXX  User text +\"first\": one",
        "    TXXX  User text +\"second\": two" + separator + "three",
        "    WXXX  User URL +\"site\": http://example.com/",
        "    WOAR  Artist URL +http://artist.example/",
        "    POPM  Popularimeter +rater@example.com, rating 196 \\(4 stars\\), counter 17",
        "    POPM  Popularimeter +norating@example.com, rating 0, counter 0",
        "    PCNT  Play counter +counter 4242",
        "    UFID  Unique file identifier +http://musicbrainz.org, 13 bytes, \"1b2f3c4d-5e6f\"",
        "    PRIV  Private frame +WM/MediaClassPrimaryID, 4 bytes",
        "    APIC  Attached picture +image/png, Back cover, \"back\", 40 bytes",
        "    COMM  Comments +\\[deu\\] \"\": Kommentar",
        "    GEOB  Encapsulated object +application/octet-stream, \"f.bin\", \"object\", 2 bytes",
        "    Picture 1: image/png, 40 bytes, \"back\"",
        "    Comment 1: \"\": Kommentar",
        "    Length      0:02\\.[0-9][0-9]",
    };
    // Looks for each pattern anywhere among the lines, so neither the order nor additional lines
    // matter. regex_match has to cover the full line, so trailing text after a value fails.
    for (const std::string& pattern : patterns) {
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return std::regex_match(line, std::regex(pattern));
        });
        EXPECT_TRUE(found) << "no line " << pattern << " in:\n" << r.out;
    }
    // Only the 2.4 fixture has these frames. The search runs over the whole output, and the added
    // newline pins the end of the value. The pairs of TIPL are shown as one flat list.
    if (GetParam() == 4) {
        for (const char* pattern : {"    TDRC  Recording time +2020-01-02", "    TMOO  Mood +Calm",
                                    "    TSOP  Performer sort order +Artist, The",
                                    "    TIPL  Involved people list +producer / Ann / engineer / Bob"})
            EXPECT_TRUE(std::regex_search(r.out, std::regex(std::string(pattern) + "\n"))) << pattern << r.out;
    }

    // The lyrics: language, description and the first line, each further
    // line under the first.
    const auto lyrics = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& line) { return line.rfind("    USLT  ", 0) == 0; });
    // Both checks must pass before the lines are read: the first makes the iterator usable, the
    // second makes sure that the two lines after it exist.
    ASSERT_NE(lyrics, lines.end()) << r.out;
    ASSERT_LT(lyrics + 2, lines.end());
    // The column where the language starts is also the indent expected of the further lines. It is
    // measured rather than fixed, so the test does not depend on the width of the title column.
    const std::size_t column = lyrics->find("[ita]");
    ASSERT_NE(column, std::string::npos) << *lyrics;
    EXPECT_EQ(lyrics->substr(column), "[ita] \"verse\": Line one");
    // The fixture ends this line with CR LF and the first one with LF alone. Both count as one
    // line break, and no CR may remain at the end.
    EXPECT_EQ(lyrics[1], std::string(column, ' ') + "Line two");
    EXPECT_EQ(lyrics[2], std::string(column, ' ') + "Line three");
    // No row for a MusicMatch field that the tag does not have.
    for (const char* field : {"Tempo", "Mood ", "Situation", "Preference"})
        EXPECT_EQ(r.out.find(std::string("    ") + field), std::string::npos) << field;
}

// Only 3 and 4 are run; ID3v2.2 tags are put together by hand in tests of their own. The generated
// name uses an underscore because GoogleTest does not accept a dot there.
INSTANTIATE_TEST_SUITE_P(Versions, CliShowVersions, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param); });

// A frame that is not read (a kind Kestrel does not know, an encrypted one,
// an encoding byte out of range) is shown by id and size; control
// characters in texts stay escaped, in the lines of lyrics too.
TEST_F(CliShow, RawFramesGiveIdAndSizeAndTextsStayEscaped)
{
    // The first byte of the body is the encoding, and ID3v2.4 defines 0 to 3 only. The body has 1
    // + 4 + 1 + 4 = 10 bytes, the size that the text output must give.
    Bytes badEncoding = UserTextBody(kLatin1, "desc", "text");
    badEncoding[0] = 7;
    const Bytes encrypted = Concat({Bytes{0x80}, FromText("secret")}); // method byte, then data
    const std::string file =
        Put("raw.mp3", Concat({ID3v2Builder(4)
                                   .frame("XYZW", FromText("opaque bytes"))
                                   .frame("TIT2", encrypted, 0x0004)
                                   .frame("TXXX", badEncoding)
                                   .frame("TPE1", TextBody(kUtf8, "Bell\a"))
                                   .frame("USLT", CommentBody(kUtf8, "eng", "", "one\x1b[31m\ntwo\ttab"))
                                   .padding(16)
                                   .build(),
                               UntaggedMp3()}));
    const json frames = ShowJson(file)["id3v2"]["frames"];
    ASSERT_EQ(frames.size(), 5u) << frames.dump();
    // Full equality, so the unknown kind must have no "title" key. "opaque bytes" is 12 characters
    // long.
    EXPECT_EQ(frames[0], json({{"id", "XYZW"}, {"size", 12}, {"parsed", false}}));
    // An encrypted frame of a known kind still has its title. Its size is 1 method byte plus the 6
    // of "secret".
    EXPECT_EQ(frames[1], json({{"id", "TIT2"}, {"title", "Title"}, {"size", 7}, {"parsed", false}}));
    EXPECT_EQ(frames[2]["parsed"], false);
    // A frame that cannot be decoded is not shown in part, even though its description could be
    // found in the bytes.
    EXPECT_FALSE(frames[2].contains("description"));
    // JSON escapes the bell in its own way and the parser restores it, so the value is the
    // original character. The text output below writes a backslash and an "a" instead.
    EXPECT_EQ(frames[3]["text"], json::array({"Bell\a"}));

    const ToolResult r = RunTool({"show", "-q", file});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* pattern :
         {R"(    XYZW  \(unknown kind\) +<12 bytes, not read>\n)", R"(    TIT2  Title +<7 bytes, not read>\n)",
          R"(    TXXX  [^\n]+ +<10 bytes, not read>\n)", R"(    TPE1  Artist +Bell\\a\n)",
          R"(\[eng\] "": one\\033\[31m\n +two\\ttab\n)"})
        EXPECT_TRUE(std::regex_search(r.out, std::regex(pattern))) << pattern << "\nin:\n" << r.out;
    // No raw control character may reach the output. The newline is not in the list because it
    // ends the rows and separates the lines of lyrics. The cast prints the character's code in the
    // failure message.
    for (const char raw : {'\x1b', '\a', '\t'})
        EXPECT_EQ(r.out.find(raw), std::string::npos) << int(raw);
}

// An ID3v2.2 tag: frames by their three-character ids, each with the
// catalogue name that GetFrameV2 and SetFrameV2 take.
TEST_F(CliShow, ID3v22FramesKeepTheirIdsAndGiveTheirCatalogueNames)
{
    // The bodies follow the 2.2 layout: PIC has a three-character image format where APIC has a
    // MIME type, and CNT holds the count 9 in 4 bytes.
    const std::string file =
        Put("v22.mp3", Concat({ID3v2Builder(2)
                                   .frame("TT2", TextBody(kLatin1, "Old title"))
                                   .frame("TP1", TextBody(kUtf16, "Artist Ж"))
                                   .frame("TXX", UserTextBody(kLatin1, "mood", "calm"))
                                   .frame("COM", CommentBody(kLatin1, "eng", "note", "said"))
                                   .frame("PIC", Picture22Body(kLatin1, "PNG", 3, "front", Bytes(20, 0x42)))
                                   .frame("CNT", BigEndian(9, 4))
                                   .padding(16)
                                   .build(),
                               UntaggedMp3()}));
    const json v2 = ShowJson(file)["id3v2"];
    EXPECT_EQ(v2["version"], "ID3v2.2");
    const json listing = MutagenListing(file);
    ASSERT_EQ(v2["frames"].size(), listing["frames"].size()) << v2.dump();
    for (std::size_t i = 0; i < v2["frames"].size(); ++i)
        ExpectJsonFrameAsMutagenReadsIt(v2["frames"][i], listing["frames"][i]);
    // Collects id and name in tag order, so one comparison covers the mapping, the order and the
    // completeness of the list.
    std::vector<std::pair<std::string, std::string>> ids;
    for (const json& frame : v2["frames"])
        ids.emplace_back(frame["id"], frame["name"]);
    EXPECT_EQ(
        ids,
        (std::vector<std::pair<std::string, std::string>>{
            {"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TXX", "TXXX"}, {"COM", "COMM"}, {"PIC", "APIC"}, {"CNT", "PCNT"}}));
    // The format is passed on as the tag holds it, not turned into "image/png".
    EXPECT_EQ(v2["frames"][4]["mime_type"], "PNG");
    EXPECT_EQ(v2["pictures"][0]["type_name"], "Front cover");

    // iTunes writes 2.2 ids into 2.3 tags, padded with a space.
    const std::string padded = Put("padded.mp3", Concat({ID3v2Builder(3)
                                                             .frame("TT2 ", TextBody(kLatin1, "Padded"))
                                                             .frame("TSA ", TextBody(kLatin1, "Album sort"))
                                                             .build(),
                                                         UntaggedMp3()}));
    const json paddedFrames = ShowJson(padded)["id3v2"]["frames"];
    ASSERT_EQ(paddedFrames.size(), 2u) << paddedFrames.dump();
    // The id keeps its padding space, as stored, while the lookup of the name and the title must
    // work in spite of it.
    EXPECT_EQ(paddedFrames[0]["id"], "TT2 ");
    EXPECT_EQ(paddedFrames[0]["name"], "TIT2");
    EXPECT_EQ(paddedFrames[0]["text"], json::array({"Padded"}));
    EXPECT_EQ(paddedFrames[1]["name"], "TSOA");
    EXPECT_EQ(paddedFrames[1]["title"], "Album sort order");

    // Back to the 2.2 file. Its three-character ids are followed by three spaces, so the titles
    // start in the same column as after four-character ids.
    const ToolResult r = RunTool({"show", "-q", file});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* pattern :
         {R"(  ID3v2\.2\n)", R"(    TT2   Title +Old title\n)", R"(    TXX   User text +"mood": calm\n)",
          R"(    PIC   Attached picture +PNG, Front cover, "front", 20 bytes\n)",
          R"(    CNT   Play counter +counter 9\n)"})
        EXPECT_TRUE(std::regex_search(r.out, std::regex(pattern))) << pattern << "\nin:\n" << r.out;
}

// The meta frames of ID3v2.2 are kinds of the catalogue: kept as bytes,
// but shown by their titles (the short one in the text).
TEST_F(CliShow, ID3v22MetaFramesGiveTheirTitles)
{
    // The length is given explicitly because the literal has NUL bytes inside and would otherwise
    // end after "owner". It comes to 5 + 1 + 1 + 1 + 4 = 12 bytes.
    const std::string file = Put("meta.mp3", Concat({ID3v2Builder(2)
                                                         .frame("CRM", FromText(std::string("owner\0x\0data", 12)))
                                                         .frame("TT2", TextBody(kLatin1, "Song"))
                                                         .build(),
                                                     UntaggedMp3()}));
    const json frames = ShowJson(file)["id3v2"]["frames"];
    ASSERT_EQ(frames.size(), 2u) << frames.dump();
    // JSON has the full title with its version note. The text pattern below allows just two spaces
    // after "frame", so the note must be gone there.
    EXPECT_EQ(frames[0]["title"], "Encrypted meta frame (id3v2.2.x)");
    EXPECT_EQ(frames[0]["parsed"], false);
    const ToolResult r = RunTool({"show", "-q", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(    CRM   Encrypted meta frame  <12 bytes, not read>\n)")))
        << r.out;
}

// A file whose MPEG analysis once ended the process (free-format frames
// after a Xing header) is shown with the others of its folder.
TEST_F(CliShow, FreeFormatFramesAfterAXingHeaderEndNoFolder)
{
    // The names put the difficult file first, so the song can only be listed if the run got past
    // it.
    Put("a-fuzzed.mp3", FreeFormatAfterXing());
    Put("b-song.mp3", UntaggedMp3());
    const ToolResult r = RunTool({"show", "--json", "-r", dir.path()});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = OutputLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    const json fuzzed = json::parse(lines[0]);
    // The file must still yield an analysis, not just be skipped, and the next line must hold the
    // ordinary song's.
    EXPECT_EQ(fuzzed["mpeg"]["version"], "2.0") << fuzzed;
    EXPECT_EQ(json::parse(lines[1])["mpeg"]["layer"], "3") << lines[1];
}

// The length with its fraction of a second, in text and JSON alike.
TEST_F(CliShow, LengthHasItsFractionOfASecond)
{
    const std::string file = dir.file("odd.mp3");
    // The encoded file need not last exactly 3 seconds, so the expected text is worked out from
    // length_ms, not from this setting.
    MakeMp3(file, {.seconds = 3, .sampleRate = 44100, .channels = 2, .lameArgs = "-b 128"});
    const json mpeg = ShowJson(file)["mpeg"];
    ASSERT_TRUE(mpeg["length"].is_number_float()) << mpeg;
    // Half a millisecond is allowed, as "length" may carry a finer fraction than the whole
    // milliseconds.
    EXPECT_NEAR(mpeg["length"].get<double>() * 1000, mpeg["length_ms"].get<double>(), 0.5);
    // Rounding comes before splitting, so that it carries over: 3056 ms becomes 306 hundredths and
    // "0:03.06", and 59996 ms becomes 6000 and "1:00.00", never "0:60.00".
    const long long hundredths = std::llround(mpeg["length_ms"].get<double>() / 10);
    char expected[48];
    std::snprintf(expected, sizeof expected, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    EXPECT_EQ(mpeg["length_text"], expected);
    const ToolResult r = RunTool({"show", "-q", file});
    EXPECT_NE(r.out.find(std::string("    Length      ") + expected + "\n"), std::string::npos) << r.out;
}

// The peer files: one JSON line for each, and the frames of each file hold
// the frames that mutagen reads, in its order (mutagen passes over empty
// and broken frames and merges repeated ones, so its ids are a subsequence).
TEST_F(CliShow, PeerFilesGiveOneJsonLineEachWithTheFramesMutagenReads)
{
    std::string folder;
    const std::vector<std::string> files = PeerFiles(&folder);
    // Without the files the test is skipped rather than failed, and the message names the folder
    // where they were looked for.
    if (files.empty())
        GTEST_SKIP() << "no peer files at " << folder;
    std::vector<std::string> args{"show", "--json", "-q"};
    args.insert(args.end(), files.begin(), files.end());
    // The exit status is not checked: a file may be answered with an "error" entry, and that still
    // counts as its line.
    const ToolResult r = RunTool(args);
    const std::vector<std::string> lines = OutputLines(r.out);
    // Lines and files are paired by index below, so their numbers must agree first.
    ASSERT_EQ(lines.size(), files.size()) << r.err;
    const json listings = MutagenListings(files);
    int compared = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        json shown;
        ASSERT_NO_THROW(shown = json::parse(lines[i])) << lines[i].substr(0, 300);
        EXPECT_EQ(shown["file"], files[i]);
        const json& theirs = listings[files[i]];
        // Passes over files with nothing to compare. The null test must come before the version,
        // since reading a key from a constant null value throws.
        if (shown.contains("error") || !shown["id3v2"].is_object() || theirs.is_null() || theirs["version"] == 0)
            continue;
        ++compared;
        // Walks show's frames once and moves on in mutagen's list at each match. With TIT2, TXXX,
        // TXXX, TPE1 against TIT2, TXXX, TPE1, next goes 1, 2, 2, 3: the repeated TXXX is passed
        // over.
        std::size_t next = 0;
        for (const json& frame : shown["id3v2"]["frames"]) {
            const std::string id = frame.value("name", frame["id"].get<std::string>());
            if (next < theirs["frames"].size() && id == theirs["frames"][next]["id"])
                ++next;
        }
        // Reaching the end means that every frame of mutagen's was found in order. If not, next
        // stands at the first one missing, and the message names it.
        EXPECT_EQ(next, theirs["frames"].size())
            << "mutagen names " << (next < theirs["frames"].size() ? theirs["frames"][next]["id"].dump() : "")
            << " that show lacks";
    }
    // Guards against a run in which nearly every file was passed over above and the test would
    // succeed without having compared much.
    EXPECT_GT(compared, 20);
}

} // namespace
} // namespace kestrel::test
