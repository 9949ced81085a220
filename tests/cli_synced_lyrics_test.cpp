// The tool's synchronised lyrics: set --synced-lyrics from LRC files (dry
// run, refusals that write nothing), show and show --json, and lyrics
// export, checked against what mutagen writes and reads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// mutagen's SYLT frames of a file: [desc, lang, format, type, [[time, text], ...]].
json MutagenSyncedLyrics(const std::string& file)
{
    // Mutagen holds each SYLT line as a (text, time) pair, so the script swaps the two to put the
    // time first. The frames are sorted by description and language, so the expected JSON does not
    // depend on their order in the tag.
    const CommandResult r = RunPython(R"(
import sys, json, mutagen.id3 as m
print(json.dumps(sorted([f.desc, f.lang, int(f.format), int(f.type), [[t, s] for s, t in f.text]]
                        for f in m.ID3(sys.argv[1]).getall('SYLT'))))
)",
                                      {file});
    EXPECT_EQ(r.status, 0);
    return json::parse(r.output);
}

// The text opens with a UTF-8 byte order mark, which must not spoil the first tag. A negative
// offset moves lines later: [00:01.00] is 1000 ms, and 1000 + 250 gives 1250. A line with two
// stamps counts twice, so two text lines become three entries.
const char* const kLRC = "\xEF\xBB\xBF[ar:Someone]\n[ti:Song]\n[offset:-250]\n[00:01.00]Erste Zeile Ж\n"
                         "[00:05.50][00:02.25]Zweimal\n";

TEST(CliSyncedLyrics, SetFromLRCWithItsDryRunAndMutagenReadsIt)
{
    const TempDir dir;
    const std::string file = PutFile(dir, "song.mp3", SampleMp3());
    const std::string lrc = PutFile(dir, "song.lrc", FromText(kLRC));
    const ToolResult dry =
        RunTool({"set", "-n", "-q", "--synced-lyrics", lrc, "--lang", "deu", "--desc", "Text", file});
    EXPECT_EQ(dry.status, 0) << dry.err;
    // The entries come out in time order, not file order: 5.50 stands before 2.25 in the LRC file,
    // yet [00:02.50] is listed ahead of [00:05.75].
    EXPECT_EQ(dry.out, file + "\n  SYLT deu \"Text\": (none) -> 3 lines, [00:01.25] \"Erste Zeile Ж\", [00:02.50] "
                              "\"Zweimal\", [00:05.75] \"Zweimal\"\n");
    EXPECT_TRUE(ReadFile(file) == SampleMp3());

    ASSERT_EQ(RunTool({"set", "-q", "--synced-lyrics", lrc, "--lang", "deu", "--desc", "Text", file}).status, 0);
    // In the SYLT frame a time format of 2 means milliseconds and a content type of 1 means
    // lyrics; both are expected without an option that asks for them.
    EXPECT_EQ(
        MutagenSyncedLyrics(file),
        json::parse(R"([["Text", "deu", 2, 1, [[1250, "Erste Zeile Ж"], [2500, "Zweimal"], [5750, "Zweimal"]]]])"));

    // A second run of other lines shows the old and the new; the same
    // lines again change nothing.
    const std::string other = PutFile(dir, "other.lrc", FromText("[00:00.10]Neu\n"));
    const ToolResult change =
        RunTool({"set", "-n", "-q", "--synced-lyrics", other, "--lang", "deu", "--desc", "Text", file});
    EXPECT_EQ(change.out, file + "\n  SYLT deu \"Text\": 3 lines, [00:01.25] \"Erste Zeile Ж\", [00:02.50] "
                                 "\"Zweimal\", [00:05.75] \"Zweimal\" -> 1 line, [00:00.10] \"Neu\"\n");
    // These bytes are kept for the last check of the test, which shows that removing the frame did
    // alter the file.
    const Bytes written = ReadFile(file);
    // This run goes without -q because the check reads the count of changes from the summary on
    // standard error.
    const ToolResult same = RunTool({"set", "-n", "--synced-lyrics", lrc, "--lang", "deu", "--desc", "Text", file});
    EXPECT_EQ(same.out, "");
    EXPECT_NE(same.err.find("0 would change"), std::string::npos) << same.err;

    // Shown with the first lines and their times.
    const ToolResult show = RunTool({"show", file});
    EXPECT_NE(show.out.find("[deu] \"Text\": 3 timed texts\n"), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("[00:01.25] \"Erste Zeile Ж\"\n"), std::string::npos) << show.out;

    // A file without timed lines removes them.
    const std::string empty = PutFile(dir, "empty.lrc", FromText("[ar:Nobody]\n"));
    // No --lang is given here, yet the frame written as deu is expected to go.
    ASSERT_EQ(RunTool({"set", "-q", "--synced-lyrics", empty, "--desc", "Text", file}).status, 0);
    EXPECT_EQ(MutagenSyncedLyrics(file), json::array());
    EXPECT_NE(ReadFile(file), written);
}

