// kestrel set with frames by description (--txxx, --url, --lyrics), by their
// ID3v2.4 ids (--frame), their removal (--delete-frame), and the conversion
// of the tag (--to-v2.3, --to-v2.4, kestrel convert), run on lame's audio
// and checked with mutagen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The frames mutagen reads, one "ID|desc|lang|owner|email" key each, with
// the texts or the URL.
std::map<std::string, json> FramesByKey(const json& listing)
{
    // The map keeps one entry per key, so of two frames with the same id, description, language,
    // owner and email only the later one is seen.
    std::map<std::string, json> frames;
    for (const json& f : listing["frames"]) {
        // A field that the frame lacks leaves its part empty but keeps the bar, so every key has
        // four bars: a title is "TIT2||||", the English lyrics are "USLT||eng||".
        const std::string key = f["id"].get<std::string>() + "|" + f.value("desc", "") + "|" + f.value("lang", "") +
                                "|" + f.value("owner", "") + "|" + f.value("email", "");
        // A link gives a plain string and a text frame the value of its "texts". A frame with
        // neither gives null, so for PRIV, UFID or POPM a comparison of two maps tells only
        // whether the frame is there, not what it holds.
        frames[key] = f.contains("url") ? json(f["url"]) : f.value("texts", json());
    }
    return frames;
}

// A mutagen tag of the version given on lame's audio.
const char* const kTagged = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
t = m.ID3()
t.add(m.TIT2(encoding=1, text=['Song']))
t.add(m.TXXX(encoding=1, desc='keep', text=['kept']))
t.add(m.TXXX(encoding=1, desc='old', text=['value']))
t.add(m.WXXX(encoding=0, desc='site', url='http://old.example/'))
t.add(m.USLT(encoding=1, lang='eng', desc='', text='old words'))
t.add(m.PRIV(owner='x.example', data=b'\x01\x02'))
t.add(m.PRIV(owner='y.example', data=b'\x03'))
t.add(m.UFID(owner='http://musicbrainz.org', data=b'abc-123'))
t.add(m.POPM(email='me@example.com', rating=196, count=3))
t.add(m.COMM(encoding=1, lang='eng', desc='note', text=['a note']))
if v == 4:
    t.add(m.TDRC(encoding=3, text=['2026-05-01']))
    t.add(m.RVA2(desc='track', channel=1, gain=-1.5, peak=0.5))
else:
    t.add(m.TYER(encoding=0, text=['2026']))
    t.add(m.TDAT(encoding=0, text=['0105']))
    t.add(m.TSIZ(encoding=0, text=['12345']))
t.save(path, v2_version=v)
)";

// The parameter is the ID3v2 version, 3 or 4, in which mutagen writes the starting tag. Each test
// gets a fixture object of its own and with it a new folder, so file names need to differ only
// within one test.
class CliSetFrames : public ::testing::TestWithParam<int> {
protected:
    // Writes the bare audio first and lets mutagen add the tag, so a second call with the same
    // name starts again from the full set of frames. The check is an EXPECT because gtest's ASSERT
    // macros return without a value and cannot stand in a function that returns a string.
    std::string Tagged(const std::string& name) const
    {
        const std::string path = dir.file(name);
        WriteFile(path, UntaggedMp3());
        EXPECT_EQ(RunPython(kTagged, {path, std::to_string(GetParam())}).status, 0);
        return path;
    }
    std::string Text(const std::string& name, const std::string& text) const
    {
        const std::string path = dir.file(name);
        WriteFile(path, FromText(text));
        return path;
    }

    TempDir dir;
};