TEST(CliSyncedLyrics, RefusesLRCFilesItCannotReadAndWritesNothing)
{
    const TempDir dir;
    const std::string file = PutFile(dir, "song.mp3", SampleMp3());
    struct Case {
        const char* name;
        // A std::string and not a char pointer, because one case holds a zero byte in the middle
        // and a pointer would end the text there.
        std::string text;
        const char* error; // in the message
    };
    // The length 14 counts ten characters of time stamp, then a, the zero byte, b and the newline.
    // In the last case 71582 minutes and 48 seconds are 4294968 s, or 4294968000 ms, which is 704
    // more than 2^32 - 4294967296 - so the time does not fit into 32 bits.
    const Case cases[] = {
        {"Latin-1", "[00:01.00]caf\xe9\n", "not UTF-8"},
        {"bad time stamp", "[00:01.00]ok\n[00:0x.00]bad\n", "line 2"},
        {"zero byte", std::string("[00:01.00]a\0b\n", 14), "zero byte"},
        {"past 2^32 ms", "[71582:48.00]late\n", "49 days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string lrc = PutFile(dir, "bad.lrc", FromText(c.text));
        // The first pass is a dry run and the second a real one that is merely quiet. Both must
        // refuse with 2, so a dry run does not promise a change that the real run would reject.
        for (const char* dry : {"-n", "-q"}) {
            const ToolResult r = RunTool({"set", dry, "--synced-lyrics", lrc, file});
            EXPECT_EQ(r.status, 2);
            EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        }
        EXPECT_TRUE(ReadFile(file) == SampleMp3());
    }
    EXPECT_EQ(RunTool({"set", "--desc", "d", file}).status, 2); // --desc needs --synced-lyrics
    const std::string lrc = PutFile(dir, "good.lrc", FromText("[00:01.00]x\n"));
    // ID3v1 has fixed fields with no room for timed lines, so asking for the trailer alone is a
    // usage error.
    EXPECT_EQ(RunTool({"set", "--v1", "--synced-lyrics", lrc, file}).status, 2);
    EXPECT_TRUE(ReadFile(file) == SampleMp3());
}

// What mutagen writes, the tool shows in JSON (lines with times, RVA2's
// channels, GEOB's size and digest) and exports as LRC.
TEST(CliSyncedLyrics, ShowJsonAndExportOfWhatMutagenWrites)
{
    const TempDir dir;
    const std::string file = PutFile(dir, "song.mp3", UntaggedMp3());
    ASSERT_EQ(RunPython(R"(
import sys, mutagen.id3 as m
t = m.ID3()
t.add(m.SYLT(encoding=3, lang='eng', format=2, type=1, desc='', text=[('One', 1000), ('Two Ω', 62340)]))
t.add(m.SYLT(encoding=0, lang='fra', format=1, type=5, desc='frames', text=[('Am', 10)]))
t.add(m.USLT(encoding=0, lang='eng', desc='', text='Plain words'))
t.add(m.RVA2(desc='track', channel=1, gain=-2.5, peak=0.5))
t.add(m.GEOB(encoding=0, mime='application/octet-stream', filename='f.bin', desc='obj', data=b'abc'))
t.save(sys.argv[1], v2_version=4)
)",
                        {file})
                  .status,
              0);
    const ToolResult show = RunTool({"show", "--json", file});
    ASSERT_EQ(show.status, 0) << show.err;
    const json frames = json::parse(show.out)["id3v2"]["frames"];
    // The key is the frame id, a colon and the description, so the two SYLT frames stay apart as
    // "SYLT:" and "SYLT:frames". RVA2 is looked up as "RVA2:" since its name comes under
    // "identification".
    std::map<std::string, json> byId;
    for (const json& f : frames)
        byId.emplace(f["id"].get<std::string>() + ":" + f.value("description", std::string()), f);
    EXPECT_EQ(byId["SYLT:"]["synced_texts"],
              json::parse(R"([{"time": 1000, "text": "One"}, {"time": 62340, "text": "Two Ω"}])"));
    EXPECT_EQ(byId["SYLT:"]["time_format"], 2);
    EXPECT_EQ(byId["SYLT:frames"]["time_format"], 1);
    EXPECT_EQ(byId["RVA2:"]["identification"], "track");
    // The frame stores the adjustment in steps of 1/512 dB. -2.5 is exactly -1280 steps, so it can
    // be compared without a tolerance; the peak on the next line gets one.
    EXPECT_EQ(byId["RVA2:"]["channels"][0]["adjustment_db"], -2.5);
    EXPECT_NEAR(byId["RVA2:"]["channels"][0]["peak"].get<double>(), 0.5, 1e-4);
    EXPECT_EQ(byId["GEOB:obj"]["data_size"], 3);
    EXPECT_EQ(byId["GEOB:obj"]["data_sha256"], "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    const ToolResult lrc = RunTool({"lyrics", "export", "-q", "--lrc", file});
    EXPECT_EQ(lrc.status, 0) << lrc.err;
    // 62340 ms is 62.34 s, written as one minute and 2.34 seconds: [01:02.34].
    EXPECT_EQ(lrc.out, "[00:01.00]One\n[01:02.34]Two Ω\n");
    const ToolResult plain = RunTool({"lyrics", "export", "-q", file});
    EXPECT_EQ(plain.out, "Plain words\n");
    // Frames timed in MPEG frames have no LRC form; a missing language is said.
    EXPECT_EQ(RunTool({"lyrics", "export", "--lrc", "--desc", "frames", file}).status, 1);
    const ToolResult none = RunTool({"lyrics", "export", "--lrc", "--lang", "deu", file});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("no synchronised lyrics in deu"), std::string::npos) << none.err;

    // Into a file; one that is there only with --force.
    const std::string out = dir.file("out.lrc");
    ASSERT_EQ(RunTool({"lyrics", "export", "-q", "--lrc", "-o", out, file}).status, 0);
    EXPECT_EQ(ReadFile(out), FromText("[00:01.00]One\n[01:02.34]Two Ω\n"));
    // Without --force the existing file makes the run fail with 1 and keeps its old text. The
    // --force run below replaces it with the plain lyrics, as --lrc is not given.
    EXPECT_EQ(RunTool({"lyrics", "export", "-q", "-o", out, file}).status, 1);
    EXPECT_EQ(ReadFile(out), FromText("[00:01.00]One\n[01:02.34]Two Ω\n"));
    ASSERT_EQ(RunTool({"lyrics", "export", "-q", "--force", "-o", out, file}).status, 0);
    EXPECT_EQ(ReadFile(out), FromText("Plain words\n"));
    // One output file cannot take the lyrics of two songs, so this is a usage error (2) and not a
    // failed file (1).
    EXPECT_EQ(RunTool({"lyrics", "export", "-o", out, file, file}).status, 2);
}

} // namespace
} // namespace kestrel::test