// Each option's main path, and its empty value that removes, in both
// versions; every frame not named stays as mutagen wrote it.
TEST_P(CliSetFrames, SetsAndRemovesFramesByDescriptionAndOwnIdAsMutagenReadsThem)
{
    // The last newline belongs to the lyrics: the expected USLT texts below end with it too.
    const std::string lyrics = Text("lyrics.txt", "la la Ж\nsecond line\n");
    const std::string empty = Text("empty.txt", "");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // A value has the shape FramesByKey gives: a list such as {"bare"} for texts, a plain
        // string for a link. Null stands for a removal here, so a frame without text cannot be
        // expected through this map.
        std::map<std::string, json> set; // key -> value; null: gone
    };
    const std::vector<Case> cases = {
        {"NewUserText", {"--txxx", "REPLAYGAIN_TRACK_GAIN=-6.5 dB"}, {{"TXXX|REPLAYGAIN_TRACK_GAIN|||", {"-6.5 dB"}}}},
        {"ChangedUserText", {"--txxx", "old=new Ω"}, {{"TXXX|old|||", {"new Ω"}}}},
        {"UserTextWithoutDescription", {"--txxx", "=bare"}, {{"TXXX||||", {"bare"}}}},
        {"EmptyUserTextRemoves", {"--txxx", "old="}, {{"TXXX|old|||", nullptr}}},
        {"NewUserLink", {"--url", "home=http://new.example/a=b"}, {{"WXXX|home|||", "http://new.example/a=b"}}},
        {"EmptyUserLinkRemoves", {"--url", "site="}, {{"WXXX|site|||", nullptr}}},
        {"LyricsFromFile",
         {"--lyrics", lyrics, "--lang", "deu", "--lyrics-description", "verse"},
         {{"USLT|verse|deu||", {"la la Ж\nsecond line\n"}}}},
        {"LyricsInAnyLanguage", {"--lyrics", lyrics}, {{"USLT||eng||", {"la la Ж\nsecond line\n"}}}},
        {"EmptyLyricsRemove", {"--lyrics", empty}, {{"USLT||eng||", nullptr}}},
        {"OwnIdsOfVersion24",
         {"--frame", "TSOP=Sort, The", "--frame", "TMOO=calm"},
         {{"TSOP||||", {"Sort, The"}}, {"TMOO||||", {"calm"}}}},
        // iTunes' text frames whose ids do not begin with T.
        {"ITunesTextFrames",
         {"--frame", "GRP1=Strings", "--frame", "MVNM=Allegro"},
         {{"GRP1||||", {"Strings"}}, {"MVNM||||", {"Allegro"}}}},
        {"RemovalThenSet",
         {"--delete-frame", "TXXX", "--txxx", "keep=again"},
         {{"TXXX|keep|||", {"again"}}, {"TXXX|old|||", nullptr}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Tagged(std::string(c.name) + ".mp3");
        // The expected result is this listing with the case's own keys changed, so a frame that is
        // lost, added or altered on the side fails the comparison as well.
        const auto before = FramesByKey(MutagenListing(file));
        std::vector<std::string> args = {"set", "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const ToolResult r = RunTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const json listing = MutagenListing(file);
        // The TSOP and TMOO frames of 2.4 are set in the 2.3 run too, and that must not lift the
        // tag to another version.
        EXPECT_EQ(listing["version"], GetParam());
        auto expected = before;
        for (const auto& [key, value] : c.set) {
            if (value.is_null())
                expected.erase(key);
            else
                expected[key] = value;
        }
        EXPECT_EQ(FramesByKey(listing), expected);
    }
}

TEST_P(CliSetFrames, TakesLyricsFromStandardInput)
{
    const std::string file = Tagged("stdin.mp3");
    // The literal is in two pieces because a \x escape takes every hex digit that follows: joined,
    // the "f" of "from" would become part of \xBF.
    const std::string lyrics = Text("lyrics.txt", "\xEF\xBB\xBF"
                                                  "from a pipe\n"); // the byte order mark goes
    const ToolResult r = RunToolWithInput({"set", "--lyrics", "-", "--lang", "fra", file}, lyrics);
    ASSERT_EQ(r.status, 0) << r.err;
    // A mark that stayed would be the first character of the text and make this differ. The
    // language is one the starting tag does not use, so the frame can only come from this run.
    EXPECT_EQ(FramesByKey(MutagenListing(file))["USLT||fra||"], json({"from a pipe\n"}));
}

// Bad arguments stop the run before any file is touched: exit status 2
// and a line that names the option.
TEST_P(CliSetFrames, BadArgumentsWriteNothing)
{
    const std::string file = Tagged("song.mp3");
    const Bytes before = ReadFile(file);
    const std::string latin1 = dir.file("latin1.txt");
    // 0xE9 opens a sequence of three bytes in UTF-8, and the newline after it cannot continue one,
    // so the text is invalid whatever the decoder.
    WriteFile(latin1, Bytes{'c', 'a', 'f', 0xE9, '\n'}); // ISO-8859-1, no UTF-8
    // Opening a pipe to read normally waits for a writer, and none ever comes here. The tool has
    // to look at the kind of file first, or the run would hang instead of failing.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each message is only a fragment that stderr must contain. The letter ж (U+0436) lies above
    // U+00FF, so a link frame, which is ISO-8859-1, cannot hold it. The row with "english" also
    // names the invalid lyrics file, yet the message must name --lang.
    const Case cases[] = {
        {{"set", "--txxx", "no equals sign"}, "--txxx"},
        {{"set", "--url", "link=http://ж.example/"}, "ISO-8859-1"},
        {{"set", "--frame", "WOAR=http://ж.example/"}, "ISO-8859-1"},
        {{"set", "--lyrics", dir.file("missing.txt")}, "--lyrics"},
        {{"set", "--lyrics", dir.file("fifo")}, "not a regular file"},
        {{"set", "--lyrics", latin1}, "not UTF-8"},
        {{"set", "--lyrics-description", "v"}, "--lyrics"},
        {{"set", "--lang", "english", "--lyrics", latin1}, "--lang"},
        {{"set", "--delete-frame", "T!T2"}, "frame id"},
        {{"set", "--delete-frame", "TOOLONG"}, "frame id"},
        {{"set", "--delete-frame", "TXXX:"}, "nothing after ':'"},
        {{"set", "--frame", "ZZZZ=1"}, "unknown frame name"},
        {{"set", "--frame", "TT2=1"}, "unknown frame name"},
        // Role and name pairs: one value would lose the pairing.
        {{"set", "--frame", "TIPL=producer"}, "cannot be set with --frame"},
        {{"set", "--frame", "IPLS=producer"}, "cannot be set with --frame"},
        {{"set", "--v1", "--txxx", "a=b"}, "only in ID3v2"},
        {{"set", "--v1", "--to-v2.4"}, "only in ID3v2"},
        {{"set", "--to-v2.3", "--to-v2.4"}, "excludes"},
        {{"convert", "--to", "2.5"}, "2.5"},
        {{"convert"}, "--to"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The song goes last in every row, also in those that lack an option, so the status 2
        // cannot come from a missing file argument.
        args.push_back(file);
        SCOPED_TRACE(::testing::PrintToString(args));
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
        EXPECT_EQ(ReadFile(file), before);
    }
}

// Every id with or without its key, as the tag of the file holds it; a
// removal of what is not there changes nothing, not even the file's time.
TEST_P(CliSetFrames, DeleteFrameRemovesByIdDescriptionOwnerAndEmail)
{
    // ID3v2.4 replaced the year frame TYER with the recording time TDRC, and kTagged writes the
    // one that fits the version.
    const std::string year = GetParam() == 4 ? "TDRC" : "TYER";
    struct Case {
        std::vector<std::string> ids;
        // An empty list marks a case where nothing matches: the run still succeeds, but counts no
        // change and leaves the same bytes.
        std::vector<std::string> gone; // keys of FramesByKey
    };
    const Case cases[] = {
        {{"TXXX"}, {"TXXX|keep|||", "TXXX|old|||"}},
        {{"txxx:old"}, {"TXXX|old|||"}},
        {{"WXXX:site", "USLT"}, {"WXXX|site|||", "USLT||eng||"}},
        {{"PRIV:y.example"}, {"PRIV|||y.example|"}},
        {{"PRIV"}, {"PRIV|||x.example|", "PRIV|||y.example|"}},
        {{"UFID:http://musicbrainz.org"}, {"UFID|||http://musicbrainz.org|"}},
        {{"POPM:me@example.com"}, {"POPM||||me@example.com"}},
        {{"COMM:note"}, {"COMM|note|eng||"}},
        {{year}, {year + "||||"}},
        {{"TXXX:absent", "PRIV:z.example", "TPE1", "COMM:other"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ids));
        // The same name serves every case, since Tagged writes the file anew and no removal
        // carries over to the next.
        const std::string file = Tagged("delete.mp3");
        const Bytes bytes = ReadFile(file);
        const auto before = FramesByKey(MutagenListing(file));
        std::vector<std::string> args = {"set"};
        for (const std::string& id : c.ids) {
            args.push_back("--delete-frame");
            args.push_back(id);
        }
        args.push_back(file);
        const ToolResult r = RunTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Contains(r.err, c.gone.empty() ? "0 changed" : "1 changed")) << r.err;
        auto expected = before;
        // The erase must find exactly one entry, so a mistyped key fails here by name.
        for (const std::string& key : c.gone)
            EXPECT_EQ(expected.erase(key), 1u) << key;
        EXPECT_EQ(FramesByKey(MutagenListing(file)), expected);
        if (c.gone.empty()) {
            EXPECT_EQ(ReadFile(file), bytes);
        }
    }
}

// A frame that mutagen cannot read (kept raw by both) goes by its id, and
// the frames around it stay byte for byte.
TEST(CliSetFramesRaw, DeleteFrameRemovesARawFrameAndKeepsTheOthersByteForByte)
{
    TempDir dir;
    ID3v2Builder tag(3);
    // The raw frame stands between two known ones, so its removal has to close a gap in the middle
    // of the tag. The two texts differ in encoding, which would show if they were decoded and
    // written again.
    tag.frame("TIT2", TextBody(kLatin1, "Song")).frame("XYZW", Bytes{1, 2, 3}).frame("TPE1", TextBody(kUtf16, "Ж"));
    const std::string file = dir.file("raw.mp3");
    WriteFile(file, Concat({tag.build(), UntaggedMp3()}));
    const ToolResult r = RunTool({"set", "--delete-frame", "XYZW", file});
    ASSERT_EQ(r.status, 0) << r.err;
    const Bytes after = ReadFile(file);
    const Bytes kept = Concat({tag.frames()[0], tag.frames()[2]});
    // The 10 bytes are the ID3v2 tag header. The check stops the test before the next line could
    // build iterators beyond the end of the file.
    ASSERT_GT(after.size(), 10 + kept.size());
    EXPECT_EQ(Hex(Bytes(after.begin() + 10, after.begin() + 10 + static_cast<std::ptrdiff_t>(kept.size()))), Hex(kept));
    EXPECT_EQ(MutagenListing(file)["unknown"], json::array());
}

// 2.3 -> 2.4 -> 2.3 through both spellings: each line names what the
// version dropped, mutagen reads the version and the date as each holds it,
// and a file in the version asked stays as it is.
TEST(CliConvert, ConvertsBothWaysAndNamesWhatEachVersionDrops)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    WriteFile(file, UntaggedMp3());
    ASSERT_EQ(RunPython(kTagged, {file, "3"}).status, 0);
    // A file without a tag has nothing to convert: it counts as read but not as changed, gets no
    // line on stdout and no tag.
    const std::string untagged = dir.file("untagged.mp3");
    WriteFile(untagged, UntaggedMp3());

    ToolResult r = RunTool({"convert", "--to", "2.4", file, untagged});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, file + ": converted to ID3v2.4, dropped TSIZ\n");
    EXPECT_TRUE(Contains(r.err, "2 files: 2 read, 1 changed, 0 failed")) << r.err;
    EXPECT_EQ(ReadFile(untagged), UntaggedMp3());
    json listing = MutagenListing(file);
    auto frames = FramesByKey(listing);
    EXPECT_EQ(listing["version"], 4);
    // The 2.3 tag held TYER "2026" and TDAT "0105", which is day then month, so the two join to
    // 2026-05-01.
    EXPECT_EQ(frames["TDRC||||"], json({"2026-05-01"}));
    EXPECT_EQ(frames.count("TSIZ||||"), 0u);
    EXPECT_EQ(frames["PRIV|||x.example|"], nullptr); // kept, no text
    EXPECT_EQ(frames.count("PRIV|||x.example|"), 1u);

    // The first conversion left nothing that 2.3 lacks, so mutagen adds an RVA2 frame, which
    // exists only in 2.4, to give the way back something to drop.
    ASSERT_EQ(RunPython("import sys, mutagen.id3 as m\nt = m.ID3(sys.argv[1])\n"
                        "t.add(m.RVA2(desc='track', channel=1, gain=-1.5, peak=0.5))\nt.save(v2_version=4)\n",
                        {file})
                  .status,
              0);
    // A conversion and a field are asked for in one run, and both must reach the file. The line
    // about the dropped frame is printed even under -q.
    r = RunTool({"set", "-q", "--to-v2.3", "-t", "Converted", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, file + ": converted to ID3v2.3, dropped RVA2\n");
    listing = MutagenListing(file);
    frames = FramesByKey(listing);
    EXPECT_EQ(listing["version"], 3);
    EXPECT_EQ(frames["TIT2||||"], json({"Converted"}));
    // The way back splits 2026-05-01 into the year and "0105" again, so the date survives the
    // round trip.
    EXPECT_EQ(frames["TYER||||"], json({"2026"}));
    EXPECT_EQ(frames["TDAT||||"], json({"0105"}));
    EXPECT_EQ(frames.count("RVA2|track|||"), 0u);
    EXPECT_EQ(frames["TXXX|keep|||"], json({"kept"}));

    const Bytes converted = ReadFile(file);
    r = RunTool({"convert", "--to", "2.3", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, "0 changed")) << r.err;
    EXPECT_EQ(ReadFile(file), converted);
}

// Dry runs write nothing, leave nothing in the temporary folder, and tell
// the changes frame by frame, old -> new, as the converted tag holds them
// (the recording time as year and date, the frames it drops), and the
// version's with what it drops.
TEST(CliSetFramesDryRun, TellsEachFrameAndTheConversionAndWritesNothing)
{
    TempDir dir;
    const std::string file = dir.file("song.mp3");
    WriteFile(file, UntaggedMp3());
    ASSERT_EQ(RunPython(kTagged, {file, "4"}).status, 0);
    const Bytes before = ReadFile(file);
    const std::string lyrics = dir.file("lyrics.txt");
    WriteFile(lyrics, FromText("new words"));

    // It lives to the end of the test, so the checks of temp.empty() cover the dry runs made since
    // this line.
    const ScopedTempFolder temp;
    // One run mixes removals, a changed link, new frames and the conversion. The lyrics are set
    // for "deu", so the "eng" ones stay and do not appear in the output. The PRIV frame counts 12
    // bytes: 9 for "x.example", 1 for the zero that ends it and 2 of data.
    ToolResult r = RunTool({"set", "-n", "--txxx", "old=", "--txxx", "new=1", "--url", "site=http://new.example/",
                            "--lyrics", lyrics, "--lang", "deu", "--delete-frame", "PRIV:x.example", "--frame",
                            "TSOP=Sort", "--to-v2.3", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // A frame shown by its size carries a digest of its bytes, left out here.
    EXPECT_EQ(std::regex_replace(r.out, std::regex(" \\([0-9a-f]{16}\\)>"), ">"),
              file + "\n"
                     "  TDRC: \"2026-05-01\" -> (none)\n"
                     "  PRIV \"x.example\": <12 bytes> -> (none)\n"
                     "  RVA2 \"track\": <12 bytes> -> (none)\n"
                     "  TXXX \"old\": \"value\" -> (none)\n"
                     "  WXXX \"site\": \"http://old.example/\" -> \"http://new.example/\"\n"
                     "  TDAT: (none) -> \"0105\"\n"
                     "  TYER: (none) -> \"2026\"\n"
                     "  TSOP: (none) -> \"Sort\"\n"
                     "  TXXX \"new\": (none) -> \"1\"\n"
                     "  USLT deu \"\": (none) -> \"new words\"\n"
                     "  ID3v2 version: ID3v2.4 -> ID3v2.3 (drops RVA2)\n");
    EXPECT_TRUE(Contains(r.err, "1 would change")) << r.err;
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(temp.empty());

    // A conversion alone prints just the version line: the split of TDRC into TYER and TDAT is not
    // listed, as it was above with other edits.
    r = RunTool({"convert", "-n", "--to", "2.3", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, file + "\n  ID3v2 version: ID3v2.4 -> ID3v2.3 (drops RVA2)\n");
    r = RunTool({"set", "-n", "--delete-frame", "TDRC", "--delete-frame", "USLT", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "  TDRC: \"2026-05-01\" -> (none)\n")) << r.out;
    EXPECT_TRUE(Contains(r.out, "  USLT eng \"\": \"old words\" -> (none)\n")) << r.out;
    // The year of a 2.4 tag is its recording time, one field.
    for (const auto& [year, line] : {std::pair{"2027", "  TDRC: \"2026-05-01\" -> \"2027\"\n"},
                                     std::pair{"", "  TDRC: \"2026-05-01\" -> (none)\n"}}) {
        // The new year replaces the whole recording time, so "2026-05-01" becomes "2027" without
        // month or day, and an empty year removes the frame.
        r = RunTool({"set", "-n", "-y", year, file});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, file + "\n" + line) << year;
    }
    // The frame is absent and the tag is already 2.4, so neither option is a change, and not even
    // the file's name is printed.
    r = RunTool({"set", "-n", "--delete-frame", "TXXX:absent", "--to-v2.4", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // The bytes read before the first dry run still hold after all of them.
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(temp.empty());
}

// The TEST_P tests of this suite run only through this line, once per version. The suffix is
// "ID3v2_3" and not "ID3v2.3" because gtest allows only letters, digits and underscores in it.
INSTANTIATE_TEST_SUITE_P(Versions, CliSetFrames, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param); });

} // namespace
} // namespace kestrel::test
