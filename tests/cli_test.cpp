// The kestrel tool, run as a user runs it, on real MP3 files made by lame;
// what it writes is checked with mutagen.
#include <kestrel/Automation.h>

#include <gtest/gtest.h>

#include <kestrel/Automation.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "support/CliBuilders.h"
#include "support/FileTimes.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/KilledWrites.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::vector<std::string> Lines(const std::string& text)
{
    return OutputLines(text);
}

// Gives two lower-case digits for a byte, the high half first, so 0xE9 becomes "e9". The result is
// compared as text with the picture data from mutagen and with the tool's path_bytes, so the
// letter case matters.
std::string Hex(const Bytes& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Bytes of the ID3v2 tag at the start, from its header (no footer in lame's tags).
std::size_t ID3v2Size(const Bytes& file)
{
    // A file shorter than the ten-byte header, or one that does not begin with "ID3", has a tag of
    // size 0. Callers can then use the result as the offset of the audio in either case.
    if (file.size() < 10 || file[0] != 'I' || file[1] != 'D' || file[2] != '3')
        return 0;
    // The four size bytes carry seven bits each and do not count the header. Bytes 0, 0, 2 and 1
    // give 2 * 128 + 1 = 257, and with the ten bytes of the header the tag takes 267. The top bits
    // are not masked, so the bytes must be a valid size.
    return 10 + ((std::size_t(file[6]) << 21) | (std::size_t(file[7]) << 14) | (std::size_t(file[8]) << 7) |
                 std::size_t(file[9]));
}

// Looks for an exact pair. A braced list of two strings becomes a JSON array and not an object,
// which is the form the comments have in mutagen's reading. The language of a comment takes no
// part in the comparison.
bool HasComment(const json& comments, const std::string& description, const std::string& text)
{
    return std::find(comments.begin(), comments.end(), json({description, text})) != comments.end();
}

// Each frame of a section ("v1", "v2") of mutagen's reading with its text;
// a nullptr text: the frame is not there.
struct FieldExpectation {
    const char* section;
    const char* frame;
    const char* text;
};
// A frame that is missing reads as an empty string in the first branch, so an expectation of ""
// would also pass for an absent frame; absence has to be asked for with nullptr. That check holds
// too when the whole section is null, since a null contains no key.
void ExpectFields(const json& tags, std::initializer_list<FieldExpectation> fields)
{
    for (const auto& [section, frame, text] : fields) {
        if (text) {
            EXPECT_EQ(tags[section].value(frame, ""), text) << section << ": " << tags[section];
        } else {
            EXPECT_FALSE(tags[section].contains(frame)) << section << ": " << tags[section];
        }
    }
}

// The counts start at -1, so when no summary line is found a comparison with a real count fails,
// even with 0.
struct Summary {
    int files = -1, read = -1, changed = -1, failed = -1;
};

// Reads the first summary in the text, in singular or plural ("1 file", "2 files"). The summary of
// a dry run says "would change" instead of "changed" and does not match, so for a dry run the
// counts stay at -1 and the tests compare its text directly.
Summary SummaryOf(const std::string& err)
{
    static const std::regex line(R"((\d+) files?: (\d+) read, (\d+) changed, (\d+) failed)");
    std::smatch m;
    Summary s;
    if (std::regex_search(err, m, line))
        s = {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
    return s;
}

// GoogleTest makes a new fixture object for each test, so the tests do not see one another's
// files, and names such as song.mp3 can be used again.
class Cli : public ::testing::Test {
protected:
    // Writes the bytes under the test's folder and returns the full path. Tests with tables call
    // it in their loops with the same name, which puts the original bytes back before the next
    // case. Folders inside the name are created by the tests beforehand.
    std::string Put(const std::string& name, const Bytes& bytes = SampleMp3()) const
    {
        const std::string path = dir.file(name);
        WriteFile(path, bytes);
        return path;
    }
    // Reads one file with mutagen and takes its entry out of the result, which is keyed by path.
    // The entry has the sections "v1", "v2", "comments", "pictures" and "audio". To check several
    // files, one call of MutagenTags with the whole list saves a run per file.
    static json Tags(const std::string& file) { return MutagenTags({file})[file]; }

    TempDir dir;
};

// ---- show ----

TEST_F(Cli, ShowPrintsTrailerFramesCommentsAndAudio)
{
    const std::string file = Put("song.mp3");
    const ToolResult r = RunTool({"show", file});
    ASSERT_EQ(r.status, 0) << r.err;
    // These parts are looked for one by one, so their order is not checked. The length is given as
    // far as "0:02." and leaves the fraction open, while the size comes from the sample itself.
    const std::vector<std::string> expected = {
        file + "\n  ID3v1\n",
        "    Title       Sample Song\n",
        "    Artist      Kestrel\n",
        "    Album       Demo Album\n",
        "    Year        2026\n",
        "    Comment     lame comment\n",
        "    Track       7\n",
        "    Genre       8 (Jazz)\n",
        "  ID3v2.3\n",
        "    Comment 1: \"\": lame comment\n",
        "  MPEG\n    Version     1.0, layer 3\n",
        "    Bit rate    128 kbit/s\n",
        "    Sampling    44100 Hz\n",
        "    Channels    Joint Stereo\n",
        "    Length      0:02.",
        "    Size        " + std::to_string(SampleMp3().size()) + " bytes\n",
    };
    for (const std::string& part : expected)
        EXPECT_TRUE(Contains(r.out, part)) << "missing: " << part << "\nin:\n" << r.out;
    // The names of the frames are padded to a column. The pattern takes one or more spaces there,
    // so another column width does not break the test.
    for (const char* frame :
         {R"(    TIT2  Title +Sample Song\n)", R"(    TPE1  Artist +Kestrel\n)", R"(    TALB  Album +Demo Album\n)",
          R"(    TYER  Year +2026\n)", R"(    TRCK  Track +7\n)"})
        EXPECT_TRUE(std::regex_search(r.out, std::regex(frame))) << frame << "\nin:\n" << r.out;
    EXPECT_FALSE(Contains(r.out, "Tempo")) << r.out; // no row for a MusicMatch field the tag lacks
    EXPECT_EQ(SummaryOf(r.err).read, 1) << r.err;
}

// Older taggers store the genre as its number, with or without a refinement:
// show names it, JSON keeps the text.
TEST_F(Cli, ShowNamesAGenreGivenByNumber)
{
    // The number wins over a refinement, so "(17)Rock" and "(17)" are shown alike. The names end
    // at 147, as the genres command lists them, so "(200)" has none and is shown as it is stored.
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"(17)", "Rock (17)"},     {"17", "Rock (17)"},        {"(0)", "Blues (0)"},
        {"(17)Rock", "Rock (17)"}, {"Chillwave", "Chillwave"}, {"(200)", "(200)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string file = Put("genre.mp3", UntaggedMp3());
        MutagenWriteTag(file, std::string("TCON(encoding=0, text=['") + c.stored + "'])", 3);
        const ToolResult r = RunTool({"show", file});
        ASSERT_EQ(r.status, 0) << r.err;
        // The expected text goes into a regular expression, so its parentheses and plus signs get
        // a backslash first: "Rock (17)" becomes "Rock \(17\)". Otherwise the parentheses would
        // form a group and the pattern would look for "Rock 17".
        EXPECT_TRUE(
            std::regex_search(r.out, std::regex(std::string("    TCON  Genre +") +
                                                std::regex_replace(c.shown, std::regex(R"([()+])"), R"(\$&)") + "\n")))
            << r.out;
        const ToolResult json = RunTool({"show", "--json", file});
        EXPECT_TRUE(Contains(json.out, std::string("\"") + c.stored + "\"")) << json.out;
    }
}

TEST_F(Cli, ShowJsonGivesOneObjectPerFileAsMutagenReadsIt)
{
    const std::string tagged = Put("tagged.mp3");
    const std::string untagged = Put("untagged.mp3", UntaggedMp3());
    const ToolResult r = RunTool({"show", "--json", tagged, untagged});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // One object per line, in the order of the arguments, is what lets a reader of the output
    // parse it line by line. The assertion also guards the two index accesses below.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    const json first = json::parse(lines[0]);
    const json second = json::parse(lines[1]);
    const json peer = MutagenTags({tagged, untagged});

    EXPECT_EQ(first["file"], tagged);
    EXPECT_EQ(first["id3v1"]["title"], "Sample Song");
    EXPECT_EQ(first["id3v1"]["track"], 7);
    EXPECT_EQ(first["id3v1"]["genre"], 8);
    EXPECT_EQ(first["id3v1"]["genre_name"], "Jazz");
    // Collects the frames that have a "text" value under their ids and passes over the others. The
    // values are arrays, since a text frame can hold more than one string, so mutagen's single
    // string is wrapped in an array for the comparison.
    json frames;
    for (const json& frame : first["id3v2"]["frames"])
        if (frame.contains("text"))
            frames[frame["id"].get<std::string>()] = frame["text"];
    for (const char* name : {"TIT2", "TPE1", "TALB", "TYER", "TRCK", "TCON"})
        EXPECT_EQ(frames[name], json::array({peer[tagged]["v2"][name]})) << name;
    ASSERT_EQ(first["id3v2"]["comments"].size(), 1u);
    EXPECT_EQ(first["id3v2"]["comments"][0]["text"], "lame comment");
    // A custom field that the tag lacks is an empty string in JSON, whereas the text report leaves
    // its row out.
    EXPECT_EQ(first["id3v2"]["tempo"], "");

    for (const auto& [object, file] : {std::pair{first, tagged}, std::pair{second, untagged}}) {
        SCOPED_TRACE(file);
        const json& mpeg = object["mpeg"];
        const json& audio = peer[file]["audio"];
        ASSERT_TRUE(mpeg.is_object()) << object;
        EXPECT_EQ(mpeg["version"], "1.0");
        EXPECT_EQ(mpeg["layer"], "3");
        // Mutagen gives bits per second and the tool kbit/s, so 128000 is divided by 1000 and
        // rounded to 128 before the two are compared.
        EXPECT_EQ(mpeg["bit_rate"], std::lround(audio["bitrate"].get<double>() / 1000));
        EXPECT_EQ(mpeg["vbr"], false);
        EXPECT_EQ(mpeg["sampling_rate"], audio["sample_rate"]);
        EXPECT_EQ(mpeg["channel_mode"], "Joint Stereo");
        // The length in seconds may differ from mutagen's by less than one second. The finer
        // value, length_ms, is held to one millisecond below.
        EXPECT_LT(std::abs(mpeg["length"].get<double>() - audio["length"].get<double>()), 1.0);
        // lame's tag: the length without its delay and padding, as mutagen gives it.
        EXPECT_LE(std::abs(mpeg["length_ms"].get<double>() - audio["length"].get<double>() * 1000), 1.0);
        // Searching backwards from position 0 finds a match there or nowhere, so this asks whether
        // the name begins with LAME and leaves the version after it open.
        EXPECT_EQ(mpeg["encoder"].get<std::string>().rfind("LAME", 0), 0u) << mpeg["encoder"];
        EXPECT_EQ(mpeg["size"], std::filesystem::file_size(file));
    }
    // Missing tags are null and not empty objects, so a reader can tell a file without a tag from
    // one whose tag has empty fields.
    EXPECT_TRUE(second["id3v1"].is_null());
    EXPECT_TRUE(second["id3v2"].is_null());
}

TEST_F(Cli, ShowWalksFoldersWithRecursiveInNameOrderOnAnyNumberOfWorkers)
{
    // The expected list is built in the order of the walk: folder c comes before x.mp3 beside it,
    // and folder a before b.mp3. The deep files are numbered from 10 to 21, because with two
    // digits throughout the order of the names is that of the numbers. Their upper-case extension
    // must count as well, and notes.txt must not appear.
    std::filesystem::create_directories(dir.file("music/a/c"));
    std::vector<std::string> expected;
    for (int i = 0; i < 12; ++i) {
        expected.push_back(Put("music/a/c/deep" + std::to_string(10 + i) + ".MP3"));
    }
    expected.push_back(Put("music/a/x.mp3"));
    expected.push_back(Put("music/b.mp3"));
    Put("music/notes.txt", FromText("not audio"));

    // With four workers the files may be finished in another order than with one. The output must
    // still be the same, so the reports have to be put back into the order of the walk.
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const ToolResult r = RunTool({"show", "--json", "-r", "-j", jobs, dir.file("music")});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> files;
        for (const std::string& line : Lines(r.out))
            files.push_back(json::parse(line)["file"]);
        EXPECT_EQ(files, expected);
    }
}

TEST_F(Cli, RecursivePassesOverHiddenFilesAndFoldersButNotNamedOnes)
{
    std::filesystem::create_directories(dir.file("music/.cache"));
    const std::string song = Put("music/song.mp3");
    // Begins with a dot and ends in .mp3, so the extension alone would let it in. The summary
    // below counts one file, which shows that hidden files are left out of the count as well as
    // out of the write.
    Put("music/._song.mp3", FromText("resource fork"));
    const std::string hidden = Put("music/.cache/old.mp3");
    const ToolResult walked = RunTool({"set", "-r", "-t", "Walked", dir.file("music")});
    ASSERT_EQ(walked.status, 0) << walked.err;
    EXPECT_EQ(SummaryOf(walked.err).files, 1) << walked.err;
    EXPECT_EQ(Tags(song)["v2"].value("TIT2", ""), "Walked");
    EXPECT_EQ(ReadFile(hidden), SampleMp3());
    EXPECT_EQ(ReadFile(dir.file("music/._song.mp3")), FromText("resource fork"));

    // The rule about hidden names belongs to the walk. A path given on the command line is taken
    // as it is, even inside a hidden folder.
    const ToolResult named = RunTool({"show", "--json", hidden});
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(json::parse(named.out)["file"], hidden);
}

TEST_F(Cli, ShowGivesPicturesAndTheFourCustomFieldsInTextAndJson)
{
    const std::string file = Put("song.mp3");
    MakeImage(dir.file("front.png"));
    // The image is made while the test runs, so its size is read from the file and not written
    // into the expectations.
    const std::size_t pictureSize = ReadFile(dir.file("front.png")).size();
    ASSERT_EQ(RunTool({"picture", "add", file, dir.file("front.png"), "-d", "Front"}).status, 0);
    ASSERT_EQ(
        RunTool({"set", "--tempo", "Fast", "--mood", "Calm", "--situation", "Night", "--preference", "Good", file})
            .status,
        0);

    const ToolResult text = RunTool({"show", file});
    ASSERT_EQ(text.status, 0) << text.err;
    for (const std::string& part : {"    Picture 1: image/png, " + std::to_string(pictureSize) + " bytes, \"Front\"\n",
                                    std::string("    Tempo       Fast\n"), std::string("    Mood        Calm\n"),
                                    std::string("    Situation   Night\n"), std::string("    Preference  Good\n")})
        EXPECT_TRUE(Contains(text.out, part)) << "missing: " << part << "\nin:\n" << text.out;

    const ToolResult shown = RunTool({"show", "--json", file});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const json v2 = json::parse(shown.out)["id3v2"];
    // Positions start at 1, the number that picture extract and picture remove take. The picture
    // was added without --type, so type 3, the front cover, is the default.
    EXPECT_EQ(v2["pictures"], json::array({{{"index", 1},
                                            {"type", 3},
                                            {"type_name", "Front cover"},
                                            {"mime_type", "image/png"},
                                            {"description", "Front"},
                                            {"size", pictureSize}}}));
    EXPECT_EQ(v2["tempo"], "Fast");
    EXPECT_EQ(v2["mood"], "Calm");
    EXPECT_EQ(v2["situation"], "Night");
    EXPECT_EQ(v2["preference"], "Good");

    // Quiet: the report alone, no summary line.
    const ToolResult quiet = RunTool({"show", "-q", file});
    EXPECT_EQ(quiet.status, 0);
    // -q takes away the summary on standard error and nothing else; the report must be the same,
    // character for character, as that of the run above.
    EXPECT_EQ(quiet.out, text.out);
    EXPECT_EQ(quiet.err, "");
}

TEST_F(Cli, ShowReportsBadNamesAndGoesOn)
{
    // The folder carries the extension of a song, so the error must come from what the path is and
    // not from its name.
    std::filesystem::create_directories(dir.file("folder.mp3"));
    const std::string good = Put("good.mp3");
    const std::string empty = Put("empty.mp3", {});
    const ToolResult r = RunTool({"show", dir.file("missing.mp3"), dir.file("folder.mp3"), good, empty});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, dir.file("missing.mp3") + ": not read (error 53): no such file or directory\n"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, dir.file("folder.mp3") + ": not read (error 75): is a folder (use -r to walk it)\n"))
        << r.err;
    EXPECT_TRUE(Contains(r.out, good + "\n  ID3v1\n")) << r.out;
    // An empty file is no MP3 file, but nothing about it is unreadable.
    EXPECT_TRUE(Contains(r.out, empty + "\n  ID3v1: none (the file is too short for a trailer)\n  ID3v2: none\n"))
        << r.out;
    // Four names were given: good.mp3 and empty.mp3 are read, the missing file and the folder
    // fail. The two failures make the exit status 1, although the other files were reported.
    const Summary s = SummaryOf(r.err);
    EXPECT_EQ(s.files, 4);
    EXPECT_EQ(s.read, 2);
    EXPECT_EQ(s.failed, 2);

    // In JSON a failed file is a line of its own, in the order of the files.
    const ToolResult listed = RunTool({"show", "--json", dir.file("missing.mp3"), good});
    const std::vector<std::string> lines = Lines(listed.out);
    ASSERT_EQ(lines.size(), 2u) << listed.out;
    // The failed file keeps its place in the output, so line n still belongs to argument n. Its
    // object has "error" with the number and the message in place of the tags.
    EXPECT_EQ(json::parse(lines[0]), json({{"file", dir.file("missing.mp3")},
                                           {"error", {{"number", 53}, {"message", "no such file or directory"}}}}));
    EXPECT_EQ(json::parse(lines[1])["file"], good);
}

// Control characters in names and tag texts reach a terminal escaped, as
// ls -b shows names; JSON escapes them itself, and a name that is no UTF-8
// keeps its bytes beside it.
TEST_F(Cli, ControlCharactersAreEscapedAndNamesThatAreNoUtf8StayRecoverable)
{
    // The name holds an escape character and a newline. Printed raw, the first could change the
    // terminal's colours and the second would split the name over two lines of the report.
    const std::string file = Put("esc\x1b[31m\nred.mp3");
    ASSERT_EQ(RunTool({"set", "-t", "Bell\a", "--frame", "TPE2=tab\there", file}).status, 0);
    const ToolResult shown = RunTool({"show", file});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_TRUE(Contains(shown.out, dir.path() + "/esc\\033[31m\\nred.mp3\n")) << shown.out;
    EXPECT_TRUE(std::regex_search(shown.out, std::regex(R"(    TIT2  Title +Bell\\a\n)"))) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "    Title       Bell\\a\n")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "tab\\there\n")) << shown.out;
    // The newline is not in this list, since the report ends its own lines with it. That the one
    // in the name was escaped is checked above by the "\\n" in the path.
    for (const char raw : {'\x1b', '\a', '\t'})
        EXPECT_FALSE(Contains(shown.out, std::string(1, raw))) << int(raw);
    // Once parsed, the JSON gives the name back unchanged, with its control characters. It is
    // valid UTF-8, so path_bytes is not needed and must be absent.
    const json report = json::parse(RunTool({"show", "--json", file}).out);
    EXPECT_EQ(report["file"], file);
    EXPECT_FALSE(report.contains("path_bytes"));

    const ToolResult missing = RunTool({"show", dir.file("no\nsuch\x07.mp3")});
    EXPECT_TRUE(Contains(missing.err, "kestrel: " + dir.path() + "/no\\nsuch\\a.mp3: not read (error 53): "))
        << missing.err;

    // A lone byte 0xE9 is é in Latin-1 but not valid UTF-8. JSON shows it as the replacement
    // character U+FFFD, the bytes EF BF BD, and path_bytes keeps the whole path in hexadecimal so
    // that the file can still be found. The text report writes the byte in octal: 0xE9 is 233, or
    // 3 * 64 + 5 * 8 + 1, hence \351.
    const std::string latin1 = Put("caf\xe9.mp3");
    const ToolResult bytes = RunTool({"show", "--json", latin1});
    ASSERT_EQ(bytes.status, 0) << bytes.err;
    const json named = json::parse(bytes.out);
    EXPECT_EQ(named["path_bytes"], Hex(FromText(latin1)));
    EXPECT_EQ(named["file"], dir.path() + "/caf\xef\xbf\xbd.mp3");
    EXPECT_TRUE(Contains(RunTool({"show", latin1}).out, dir.path() + "/caf\\351.mp3\n"));
}

// ---- set ----

struct SetCase {
    const char* name;
    std::vector<std::string> args;
    const char* v1Frame; // as mutagen names the trailer's fields; nullptr: not checked
    const char* v1Value; // nullptr: the field is empty
    const char* v2Frame;
    const char* v2Value;              // nullptr: the frame is gone
    std::vector<std::string> comment; // {description, text} that must be among the comments
};

TEST_F(Cli, SetWritesEachFieldWhereItBelongs)
{
    // Mutagen reports the trailer's year as TDRC, while the ID3v2.3 tag has it in TYER. The
    // trailer stores a track as one number, so "3/12" leaves 3 there. Genre names are matched
    // without regard to case: jazz+funk becomes 29 and "Jazz+Funk". An empty genre removes the
    // frame and leaves the trailer at 8, while 255 in both clears the two. --frame touches the
    // ID3v2 tag alone, so removing TALB leaves the album in the trailer.
    const SetCase cases[] = {
        {"title", {"-t", "New Title"}, "TIT2", "New Title", "TIT2", "New Title", {}},
        {"artist", {"--artist", "New Artist"}, "TPE1", "New Artist", "TPE1", "New Artist", {}},
        {"album", {"-A", "New Album"}, "TALB", "New Album", "TALB", "New Album", {}},
        {"year", {"-y", "1999"}, "TDRC", "1999", "TYER", "1999", {}},
        {"comment", {"-c", "New comment"}, "COMM", "New comment", nullptr, nullptr, {"", "New comment"}},
        {"track", {"-T", "3/12"}, "TRCK", "3", "TRCK", "3/12", {}},
        {"genre number", {"-g", "17"}, "TCON", "17", "TCON", "Rock", {}},
        {"genre name", {"--genre", "jazz+funk"}, "TCON", "29", "TCON", "Jazz+Funk", {}},
        {"other genre", {"-g", "Chillwave"}, "TCON", nullptr, "TCON", "Chillwave", {}},
        {"genre cleared", {"-g", ""}, "TCON", "8", "TCON", nullptr, {}},
        {"no genre", {"--v2", "-g", "255"}, "TCON", "8", "TCON", nullptr, {}},
        {"no genre in both", {"-g", "255"}, "TCON", nullptr, "TCON", nullptr, {}},
        {"genre past the names", {"-g", "200"}, "TCON", "200", "TCON", "200", {}},
        {"text frame",
         {"--frame", "TPE2=The Band", "--frame", "tcom=Composer"},
         "TPE1",
         "Kestrel",
         "TPE2",
         "The Band",
         {}},
        {"url frame",
         {"--frame", "WOAR=http://example.org/artist"},
         nullptr,
         nullptr,
         "WOAR",
         "http://example.org/artist",
         {}},
        {"frame removed", {"--frame", "TALB="}, "TALB", "Demo Album", "TALB", nullptr, {}},
        {"title cleared", {"-t", ""}, "TIT2", nullptr, "TIT2", nullptr, {}},
        {"tempo", {"--tempo", "Fast"}, nullptr, nullptr, nullptr, nullptr, {"MusicMatch_Tempo", "Fast"}},
        {"mood", {"--mood", "Calm"}, nullptr, nullptr, nullptr, nullptr, {"MusicMatch_Mood", "Calm"}},
        {"situation", {"--situation", "Night"}, nullptr, nullptr, nullptr, nullptr, {"MusicMatch_Situation", "Night"}},
        {"preference", {"--preference", "Good"}, nullptr, nullptr, nullptr, nullptr, {"MusicMatch_Preference", "Good"}},
        {"long title", {"--title", "Long Title"}, "TIT2", "Long Title", "TIT2", "Long Title", {}},
        {"short artist", {"-a", "Short Artist"}, "TPE1", "Short Artist", "TPE1", "Short Artist", {}},
        {"long album", {"--album", "Long Album"}, "TALB", "Long Album", "TALB", "Long Album", {}},
        {"long year", {"--year", "2001"}, "TDRC", "2001", "TYER", "2001", {}},
        {"long comment", {"--comment", "Long comment"}, "COMM", "Long comment", nullptr, nullptr, {"", "Long comment"}},
        {"long track", {"--track", "9"}, "TRCK", "9", "TRCK", "9", {}},
        {"both named", {"--v1", "--v2", "-t", "Both"}, "TIT2", "Both", "TIT2", "Both", {}},
        {"v1 only", {"--v1", "-t", "Only V1"}, "TIT2", "Only V1", "TIT2", "Sample Song", {}},
        {"v2 only", {"--v2", "-t", "Only V2"}, "TIT2", "Sample Song", "TIT2", "Only V2", {}},
    };
    // Put writes the sample again under the same name, so a case does not see what the one before
    // it wrote. The options stand between the command and the file.
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Put("song.mp3");
        std::vector<std::string> args = {"set"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const ToolResult r = RunTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(SummaryOf(r.err).changed, 1) << r.err;

        const json tags = Tags(file);
        ASSERT_TRUE(tags["v1"].is_object());
        ASSERT_TRUE(tags["v2"].is_object());
        // Runs the same check on both tags. A null frame name means that this tag is not looked at
        // in the case, while a null value means that the field must be absent, so the two must not
        // be confused.
        for (const auto& [section, frame, value] :
             {std::tuple{"v1", c.v1Frame, c.v1Value}, std::tuple{"v2", c.v2Frame, c.v2Value}}) {
            if (!frame)
                continue;
            const json& fields = tags[section];
            if (value) {
                EXPECT_EQ(fields.value(frame, ""), value) << section << ": " << fields;
            } else {
                EXPECT_FALSE(fields.contains(frame)) << section << ": " << fields;
            }
        }
        if (!c.comment.empty()) {
            EXPECT_TRUE(HasComment(tags["comments"], c.comment[0], c.comment[1])) << tags["comments"];
        }
        // Whatever was not asked for stays, and the audio is still there.
        EXPECT_EQ(tags["v2"].value("TSSE", ""), Tags(Put("original.mp3"))["v2"].value("TSSE", ""));
        // Mutagen still finds MPEG audio after the write, so the new tag did not run into the
        // frames behind it.
        EXPECT_TRUE(tags["audio"].is_object());
    }
}

// Without --v1 a trailer is updated where the file has one and added
// nowhere (mutagen's default); --v1 writes one into every file.
TEST_F(Cli, SetAddsATrailerOnlyWhenAskedWithV1)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool trailerBefore;
        const char* v1Genre; // mutagen's TCON of the trailer; nullptr: no trailer after
        const char* v2Genre;
    };
    // Naming --v1 alone adds a trailer and leaves the ID3v2 tag as it is, which the null v2Genre
    // stands for: the frame must still say Jazz. With --v2 alone the trailer keeps its 8 even
    // though the tag changes to Rock.
    const Case cases[] = {
        {"no trailer, none added", {"-g", "Rock"}, false, nullptr, "Rock"},
        {"trailer updated", {"-g", "Rock"}, true, "17", "Rock"},
        {"v1 adds one", {"--v1", "-g", "Rock"}, false, "17", nullptr},
        {"both named add one", {"--v1", "--v2", "-g", "Rock"}, false, "17", "Rock"},
        {"v2 leaves the trailer", {"--v2", "-g", "Rock"}, true, "8", "Rock"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes sample = SampleMp3();
        // An ID3v1 trailer is the last 128 bytes of a file, so cutting them off gives the same
        // song with its ID3v2 tag and no trailer.
        const std::string file = Put("song.mp3", c.trailerBefore ? sample : Bytes(sample.begin(), sample.end() - 128));
        std::vector<std::string> args = {"set"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const ToolResult r = RunTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const json tags = Tags(file);
        // Without a trailer the section is null as a whole. The assertion comes first because
        // asking a null for a field with value() would throw and end the test without a helpful
        // message.
        if (c.v1Genre) {
            ASSERT_TRUE(tags["v1"].is_object()) << tags;
            EXPECT_EQ(tags["v1"].value("TCON", ""), c.v1Genre);
        } else {
            EXPECT_TRUE(tags["v1"].is_null()) << tags["v1"];
        }
        EXPECT_EQ(tags["v2"].value("TCON", ""), c.v2Genre ? c.v2Genre : "Jazz");
    }
}

// Bytes without any 0xFF, so that no MPEG frame sync can be among them.
Bytes NoiseWithoutSync(std::size_t size)
{
    Bytes bytes(size);
    // The fixed start value makes the bytes the same in each run, so a failure can be repeated.
    // The arithmetic is on unsigned 32-bit numbers, where overflow wraps around by definition.
    std::uint32_t state = 12345;
    for (std::uint8_t& b : bytes) {
        state = state * 1103515245u + 12345u;
        // The remainder of a division by 255 lies between 0 and 254, which is what keeps 0xFF out;
        // with 256 it could appear. The shift takes the upper half of the state, because the low
        // bits of such a generator repeat after short cycles.
        b = static_cast<std::uint8_t>((state >> 16) % 255);
    }
    return bytes;
}

// A tag written into a text file does not make it a song: writing needs an
// MPEG audio frame or a tag that is there already, unless --force.
TEST_F(Cli, SetRefusesFilesWithoutAudioOrTagUnlessForced)
{
    const Bytes sample = SampleMp3();
    // Just the ID3v2 tag from the front of the sample, with neither audio nor trailer. A file like
    // this may be written, because the tag that is there already is enough.
    const Bytes tagOnly(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(ID3v2Size(sample)));
    struct Case {
        const char* name;
        Bytes bytes;
        bool written; // without --force
    };
    const Case cases[] = {
        {"text", FromText("a shopping list, not a song\n"), false},
        {"noise", NoiseWithoutSync(5000), false},
        {"empty", {}, false},
        {"audio without tags", UntaggedMp3(), true},
        {"a tag and no audio", tagOnly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Put("file.mp3", c.bytes);
        const ToolResult r = RunTool({"set", "-t", "Written", file});
        // The accepted cases are done after this branch. The others go on to three runs on the
        // same file: the refused write, a show, and the forced write, in that order, as the forced
        // one would make the first two meaningless.
        if (c.written) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(Tags(file)["v2"].value("TIT2", ""), "Written");
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(
            Contains(r.err, file + ": not written (error 13): no MPEG audio and no ID3 tag (--force writes anyway)\n"))
            << r.err;
        EXPECT_TRUE(ReadFile(file) == c.bytes);

        const ToolResult shown = RunTool({"show", file});
        // Reading such a file is not a failure: show exits with 0 and counts it as read. The
        // summary adds how many files had no audio, a part that is absent when there are none.
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_TRUE(Contains(shown.out, "  MPEG: no MPEG audio\n")) << shown.out;
        EXPECT_TRUE(Contains(shown.err, "1 file: 1 read, 0 changed, 0 failed, 1 without MPEG audio\n")) << shown.err;

        const ToolResult forced = RunTool({"set", "--force", "-t", "Written", file});
        EXPECT_EQ(forced.status, 0) << forced.err;
        EXPECT_EQ(Tags(file)["v2"].value("TIT2", ""), "Written");
    }
}

// A genre that the table does not name is the ID3v2 genre as it is; the
// trailer, which holds a number, gets 255 (none) rather than another genre,
// and the tool says so.
TEST_F(Cli, SetGenreOutsideTheTableGivesTheTrailerNoGenreAndSaysSo)
{
    const std::string file = Put("song.mp3");
    const ToolResult r = RunTool({"set", "-g", "Chillwave", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "kestrel: 'Chillwave' is no ID3v1 genre: the ID3v2 genre is the text, the ID3v1 genre "
                                "255 (none)\n"))
        << r.err;
    const Bytes bytes = ReadFile(file);
    // The genre is the last byte of the trailer, and the trailer ends the file. It is read
    // directly because mutagen reports no genre at all for 255. The title checked below shows that
    // the trailer itself is still there and filled.
    EXPECT_EQ(bytes.back(), 255);
    EXPECT_EQ(Tags(file)["v2"].value("TCON", ""), "Chillwave");
    EXPECT_EQ(Tags(file)["v1"].value("TIT2", ""), "Sample Song");
}

// The arguments with "FILE" standing for the file.
std::vector<std::string> WithFile(std::vector<std::string> args, const std::string& file)
{
    // The list is taken by value, so the caller's table stays as it is. An argument is replaced
    // when it equals FILE as a whole; one that merely contains the word is left alone.
    std::replace(args.begin(), args.end(), std::string("FILE"), file);
    return args;
}

// The summary counts a file as changed only when its bytes changed; a write
// that changes nothing leaves the file and its times, and --preserve-times
// keeps the times of a file that was written.
TEST_F(Cli, OnlyChangedFilesCountAsChangedAndPreserveTimesKeepsTimes)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int changed;
        bool sameTime;
    };
    // The first four cases ask for what the file already has, or remove what it lacks, and must
    // not count as changes. The title of 3000 characters makes the tag grow, so --preserve-times
    // is checked on a larger rewrite too and not just on a short title.
    const Case cases[] = {
        {"same title", {"set", "-t", "Sample Song"}, 0, true},
        {"same genre in both", {"set", "-g", "Jazz"}, 0, true},
        {"frame not there removed", {"set", "--frame", "TCOM="}, 0, true},
        {"same comment, trailer only", {"set", "--v1", "-c", "lame comment"}, 0, true},
        {"new title", {"set", "-t", "New"}, 1, false},
        {"new title, times kept", {"set", "--preserve-times", "-t", "New"}, 1, true},
        {"longer tag, times kept", {"set", "--preserve-times", "-t", std::string(3000, 'x')}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Put("song.mp3");
        // The file is made an hour old first. A file just created could be written again within
        // the resolution of its time stamp, and the write would then go unnoticed.
        const struct timespec hourAgo = AnHourOld(file);
        std::vector<std::string> args = c.args;
        // The file goes to the end unless a case has put FILE somewhere itself.
        if (std::find(args.begin(), args.end(), "FILE") == args.end())
            args.push_back(file);
        const ToolResult r = RunTool(WithFile(args, file));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(SummaryOf(r.err).changed, c.changed) << r.err;
        // Ties the count in the summary to the bytes: they must be those of the sample exactly
        // when the tool says that nothing changed.
        EXPECT_EQ(ReadFile(file) == SampleMp3(), c.changed == 0);
        EXPECT_EQ(SameTime(ModificationTime(file), hourAgo), c.sameTime);
    }
}

TEST_F(Cli, SetCommentReplacesThePlainCommentOnly)
{
    const std::string file = Put("song.mp3");
    ASSERT_EQ(RunTool({"comment", "add", file, "Keep me", "-d", "Notes"}).status, 0);
    ASSERT_EQ(RunTool({"set", "--v2", "-c", "Replaced", file}).status, 0);
    const json comments = Tags(file)["comments"];
    // The tag had lame's plain comment and now has "Notes" as well. Two after the write means that
    // the plain one was replaced and no third was added beside it.
    EXPECT_EQ(comments.size(), 2u) << comments;
    EXPECT_TRUE(HasComment(comments, "", "Replaced")) << comments;
    EXPECT_TRUE(HasComment(comments, "Notes", "Keep me")) << comments;
}

TEST_F(Cli, SetYearWritesADateAsTyerAndTdatAndANewYearDropsTheOldDay)
{
    struct Case {
        const char* name;
        const char* year;
        const char* tyer; // nullptr: the frame is gone, in ID3v2 and as the trailer's year
        const char* tdat; // DDMM; nullptr: no such frame
    };
    // One after the other on the same file.
    const Case cases[] = {
        {"date", "2026-05-01", "2026", "0105"},
        {"year alone", "1999", "1999", nullptr},
        {"last day", "2001-12-31", "2001", "3112"},
        {"cleared", "", nullptr, nullptr},
    };
    const std::string file = Put("song.mp3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult r = RunTool({"set", "-y", c.year, file});
        ASSERT_EQ(r.status, 0) << r.err;
        const json tags = Tags(file);
        // The trailer has room for the four digits of a year and no more, so it must agree with
        // TYER in each case, and an empty year clears it there too.
        ExpectFields(tags, {{"v2", "TYER", c.tyer}, {"v2", "TDAT", c.tdat}, {"v1", "TDRC", c.tyer}});
        EXPECT_EQ(tags["v2"].value("TIT2", ""), "Sample Song");
    }
}

// An ID3v2.4 tag keeps its version, and its year is the recording time
// TDRC: the whole date goes there, and neither TYER nor TDAT is written.
TEST_F(Cli, SetYearOnAnID3v24TagWritesTheDateIntoTdrc)
{
    struct Case {
        const char* name;
        const char* year;
        const char* tdrc;   // nullptr: no such frame
        const char* v1Year; // nullptr: none in the trailer
    };
    // One after the other on the same file.
    const Case cases[] = {
        {"date", "2026-05-01", "2026-05-01", "2026"},
        {"year alone", "1999", "1999", "1999"},
        {"cleared", "", nullptr, nullptr},
        {"added to a tag without date", "2001-12-31", "2001-12-31", "2001"},
    };
    const std::string file = Put("song.mp3", UntaggedMp3());
    // TDAT belongs to ID3v2.3 and is planted here in a tag of version 2.4. The first set must take
    // it away, or the tag would give two dates.
    MutagenWriteTag(file, "TIT2(encoding=3, text=['Song']), TDRC(encoding=3, text=['2019']), TDAT(text=['0403'])", 4);
    // Makes sure that the planted frame did reach the file; otherwise the later checks that TDAT
    // is gone would pass without having tested anything.
    ASSERT_EQ(Tags(file)["v2"].value("TDAT", ""), "0403");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file starts without a trailer, and --v1 is what adds one. --v2 has to be named
        // beside it, since --v1 alone would leave the ID3v2 tag as it is.
        const ToolResult r = RunTool({"set", "--v1", "--v2", "-y", c.year, file});
        ASSERT_EQ(r.status, 0) << r.err;
        const json tags = Tags(file);
        ExpectFields(
            tags, {{"v2", "TDRC", c.tdrc}, {"v2", "TYER", nullptr}, {"v2", "TDAT", nullptr}, {"v1", "TDRC", c.v1Year}});
        EXPECT_EQ(tags["v2"].value("TIT2", ""), "Song");
        // The version is a triple such as 2.4.0, so its second number tells ID3v2.4 from ID3v2.3.
        // A write that converted the tag would show here.
        EXPECT_EQ(MutagenFrames(file)["version"][1], 4);
    }
}

TEST_F(Cli, ShowGivesTheYearOfAnID3v24Tag)
{
    const std::string file = Put("song.mp3", UntaggedMp3());
    MutagenWriteTag(file, "TIT2(encoding=3, text=['Song']), TDRC(encoding=3, text=['2019-03-04'])", 4);
    const ToolResult r = RunTool({"show", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(    TDRC  Recording time +2019-03-04\n)"))) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(    TIT2  Title +Song\n)"))) << r.out;
}

TEST_F(Cli, FrameRefusesWhatItCannotWriteButRemovesFramesReachedByName)
{
    const std::string file = Put("song.mp3", UntaggedMp3());
    // The tag gets two PRIV frames that differ by owner, and others with an owner, an address or a
    // description, so a removal by bare name would have several candidates or would lose data that
    // the name does not tell apart.
    MutagenWriteTag(file,
                    "PRIV(owner='me', data=b'abc'), PRIV(owner='you', data=b'def'), POPM(email='a@b', rating=5, "
                    "count=3), UFID(owner='db', data=b'1'), TXXX(encoding=3, desc='MOOD', text=['calm']), "
                    "TPE2(encoding=0, text=['Band']), TCOM(encoding=0, text=['Composer'])",
                    3);
    const Bytes before = ReadFile(file);
    // A frame with more than one value, or a description, would be passed
    // over by the write; one of many told apart by owner or description is
    // not reached by its name, so neither set nor removed. Refused before
    // any file is touched.
    const struct {
        const char* argument;
        const char* error;
    } refused[] = {
        {"TXXX=x", "TXXX cannot be set"},    {"POPM=x", "POPM cannot be set"},    {"PRIV=x", "PRIV cannot be set"},
        {"GEOB=x", "GEOB cannot be set"},    {"UFID=x", "UFID cannot be set"},    {"SYLT=x", "SYLT cannot be set"},
        {"MCDI=x", "MCDI cannot be set"},    {"TXXX=", "TXXX cannot be removed"}, {"PRIV=", "PRIV cannot be removed"},
        {"UFID=", "UFID cannot be removed"}, {"POPM=", "POPM cannot be removed"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.argument);
        const ToolResult r = RunTool({"set", "--v2", "--frame", c.argument, file});
        // Exit status 2 marks a usage error: the argument is refused for what it names, whatever
        // the file holds. One comparison after the loop is enough, since a single write by one of
        // these runs would remain visible there.
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(Contains(r.err, std::string("--frame: ") + c.error)) << r.err;
    }
    EXPECT_TRUE(ReadFile(file) == before);

    // Removes one frame and adds another in the same run, which must count as one changed file.
    // PCNT can be set by name because its value is one number, unlike POPM, which also has an
    // address and a rating.
    const ToolResult r = RunTool({"set", "--v2", "--frame", "TCOM=", "--frame", "PCNT=12", file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SummaryOf(r.err).changed, 1) << r.err;
    // MutagenFrames lists the frames by a key that includes what tells them apart, such as owner
    // and data for PRIV. With it the test can see that both PRIV frames came through a write meant
    // for others.
    const json frames = MutagenFrames(file)["frames"];
    for (const char* kept : {"PRIV:me:abc", "PRIV:you:def", "POPM:a@b", "UFID:db", "TXXX:MOOD"})
        EXPECT_TRUE(frames.contains(kept)) << kept << ": " << frames;
    EXPECT_FALSE(frames.contains("TCOM")) << frames;
    EXPECT_EQ(frames["PCNT"].value("count", 0), 12) << frames;
    EXPECT_EQ(frames["TPE2"]["text"], json::array({"Band"})) << frames;

    // Removing what is not there is no change.
    const ToolResult again = RunTool({"set", "--v2", "--frame", "TCOM=", "--frame", "WOAR=", file});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(SummaryOf(again.err).changed, 0) << again.err;
}

// ---- pictures and comments ----

// Pictures by description and type, comments by description and language,
// as mutagen reads them after each step; bad types and languages are usage
// errors that touch nothing.
TEST_F(Cli, PictureTypesAndCommentLanguagesAreWrittenAsAsked)
{
    const std::string file = Put("song.mp3");
    MakeImage(dir.file("front.png"), 8, 8, "blue");
    MakeImage(dir.file("back.jpg"), 16, 16, "green");
    // Reads the file anew at each call. The pictures stay in the order of the tag, which is part
    // of what the steps expect. The comments are sorted, since there the test just asks whether a
    // given one is among them.
    const auto view = [&] {
        const CommandResult r =
            RunPython("import sys, json\n"
                      "from mutagen.id3 import ID3\n"
                      "t = ID3(sys.argv[1])\n"
                      "print(json.dumps({'pictures': [[p.desc, int(p.type)] for p in t.getall('APIC')],"
                      " 'comments': sorted([c.desc, c.lang] for c in t.getall('COMM'))}))",
                      {file});
        return json::parse(r.output);
    };
    // The steps work on the same file and build on one another. Adding a second picture described
    // as "Front" replaces the first in its place, type included; another description adds a
    // picture. The type can be a name or a number. A comment added with a new description and
    // without --lang gets the language XXX.
    struct Step {
        std::vector<std::string> args;
        const char* pictures; // JSON: [description, type] in tag order
        const char* comment;  // JSON: one [description, language] the step made, or null
    } steps[] = {
        {{"picture", "add", file, dir.file("front.png"), "-d", "Front"}, R"([["Front", 3]])", "null"},
        {{"picture", "add", file, dir.file("back.jpg"), "-d", "Front", "--type", "back-cover"},
         R"([["Front", 4]])",
         "null"},
        {{"picture", "add", file, dir.file("back.jpg"), "-d", "Band", "--type", "10"},
         R"([["Front", 4], ["Band", 10]])",
         "null"},
        {{"comment", "add", file, "Hallo", "-d", "note", "--lang", "deu"},
         R"([["Front", 4], ["Band", 10]])",
         R"(["note", "deu"])"},
        {{"comment", "add", file, "Plain", "-d", "plain"}, R"([["Front", 4], ["Band", 10]])", R"(["plain", "XXX"])"},
        {{"set", "-c", "Main", "--lang", "fra", file}, R"([["Front", 4], ["Band", 10]])", R"(["", "fra"])"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args[0] + " " + step.args[1]);
        ASSERT_EQ(RunTool(step.args).status, 0);
        const json tags = view();
        EXPECT_EQ(tags["pictures"], json::parse(step.pictures));
        // The text "null" becomes a JSON null, for steps that make no comment. Otherwise the pair
        // must be among the comments, which also include the one lame wrote and those of earlier
        // steps.
        if (const json comment = json::parse(step.comment); !comment.is_null()) {
            const json& comments = tags["comments"];
            EXPECT_NE(std::find(comments.begin(), comments.end(), comment), comments.end()) << comments;
        }
    }
    const Bytes before = ReadFile(file);
    // An unknown name of a type, a language that is longer than three letters and one with a digit
    // in it. Each is refused with 2 from the arguments alone, so the file must be the same after
    // the three runs.
    EXPECT_EQ(RunTool({"picture", "add", file, dir.file("front.png"), "--type", "nosuch"}).status, 2);
    EXPECT_EQ(RunTool({"comment", "add", file, "x", "--lang", "english"}).status, 2);
    EXPECT_EQ(RunTool({"set", "-c", "x", "--lang", "e1g", file}).status, 2);
    EXPECT_EQ(ReadFile(file), before);
    const ToolResult types = RunTool({"picture", "types"});
    EXPECT_EQ(types.status, 0);
    EXPECT_TRUE(Contains(types.out, "  3 front-cover\n")) << types.out;
}

TEST_F(Cli, PicturesAreAddedExtractedAndRemovedByteForByte)
{
    const std::string file = Put("song.mp3");
    MakeImage(dir.file("front.png"), 8, 8, "blue");
    MakeImage(dir.file("back.jpg"), 16, 16, "green");
    // The original bytes of both images, for comparing with what mutagen finds in the tag and with
    // what extract writes. Equal bytes mean that the images were stored as they are and not
    // encoded again.
    const Bytes png = ReadFile(dir.file("front.png"));
    const Bytes jpg = ReadFile(dir.file("back.jpg"));

    ASSERT_EQ(RunTool({"picture", "add", file, dir.file("front.png"), "--description", "Front"}).status, 0);
    ASSERT_EQ(RunTool({"picture", "add", file, dir.file("back.jpg")}).status, 0);
    json tags = Tags(file);
    ASSERT_EQ(tags["pictures"].size(), 2u);
    // An entry is the MIME type, the description and the data in hexadecimal. The types follow the
    // two images, and the second picture, added without -d, has an empty description, so it does
    // not replace "Front".
    EXPECT_EQ(tags["pictures"][0], json({"image/png", "Front", Hex(png)}));
    EXPECT_EQ(tags["pictures"][1], json({"image/jpeg", "", Hex(jpg)}));
    EXPECT_EQ(tags["v1"].value("TIT2", ""), "Sample Song");
    EXPECT_TRUE(tags["audio"].is_object());

    const ToolResult shown = RunTool({"show", file});
    EXPECT_TRUE(Contains(shown.out, "    Picture 1: image/png, " + std::to_string(png.size()) + " bytes, \"Front\"\n"))
        << shown.out;
    EXPECT_TRUE(Contains(shown.out, "    Picture 2: image/jpeg, " + std::to_string(jpg.size()) + " bytes, \"\"\n"))
        << shown.out;

    // Without a position the first picture is written, although the tag has two.
    ASSERT_EQ(RunTool({"picture", "extract", file, "-o", dir.file("out1")}).status, 0);
    EXPECT_EQ(ReadFile(dir.file("out1")), png);
    // A dash as output means standard output, which then carries the bytes of the picture and
    // nothing else. The check below makes sure that no file named "-" was made in the current
    // folder instead.
    const ToolResult piped = RunTool({"picture", "extract", file, "2", "-o", "-"});
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(FromText(piped.out) == jpg);
    EXPECT_FALSE(std::filesystem::exists("-"));
    // A file in the way is written over only with --force.
    WriteFile(dir.file("out2"), FromText("an older file in the way"));
    const ToolResult inTheWay = RunTool({"picture", "extract", file, "2", "--output", dir.file("out2")});
    EXPECT_EQ(inTheWay.status, 1);
    EXPECT_TRUE(Contains(inTheWay.err, dir.file("out2") + ": not written (error 75): the file exists (--force writes "
                                                          "over it)\n"))
        << inTheWay.err;
    EXPECT_EQ(ReadFile(dir.file("out2")), FromText("an older file in the way"));
    ASSERT_EQ(RunTool({"picture", "extract", file, "2", "--force", "--output", dir.file("out2")}).status, 0);
    EXPECT_EQ(ReadFile(dir.file("out2")), jpg);

    // How many pictures there are is known only once the file has been read, so a position past
    // the end is a failed file with status 1. Position 0 can be refused from the arguments, and
    // the usage test expects 2 for it.
    const ToolResult past = RunTool({"picture", "extract", file, "3", "-o", dir.file("out3")});
    EXPECT_EQ(past.status, 1);
    EXPECT_TRUE(Contains(past.err, file + ": nothing extracted (error 9): no picture 3 (the tag has 2)\n")) << past.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out3")));

    // Positions are counted anew after a removal: the JPEG, which was picture 2, is now the first
    // and sole one.
    ASSERT_EQ(RunTool({"picture", "remove", file, "1"}).status, 0);
    tags = Tags(file);
    ASSERT_EQ(tags["pictures"].size(), 1u);
    EXPECT_EQ(tags["pictures"][0][2], Hex(jpg));

    ASSERT_EQ(RunTool({"picture", "remove", file, "--all"}).status, 0);
    tags = Tags(file);
    EXPECT_TRUE(tags["pictures"].empty());
    EXPECT_EQ(tags["v2"].value("TIT2", ""), "Sample Song");
}

TEST_F(Cli, PictureAddRefusesWhatIsNoImageAndLeavesTheFile)
{
    struct Case {
        const char* name;
        std::string image;
        const char* error;
    };
    Put("notes.png", FromText("plain text, no image"));
    std::filesystem::create_directories(dir.file("folder.png"));
    // The message must name the image and not the song, since the image is what the user has to
    // correct. The second file has the extension of a PNG but holds text, so the decision has to
    // come from the contents.
    const Case cases[] = {
        {"missing", dir.file("missing.png"), ": not attached (error 53): no such file or directory\n"},
        {"no image", dir.file("notes.png"), ": not attached (error 5): not an image that can be decoded\n"},
        {"folder", dir.file("folder.png"), ": not attached (error 75): not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Put("song.mp3");
        const ToolResult r = RunTool({"picture", "add", file, c.image});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Contains(r.err, c.image + c.error)) << r.err;
        // The song is compared after each refusal, so an image that fails must do so before the
        // song is touched.
        EXPECT_EQ(ReadFile(file), SampleMp3());
    }
}

TEST_F(Cli, ExtractIntoAMissingFolderFailsAndLeavesNothing)
{
    const std::string file = Put("song.mp3");
    MakeImage(dir.file("front.png"));
    ASSERT_EQ(RunTool({"picture", "add", file, dir.file("front.png")}).status, 0);
    // None of the folders in this path exist, and the tool is not to create them. The listing
    // below has to show the image and the song alone: neither a folder "no" nor a temporary file
    // may remain. It is sorted because a folder is listed in no fixed order.
    const std::string out = dir.file("no/such/folder/out.png");
    const ToolResult r = RunTool({"picture", "extract", file, "-o", out});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, out + ": not written (error 53): ")) << r.err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"front.png", "song.mp3"}));
}

// The image goes where -o names, as cp writes its destination: a link is
// followed and stays a link, a device is written and stays a device, the
// file keeps its mode; a FIFO that nobody reads fails at once.
TEST_F(Cli, ExtractWritesItsOutputAsCpDoes)
{
    const std::string file = Put("song.mp3");
    MakeImage(dir.file("front.png"));
    const Bytes png = ReadFile(dir.file("front.png"));
    ASSERT_EQ(RunTool({"picture", "add", file, dir.file("front.png"), "-d", "Front"}).status, 0);

    const std::string target = Put("target.png", FromText("old"));
    // The mode is set to 0600, which a newly made file would not usually have. If extract replaced
    // the target with a new file instead of writing into it, the comparison of the mode below
    // would show it.
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    std::filesystem::create_symlink(target, dir.file("link.png"));
    ASSERT_EQ(RunTool({"picture", "extract", file, "--force", "-o", dir.file("link.png")}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.png")));
    EXPECT_EQ(ReadFile(target), png);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // No --force is needed here although the path exists: the rule about files in the way does not
    // extend to a device. The stat after it makes sure that /dev/null is still a character device
    // and was not replaced by a regular file.
    const ToolResult devNull = RunTool({"picture", "extract", file, "-o", "/dev/null"});
    EXPECT_EQ(devNull.status, 0) << devNull.err;
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // Naming the device of standard output must give the same bytes as the picture, and -q keeps
    // the summary out of the way.
    const ToolResult devStdout = RunTool({"picture", "extract", file, "-q", "-o", "/dev/stdout"});
    EXPECT_EQ(devStdout.status, 0) << devStdout.err;
    EXPECT_TRUE(FromText(devStdout.out) == png);

    ASSERT_EQ(::mkfifo(dir.file("fifo.png").c_str(), 0644), 0);
    // A plain open for writing would wait until somebody reads the FIFO, and the test would hang
    // here. The run must fail instead, and lstat shows that the FIFO was neither removed nor
    // replaced.
    const ToolResult fifo = RunTool({"picture", "extract", file, "-o", dir.file("fifo.png")});
    EXPECT_EQ(fifo.status, 1);
    EXPECT_TRUE(Contains(fifo.err, dir.file("fifo.png") + ": not written (error ")) << fifo.err;
    ASSERT_EQ(::lstat(dir.file("fifo.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    const std::string readOnly = Put("readonly.png", FromText("keep"));
    {
        // The file is read-only for as long as this block lasts. Permission bits do not hold root
        // back, so the tool is run in the mode in which they bind; otherwise the write would
        // succeed when the tests run as root. --force lets it past the check for an existing file,
        // not past the permissions.
        const ReadOnlyFile locked(readOnly);
        const ToolResult r =
            RunTool({"picture", "extract", file, "--force", "-o", readOnly}, Privileges::PermissionBitsBind);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Contains(r.err, readOnly + ": not written (error 70): permission denied\n")) << r.err;
    }
    EXPECT_EQ(ReadFile(readOnly), FromText("keep"));

    // A folder: the picture is named after the song, its position and description.
    std::filesystem::create_directories(dir.file("covers"));
    // A folder as the output makes the tool choose the name: song from the file, 1 for the
    // position, Front from the description, and the extension from the type of the picture.
    ASSERT_EQ(RunTool({"picture", "extract", file, "-o", dir.file("covers") + "/"}).status, 0);
    EXPECT_EQ(ReadFile(dir.file("covers/song-1-Front.png")), png);
}

// Every file that the tool opens is opened without blocking and must be a
// regular file: a FIFO in place of a song or an image fails at once.
TEST_F(Cli, AFifoInPlaceOfASongOrAnImageFailsAtOnce)
{
    const std::string song = Put("song.mp3");
    MakeImage(dir.file("front.png"));
    const std::string fifo = dir.file("fifo.mp3");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // Puts the FIFO in the place of the song for each command and once in the place of the image,
    // since the two are opened for different purposes. The last check of the test makes sure that
    // the real song was not written in that case.
    const std::vector<std::vector<std::string>> cases = {
        {"picture", "add", fifo, dir.file("front.png")},
        {"picture", "add", song, fifo},
        {"picture", "extract", fifo, "-o", dir.file("out.png")},
        {"picture", "remove", fifo, "--all"},
        {"comment", "add", fifo, "text"},
        {"comment", "remove", fifo, "1"},
        {"set", "-t", "x", fifo},
        {"show", fifo},
    };
    for (const std::vector<std::string>& args : cases) {
        // Runs the tool under timeout, so a blocking open ends after 20 seconds with a status
        // other than 1 and fails the case instead of stopping the whole test run. The arguments
        // are quoted for the shell one by one.
        std::string line = "timeout 20 " + ShellQuote(KESTREL_TOOL_PATH);
        for (const std::string& arg : args)
            line += " " + ShellQuote(arg);
        SCOPED_TRACE(line);
        // Standard error is joined to the output, because the messages that are checked are
        // written there. The input comes from /dev/null, so nothing can wait for a terminal.
        const CommandResult r = RunCommand(line + " 2>&1 </dev/null");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_TRUE(Contains(r.output, fifo + ": ")) << r.output;
        EXPECT_TRUE(Contains(r.output, "(error 75): not a regular file\n")) << r.output;
    }
    EXPECT_EQ(ReadFile(song), SampleMp3());
}

// picture and comment take many files and folders, as set does.
TEST_F(Cli, PicturesAndCommentsGoToManyFilesAtOnce)
{
    std::filesystem::create_directories(dir.file("album/disc2"));
    const std::vector<std::string> songs = {Put("album/a.mp3"), Put("album/disc2/b.mp3"), Put("c.mp3")};
    Put("album/notes.txt", FromText("not a song"));
    MakeImage(dir.file("front.png"), 8, 8, "red");
    const Bytes png = ReadFile(dir.file("front.png"));

    // The last argument is the image and those before it are songs or folders. The walk finds
    // a.mp3 and disc2/b.mp3 and passes over notes.txt; with c.mp3, named directly, that makes the
    // three changed files.
    const ToolResult added =
        RunTool({"picture", "add", "-r", "-d", "Cover", dir.file("album"), songs[2], dir.file("front.png")});
    ASSERT_EQ(added.status, 0) << added.err;
    EXPECT_EQ(SummaryOf(added.err).changed, 3) << added.err;
    // Here the last argument is the text of the comment, "norm", in the same place as the image
    // above.
    const ToolResult commented =
        RunTool({"comment", "add", "-r", "-d", "iTunNORM", dir.file("album"), songs[2], "norm"});
    ASSERT_EQ(commented.status, 0) << commented.err;
    const json tags = MutagenTags(songs);
    for (const std::string& song : songs) {
        SCOPED_TRACE(song);
        EXPECT_EQ(tags[song]["pictures"], json::array({json({"image/png", "Cover", Hex(png)})}));
        EXPECT_TRUE(HasComment(tags[song]["comments"], "iTunNORM", "norm")) << tags[song]["comments"];
    }

    // Every picture of every file into one folder, named after the file.
    std::filesystem::create_directories(dir.file("covers"));
    // The three pictures have the same description and position, so the name of the song is what
    // keeps them from writing over one another in the common folder.
    const ToolResult extracted =
        RunTool({"picture", "extract", "-r", "--all", dir.file("album"), songs[2], "-o", dir.file("covers")});
    ASSERT_EQ(extracted.status, 0) << extracted.err;
    for (const char* name : {"a-1-Cover.png", "b-1-Cover.png", "c-1-Cover.png"})
        EXPECT_EQ(ReadFile(dir.file("covers/") + name), png) << name;

    // Removes by description and not by position, as the position may differ from file to file.
    // Just the album folder is given, so two files change and c.mp3 must keep its comment.
    const ToolResult uncommented = RunTool({"comment", "remove", "-r", "--description", "iTunNORM", dir.file("album")});
    ASSERT_EQ(uncommented.status, 0) << uncommented.err;
    EXPECT_EQ(SummaryOf(uncommented.err).changed, 2) << uncommented.err;
    // The last argument is the position of the picture, after three files. It is a number and has
    // to be told apart from a further file name.
    const ToolResult removed = RunTool({"picture", "remove", songs[0], songs[1], songs[2], "1"});
    ASSERT_EQ(removed.status, 0) << removed.err;
    const json after = MutagenTags(songs);
    for (const std::string& song : songs) {
        SCOPED_TRACE(song);
        EXPECT_TRUE(after[song]["pictures"].empty());
        // Compares two truth values: the comment is expected in c.mp3, which was outside the
        // folder, and in neither of the others. The plain comment below must have survived in all
        // three.
        EXPECT_EQ(HasComment(after[song]["comments"], "iTunNORM", "norm"), song == songs[2]);
        EXPECT_TRUE(HasComment(after[song]["comments"], "", "lame comment"));
    }
}

TEST_F(Cli, CommentsAreAddedAndRemovedButCustomFieldsStay)
{
    const std::string file = Put("song.mp3");
    // The tempo is stored as a comment with the description MusicMatch_Tempo, so it could be taken
    // for an ordinary one by the commands that list and remove comments.
    ASSERT_EQ(RunTool({"set", "--tempo", "Fast", file}).status, 0);
    ASSERT_EQ(RunTool({"comment", "add", file, "Hello there", "--description", "Greeting"}).status, 0);
    json comments = Tags(file)["comments"];
    EXPECT_TRUE(HasComment(comments, "Greeting", "Hello there")) << comments;

    const ToolResult shown = RunTool({"show", file});
    // The greeting is comment 2 although the tempo was written before it. The custom field has its
    // own row and takes no number, so the positions shown are those that comment remove accepts.
    EXPECT_TRUE(Contains(shown.out, "    Comment 2: \"Greeting\": Hello there\n")) << shown.out;
    EXPECT_TRUE(Contains(shown.out, "    Tempo       Fast\n")) << shown.out;

    const ToolResult past = RunTool({"comment", "remove", file, "3"});
    EXPECT_EQ(past.status, 1);
    // The tag holds three comment frames by now, but the custom field is not counted, so the
    // message says 2 and position 3 does not reach the tempo.
    EXPECT_TRUE(Contains(past.err, ": not written (error 9): no comment 3 (the tag has 2)\n")) << past.err;

    ASSERT_EQ(RunTool({"comment", "remove", file, "1"}).status, 0);
    comments = Tags(file)["comments"];
    EXPECT_FALSE(HasComment(comments, "", "lame comment")) << comments;

    // Even --all passes over the custom field: the tempo is the one comment frame that mutagen
    // still finds.
    ASSERT_EQ(RunTool({"comment", "remove", file, "--all"}).status, 0);
    EXPECT_EQ(Tags(file)["comments"], json::array({json({"MusicMatch_Tempo", "Fast"})}));
}

// ---- remove ----

TEST_F(Cli, CommentAddKeepsOneCommentPerDescription)
{
    struct Step {
        std::vector<std::string> args;
        std::vector<json> comments; // {description, text} after the step, in order
    };
    const std::string file = Put("song.mp3");
    // The description decides whether a comment is replaced or added. "two" takes the place of
    // "one", and "plain", given without a description, takes the place of lame's comment at the
    // front. A replaced comment keeps its position, so the lists can be compared in order.
    const Step steps[] = {
        {{"comment", "add", file, "one", "-d", "Notes"}, {{"", "lame comment"}, {"Notes", "one"}}},
        {{"comment", "add", file, "two", "-d", "Notes"}, {{"", "lame comment"}, {"Notes", "two"}}},
        {{"comment", "add", file, "plain"}, {{"", "plain"}, {"Notes", "two"}}},
        {{"comment", "add", file, "other", "-d", "Other"}, {{"", "plain"}, {"Notes", "two"}, {"Other", "other"}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.args[3]);
        ASSERT_EQ(RunTool(step.args).status, 0);
        const ToolResult shown = RunTool({"show", "--json", file});
        const json report = json::parse(shown.out);
        json comments = json::array();
        for (const json& c : report["id3v2"]["comments"])
            comments.push_back({c["description"], c["text"]});
        // The tool's own reading and mutagen's are held against the same list, so an error that
        // the tool made alike in writing and reading would still be found.
        EXPECT_EQ(comments, json(step.comments));
        EXPECT_EQ(Tags(file)["comments"], json(step.comments));
    }
}

TEST_F(Cli, RemoveTakesOffTheAskedTagsAndKeepsTheAudio)
{
    const Bytes original = SampleMp3();
    // The tag at the front and the 128 bytes of the trailer at the end are the two cuts from which
    // the expected files are made. The tag must be larger than its bare header, which rules out a
    // sample without a tag, where removing one would prove nothing.
    const std::size_t tagSize = ID3v2Size(original);
    ASSERT_GT(tagSize, 10u);
    const Bytes withoutV1(original.begin(), original.end() - 128);
    const Bytes withoutV2(original.begin() + static_cast<std::ptrdiff_t>(tagSize), original.end());
    const Bytes audio(original.begin() + static_cast<std::ptrdiff_t>(tagSize), original.end() - 128);
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        // A reference to one of the byte strings above, which are not copied into the table. They
        // are locals of the same test and live longer than the cases.
        const Bytes& expected;
    };
    const Case cases[] = {
        {"both by default", {}, audio},
        {"both named", {"--v1", "--v2"}, audio},
        {"trailer", {"--v1"}, withoutV1},
        {"ID3v2 tag", {"--v2"}, withoutV2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Put("song.mp3");
        std::vector<std::string> args = {"remove"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back(file);
        const ToolResult r = RunTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(SummaryOf(r.err).changed, 1);
        // The whole file is compared, so what is left must be the original bytes with nothing cut
        // short and no padding in place of the tag.
        EXPECT_TRUE(ReadFile(file) == c.expected);
    }
    // Nothing left to remove: the file is read, not changed.
    const std::string bare = Put("bare.mp3", audio);
    const ToolResult again = RunTool({"remove", bare});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(SummaryOf(again.err).changed, 0);
    EXPECT_TRUE(ReadFile(bare) == audio);

    // Many files in one call, a folder among them.
    std::filesystem::create_directories(dir.file("album"));
    const std::vector<std::string> many = {Put("album/one.mp3"), Put("album/two.mp3"), Put("three.mp3")};
    // The folder gives two files and the third is named directly. The trailer must stay in all of
    // them, as --v2 limits the removal to the tag.
    const ToolResult batch = RunTool({"remove", "--v2", "-r", dir.file("album"), many.back()});
    EXPECT_EQ(batch.status, 0) << batch.err;
    EXPECT_EQ(SummaryOf(batch.err).changed, 3) << batch.err;
    for (const std::string& file : many)
        EXPECT_TRUE(ReadFile(file) == withoutV2) << file;
}

// ---- copy ----

// copy gives other files the tags of one: the trailer, the frames reached
// by name, pictures and comments; what the other file had beside them goes.
TEST_F(Cli, CopyGivesFilesTheTagsOfAnother)
{
    const std::string source = Put("source.mp3");
    MakeImage(dir.file("front.png"));
    ASSERT_EQ(RunTool({"picture", "add", source, dir.file("front.png"), "-d", "Front"}).status, 0);
    // Changes the tag of the source alone. Its trailer keeps the values of the sample, so the two
    // tags differ in their dates, and copying one into the other would be noticed.
    ASSERT_EQ(RunTool({"set", "--v2", "--frame", "TPE2=The Band", "-y", "2024-03-05", source}).status, 0);
    const std::string bare = Put("bare.mp3", UntaggedMp3());
    const std::string other = Put("other.mp3", UntaggedMp3());
    // This file has a title that must be replaced and a composer that the source lacks, so the
    // copy also has to remove a frame. Its tag is of version 2.4, unlike that of the source.
    MutagenWriteTag(other, "TIT2(encoding=3, text=['Other']), TCOM(encoding=3, text=['Composer'])", 4);

    const ToolResult dry = RunTool({"copy", "-n", source, bare, other});
    ASSERT_EQ(dry.status, 0) << dry.err;
    EXPECT_TRUE(Contains(dry.out, "  TCOM: \"Composer\" -> (none)\n")) << dry.out;
    EXPECT_TRUE(Contains(dry.out, "  TIT2: \"Other\" -> \"Sample Song\"\n")) << dry.out;
    EXPECT_TRUE(ReadFile(bare) == UntaggedMp3());

    const ToolResult r = RunTool({"copy", source, bare, other});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SummaryOf(r.err).changed, 2) << r.err;
    const json tags = MutagenTags({source, bare, other});
    for (const std::string& file : {bare, other}) {
        SCOPED_TRACE(file);
        // Neither file had a trailer before, so copy adds one where the source has it. That
        // differs from set, which adds a trailer only with --v1.
        EXPECT_EQ(tags[file]["v1"], tags[source]["v1"]);
        EXPECT_EQ(tags[file]["pictures"], tags[source]["pictures"]);
        EXPECT_EQ(tags[file]["comments"], tags[source]["comments"]);
        for (const char* frame : {"TIT2", "TPE1", "TALB", "TRCK", "TCON", "TPE2"})
            EXPECT_EQ(tags[file]["v2"].value(frame, ""), tags[source]["v2"].value(frame, "")) << frame;
        EXPECT_FALSE(tags[file]["v2"].contains("TCOM")) << tags[file]["v2"];
    }
    // The ID3v2.3 date as TYER and TDAT; the ID3v2.4 tag keeps its version and takes it whole.
    ExpectFields(tags[bare], {{"v2", "TYER", "2024"}, {"v2", "TDAT", "0503"}});
    // The source keeps 5 March 2024 as TYER 2024 and TDAT 0503, day before month. In the tag of
    // version 2.4 the two are joined into TDRC 2024-03-05, and TYER must not appear beside it.
    ExpectFields(tags[other], {{"v2", "TDRC", "2024-03-05"}, {"v2", "TYER", nullptr}});

    // The file has the tags of the source by now, so copying them a second time must find nothing
    // to change.
    const ToolResult again = RunTool({"copy", source, bare});
    EXPECT_EQ(SummaryOf(again.err).changed, 0) << again.err;
    // The source is what cannot be read, so the message names it with "not copied from", and the
    // status is 1 for a failed run and not 2.
    const ToolResult missing = RunTool({"copy", dir.file("missing.mp3"), bare});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(Contains(missing.err, dir.file("missing.mp3") + ": not copied from (error 53): ")) << missing.err;
}

// ---- rename ----

std::vector<std::string> FilesBelow(const std::string& folder)
{
    // Gives the paths of the regular files relative to the folder and sorted, as the walk itself
    // has no fixed order. Folders are not listed, so an empty one that a command left behind would
    // not show; the rename test asks for that separately.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder));
    std::sort(files.begin(), files.end());
    return files;
}

// rename moves files to names made from their tags, characters that file
// systems reject replaced, never over a file that is there; -n moves nothing.
TEST_F(Cli, RenameMovesFilesToNamesFromTheirTagsAndNeverOverAnother)
{
    std::filesystem::create_directories(dir.file("in"));
    const std::string one = Put("in/one.mp3");
    const std::string two = Put("in/two.mp3");
    const std::string three = Put("in/three.mp3");
    // The two songs differ in their track, "3/12" here and "3" below, but both give 03 in the
    // name. That makes them compete for one name while the tag still tells which of them was
    // moved.
    ASSERT_EQ(RunTool({"set", "-q", "-a", "AC/DC", "-A", "High: Voltage?", "-T", "3/12", "-t", "T.N.T.", one}).status,
              0);
    ASSERT_EQ(RunTool({"set", "-q", "-a", "AC/DC", "-A", "High: Voltage?", "-T", "3", "-t", "T.N.T.", two}).status, 0);
    const std::string pattern = "%artist%/%album%/%track:02% %title%";
    const std::vector<std::string> before = FilesBelow(dir.path());

    const ToolResult dry = RunTool({"rename", "-n", "-p", pattern, "--to", dir.file("out"), one, three});
    ASSERT_EQ(dry.status, 0) << dry.err;
    // A slash inside a tag becomes an underscore, so AC/DC is one folder, while the slashes of the
    // pattern do divide folders. The colon and the question mark are replaced in the same way. The
    // track 3/12 gives 03 for "%track:02%", and the title that ends in a dot is followed by a
    // single dot before mp3.
    EXPECT_EQ(dry.out, one + " -> " + dir.file("out/AC_DC/High_ Voltage_/03 T.N.T.mp3") + "\n" + three + " -> " +
                           dir.file("out/Kestrel/Demo Album/07 Sample Song.mp3") + "\n");
    EXPECT_EQ(FilesBelow(dir.path()), before);
    // FilesBelow does not see empty folders, so the dry run is checked here for not having made
    // the target folder.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));

    // One worker, so that one is the first to take the name that both would have.
    const ToolResult r = RunTool({"rename", "-j", "1", "-p", pattern, "--to", dir.file("out"), one, two, three});
    EXPECT_EQ(r.status, 1) << r.err;
    // two would take the name that one took: it stays where it is.
    EXPECT_TRUE(Contains(r.err, two + ": not renamed (error 75): " + dir.file("out/AC_DC/High_ Voltage_/03 T.N.T.mp3") +
                                    ": " + one + " goes to that name\n"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "3 files: 2 read, 2 changed, 1 failed\n")) << r.err;
    // The files that were moved have left the folder "in", and the one that was refused is still
    // there under its old name.
    EXPECT_EQ(FilesBelow(dir.path()), (std::vector<std::string>{"in/two.mp3", "out/AC_DC/High_ Voltage_/03 T.N.T.mp3",
                                                                "out/Kestrel/Demo Album/07 Sample Song.mp3"}));
    // The total of 12 is in the tag of the first song alone, so this shows that it was the first
    // that got the name and that the second did not write over it.
    EXPECT_EQ(Tags(dir.file("out/AC_DC/High_ Voltage_/03 T.N.T.mp3"))["v2"].value("TRCK", ""), "3/12");

    // A file that has its name already is left alone.
    const ToolResult again =
        RunTool({"rename", "-p", "%track:02% %title%", dir.file("out/Kestrel/Demo Album/07 Sample Song.mp3")});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(SummaryOf(again.err).changed, 0) << again.err;
    // The mood can be set and shown, but it is not a field of rename's patterns, so this is a
    // usage error.
    EXPECT_EQ(RunTool({"rename", "-p", "%mood%", two}).status, 2);
}

// ---- dry run ----

// -n tells, file by file, what each writing command would change, old ->
// new, and writes nothing: the file keeps its bytes and its times.
TEST_F(Cli, DryRunTellsWhatWouldChangeAndWritesNothing)
{
    MakeImage(dir.file("front.png"));
    const std::string pngSize = std::to_string(ReadFile(dir.file("front.png")).size());
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "FILE" stands for the file
        std::vector<std::string> lines; // after the file's name; none: nothing would change
    };
    // The lines give the old value, an arrow and the new one, with (none) for what is absent. The
    // trailer shows the genre as its number, 8 -> 17, and the tag as text. Adding a comment
    // without a description replaces lame's, so it appears as a change of the frame. Cases without
    // lines ask for something that is already so.
    const Case cases[] = {
        {"set",
         {"set", "-n", "-t", "New", "-g", "Rock", "FILE"},
         {"  ID3v1 title: \"Sample Song\" -> \"New\"\n", "  ID3v1 genre: 8 -> 17\n",
          "  TIT2: \"Sample Song\" -> \"New\"\n", "  TCON: \"Jazz\" -> \"Rock\"\n"}},
        {"set, frame removed",
         {"set", "--dry-run", "--frame", "TALB=", "FILE"},
         {"  TALB: \"Demo Album\" -> (none)\n"}},
        {"set, nothing new", {"set", "-n", "-t", "Sample Song", "FILE"}, {}},
        {"picture add",
         {"picture", "add", "-n", "-d", "Front", "FILE", dir.file("front.png")},
         {"  APIC 1: (none) -> \"Front\", image/png, " + pngSize + " bytes ("}},
        {"comment add",
         {"comment", "add", "-n", "FILE", "Hello"},
         {"  COMM \"\" eng: \"lame comment\" -> \"Hello\"\n"}},
        {"comment remove", {"comment", "remove", "-n", "FILE", "1"}, {"  COMM \"\" eng: \"lame comment\" -> (none)\n"}},
        {"picture remove, none there", {"picture", "remove", "-n", "FILE", "--all"}, {}},
        {"remove",
         {"remove", "-n", "FILE"},
         {"  ID3v2 tag: ", " bytes -> (none)\n", "  ID3v1 trailer: 128 bytes -> (none)\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Put("song.mp3");
        const struct timespec hourAgo = AnHourOld(file);
        const ToolResult r = RunTool(WithFile(c.args, file));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(ReadFile(file) == SampleMp3());
        EXPECT_TRUE(SameTime(ModificationTime(file), hourAgo));
        // Each run has one file, so the count in the summary is 1 when the case lists changes and
        // 0 when it lists none.
        const std::string count = c.lines.empty() ? "0" : "1";
        EXPECT_TRUE(Contains(r.err, "1 file: 1 read, " + count + " would change, 0 failed\n")) << r.err;
        if (c.lines.empty()) {
            EXPECT_EQ(r.out, "");
            continue;
        }
        // The report must begin with the name of the file on a line of its own. The changes are
        // then looked for one by one, whatever else is listed between them.
        EXPECT_EQ(r.out.rfind(file + "\n", 0), 0u) << r.out;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Contains(r.out, line)) << "missing: " << line << "\nin:\n" << r.out;
    }
}

// ---- failed writes ----

TEST_F(Cli, AFailedWriteLeavesTheFileAsItWas)
{
    MakeImage(dir.file("front.png"));
    struct Case {
        const char* name;
        std::vector<std::string> args; // "FILE" stands for the file
        // Says what is made read-only, and so which kind of write the case exercises: a new file
        // beside the old one needs the right to write in the folder, while a write in place needs
        // the right to write the file.
        bool lockFolder;               // else the file itself is read-only
    };
    // The short title "New" fits into the tag as it is and is written in place, so locking the
    // file is enough to make it fail. The title of 200 characters needs a larger tag and thus a
    // new file, which a locked folder refuses.
    const Case cases[] = {
        // A tag of another size goes to a new file beside the old one.
        {"longer tag", {"set", "-t", std::string(200, 'x'), "FILE"}, true},
        {"picture added", {"picture", "add", "FILE", dir.file("front.png")}, true},
        {"comment added", {"comment", "add", "FILE", "A comment long enough to need more room"}, true},
        // The trailer could go in place, but not without the ID3v2 tag.
        {"both tags removed", {"remove", "FILE"}, true},
        {"ID3v2 tag removed", {"remove", "--v2", "FILE"}, true},
        {"trailer set", {"set", "--v1", "-t", "New", "FILE"}, false},
        {"both tags set", {"set", "-t", "New", "FILE"}, false},
        {"trailer removed", {"remove", "--v1", "FILE"}, false},
        {"comment removed", {"comment", "remove", "FILE", "1"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(dir.file("locked"));
        const std::string file = Put("locked/song.mp3");
        std::vector<std::string> args = c.args;
        std::replace(args.begin(), args.end(), std::string("FILE"), file);
        ToolResult r;
        {
            // The lock lasts for this block. It has to be gone before the next case, whose Put
            // writes into the same folder and over the same file.
            const ReadOnlyFile locked(c.lockFolder ? dir.file("locked") : file);
            r = RunTool(args, Privileges::PermissionBitsBind);
        }
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_TRUE(Contains(r.err, file + ": not written (error 70): ")) << r.err;
        // A file that must be made anew names the folder that refused it.
        if (c.lockFolder) {
            EXPECT_TRUE(Contains(r.err, ": not written (error 70): " + dir.file("locked") + ": ")) << r.err;
            EXPECT_TRUE(Contains(r.err, "no new file can be made in this folder")) << r.err;
        }
        EXPECT_TRUE(ReadFile(file) == SampleMp3());
        // The song must be alone in its folder: a temporary file that was begun and then given up
        // would be a second name here.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("locked")))
            left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{"song.mp3"});
    }
}

// ---- usage ----

TEST_F(Cli, UsageErrorsExitWithTwoAndAShortHelpAndTouchNothing)
{
    const std::string file = Put("song.mp3");
    // The list covers missing commands and arguments, unknown options, and values out of range or
    // malformed, such as genre 300, track 300 or month 13. Other entries contradict themselves: a
    // position together with --all, two songs for one output file, or --v1 with a custom field
    // that is kept in the ID3v2 tag. Options that ask for no change, as in "set -n
    // --preserve-times", count as errors too.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate", file},
        {"show"},
        {"show", "-j", "0", file},
        {"show", "--colour", file},
        {"set", file},
        {"set", "-g", "300", file},
        {"set", "-T", "seven", file},
        {"set", "--v1", "--tempo", "Fast", file},
        {"set", "--frame", "XYZW=1", file},
        {"set", "--frame", "TIT2", file},
        {"set", "--frame", "APIC=x", file},
        {"set", "-t"},
        {"picture", file},
        {"picture", "add", file},
        {"picture", "extract", file},
        {"picture", "extract", file, "0", "-o", dir.file("out")},
        {"picture", "remove", file},
        {"picture", "remove", file, "1", "--all"},
        {"comment", "add", file},
        {"comment", "add", file, ""},
        {"comment", "remove", file},
        {"remove"},
        {"remove", "--v3", file},
        {"comment"},
        {"genres", "extra"},
        {"typelib", "extra"},
        {"show", "-j", "many", file},
        {"set", "-T", "300", file},
        {"picture", "add", "--all", file, dir.file("front.png")},
        {"picture", "remove", file, "0"},
        {"comment", "remove", file, "first"},
        {"set", "-y", "99", file},
        {"set", "-y", "2026-13-01", file},
        {"set", "-y", "2026-05", file},
        {"set", "--frame", "TXXX=x", file},
        {"set", "--frame", "PCNT=many", file},
        {"set", "-T", "7/", file},
        {"copy", file},
        {"rename", file},
        {"rename", "-p", "%artist", file},
        {"rename", "-p", "%nope%", file},
        {"rename", "-p", "%track:x%", file},
        {"picture", "extract", "--all", file, "-o", "-"},
        {"picture", "extract", file, file, "-o", dir.file("out")},
        {"picture", "extract", file, "2", "--all", "-o", dir.file("out")},
        {"comment", "remove", file, "1", "--description", "x"},
        {"remove", "--force", file},
        {"help", "frobnicate"},
        {"set", "-n", "--preserve-times", file},
        {"set", "--v2", "-T", "/12", file},
        {"set", "--v2", "-T", "7/x", file},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string line;
        for (const std::string& arg : args)
            line += arg + " ";
        SCOPED_TRACE(line);
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_TRUE(Contains(r.err, "Usage: kestrel")) << r.err;
        EXPECT_TRUE(Contains(r.err, "--help")) << r.err;
        // The help goes to standard error, so a program that reads the output of the tool does not
        // take it for a report.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // One look after the loop covers the whole list: a single command that wrote to the song
    // before it refused its arguments would leave other bytes.
    EXPECT_EQ(ReadFile(file), SampleMp3());
    EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
    EXPECT_TRUE(Contains(RunTool({"frobnicate", file}).err, "kestrel: unknown command 'frobnicate'\n"));
}

TEST_F(Cli, HelpAndVersionExitWithZero)
{
    const ToolResult help = RunTool({"set", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(Contains(help.out, "-T,--track")) << help.out;
    const ToolResult version = RunTool({"--version"});
    EXPECT_EQ(version.status, 0);
    // Two version numbers are expected, that of the tool and that of the library. The pattern asks
    // for their form and not for their values, so it holds for later versions.
    EXPECT_TRUE(
        std::regex_search(version.out, std::regex(R"(^kestrel \d+\.\d+\.\d+ \(Kestrel library \d+\.\d+\.\d+\)\n$)")))
        << version.out;

    const struct {
        std::vector<std::string> args;
        const char* shows; // a part of the output
    } helps[] = {
        {{"help"}, "Usage: kestrel [OPTIONS] SUBCOMMAND"},
        {{"help", "set"}, "Usage: kestrel set [OPTIONS]"},
        {{"help", "picture", "extract"}, "Usage: kestrel picture extract [OPTIONS]"},
        {{"--help-all"}, "picture"},
        // The manual of each command follows its options.
        {{"help"}, "LINKS AND RECORDS"},
        {{"help", "rename"}, "%track:02% pads with zeros"},
        {{"help", "comment"}, "a new comment (comment add, set -c) has the language of --lang"},
        {{"help", "show"}, "\"<N bytes, not read>\""},
    };
    for (const auto& h : helps) {
        SCOPED_TRACE(h.shows);
        const ToolResult r = RunTool(h.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(Contains(r.out, h.shows)) << r.out;
    }
    // Asking for help on a command that does not exist is a usage error, even though help
    // otherwise exits with 0.
    EXPECT_EQ(RunTool({"help", "picture", "paint"}).status, 2);
}

// cmake --install puts the man page, made from the help texts, and the bash
// completion, which asks the tool for its commands and options, beside it.
TEST_F(Cli, InstallBringsTheManPageAndTheBashCompletion)
{
    // The path of the tool has its build folder two levels up, which is the folder that cmake
    // --install needs. The install goes into the folder of the test and not into the system.
    const std::string build = std::filesystem::path(KESTREL_TOOL_PATH).parent_path().parent_path();
    const CommandResult installed = RunCommand("cmake --install " + ShellQuote(build) + " --component tool --prefix " +
                                               ShellQuote(dir.path()) + " >/dev/null");
    ASSERT_EQ(installed.status, 0);
    const std::string man = dir.file("share/man/man1/kestrel.1");
    ASSERT_TRUE(std::filesystem::exists(man));
    // Reads the page once and turns its bytes into a string, so that the checks below can search
    // it as text.
    const std::string page = [&] {
        const Bytes bytes = ReadFile(man);
        return std::string(bytes.begin(), bytes.end());
    }();
    // roff writes a hyphen as \-.
    for (const char* part : {".TH KESTREL", R"(\-\-dry\-run)", R"(\-\-preserve\-times)", "picture"})
        EXPECT_TRUE(Contains(page, part)) << part;
    // A section for each command, those of picture and comment included,
    // with its options, and one of examples.
    for (const char* part : {".SH \"KESTREL SHOW\"", ".SH \"KESTREL PICTURE EXTRACT\"", ".SH \"KESTREL COMMENT ADD\"",
                             ".SH \"KESTREL RENAME\"", ".SH \"KESTREL CHAPTERS IMPORT\"", ".SH EXAMPLES",
                             R"(\-\-description)", R"(\-\-output)", R"(\-\-ffmetadata)"})
        EXPECT_TRUE(Contains(page, part)) << part;

    const std::string completion = dir.file("share/bash-completion/completions/kestrel");
    ASSERT_TRUE(std::filesystem::exists(completion));
    // Plays the part of the shell: it loads the installed script, fills the variables that bash
    // sets for a completion, calls its function and prints the answers, separated by spaces. The
    // words are split by the shell, and "current" is the index of the word being completed, where
    // 0 is the tool itself.
    const auto complete = [&](const std::string& words, int current) {
        return RunCommand("bash -c " + ShellQuote("source " + ShellQuote(completion) + "; COMP_WORDS=(" +
                                                  ShellQuote(KESTREL_TOOL_PATH) + " " + words + "); COMP_CWORD=" +
                                                  std::to_string(current) + "; _kestrel; echo \"${COMPREPLY[*]}\""))
            .output;
    };
    EXPECT_EQ(complete("pic", 1), "picture\n");
    EXPECT_EQ(complete("picture ex", 2), "extract\n");
    EXPECT_TRUE(Contains(complete("set --dry", 2), "--dry-run")) << complete("set --dry", 2);
    // After a file name the command's options are still offered, and no commands.
    EXPECT_TRUE(Contains(complete("set song.mp3 --dry", 3), "--dry-run")) << complete("set song.mp3 --dry", 3);
    // The type option belongs to picture add, so it is found even though a file name stands
    // between the command and the word. An answer with nothing to offer is a bare newline, the
    // form that the checks below expect.
    EXPECT_EQ(complete("picture add song.mp3 --ty", 4), "--type\n");
    // Options that only the manual below the options names are not offered.
    EXPECT_EQ(complete("comment add song.mp3 --ty", 4), "\n");
    // The word after "picture" is a file name, so the place for a subcommand has passed and "ex"
    // must no longer become "extract".
    EXPECT_EQ(complete("picture song.mp3 ex", 3), "\n");
    // chapters takes files and has commands: both are offered.
    EXPECT_EQ(complete("chapters imp", 2), "import\n");
    EXPECT_TRUE(Contains(complete("chapters " + dir.path() + "/sh", 2), dir.path() + "/share"))
        << complete("chapters " + dir.path() + "/sh", 2);
}

// ---- batch ----

TEST_F(Cli, BatchOf500FilesWithBadOnesDoesAllGoodOnesAndExitsWithOne)
{
    const Bytes sample = SampleMp3();
    std::filesystem::create_directories(dir.file("batch"));
    std::vector<std::string> good;
    for (int i = 0; i < 500; ++i) {
        char name[32];
        // Three digits give the 500 files names of the same length, from good000 to good499, and
        // these fit into the buffer of 32 characters with the folder in front.
        std::snprintf(name, sizeof name, "batch/good%03d.mp3", i);
        good.push_back(Put(name, sample));
    }
    // The tag claims more bytes than the whole file holds.
    Bytes truncated = sample;
    // The size bytes 0, 6, 0 and 0 stand for 6 * 16384 = 98304 bytes after the header.
    truncated[6] = 0x00;
    truncated[7] = 0x06;
    truncated[8] = 0x00;
    truncated[9] = 0x00;
    // Holds the contents next to the expected message, because a file that fails must come out of
    // the run with the bytes it had before.
    struct Bad {
        std::string name;
        Bytes bytes;
        std::string error;
    };
    // The order matters: the lines below lock the last entry and take the read permission from the
    // one before it. New cases belong in front of these two.
    const std::vector<Bad> bad = {
        {Put("batch/empty.mp3", {}), {}, ": not written (error 13): "},
        {Put("batch/notes.mp3", FromText("shopping list")), FromText("shopping list"), ": not written (error 13): "},
        {Put("batch/truncated.mp3", truncated), truncated, ": not written (error "},
        {Put("batch/unreadable.mp3", sample), sample, ": not written (error 70): permission denied\n"},
        {Put("batch/readonly.mp3", sample), sample, ": not written (error 70): permission denied\n"},
    };
    const ReadOnlyFile readOnly(bad.back().name);
    const std::string unreadable = bad[bad.size() - 2].name;
    ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
    const std::string missing = dir.file("missing.mp3");
    // A link to itself fails for root too, in the library's open.
    const std::string loop = dir.file("batch/loop.mp3");
    std::filesystem::create_symlink(loop, loop);

    // The tool runs with four workers and with permission bits that bind, so that the unreadable
    // and the read-only file fail even when the tests run as root. The missing file is named
    // beside the folder, since a walk could not find it.
    const ToolResult r =
        RunTool({"set", "-j", "4", "-r", "-t", "Batch Title", "-a", "Batch Artist", dir.file("batch"), missing},
                Privileges::PermissionBitsBind);
    ::chmod(unreadable.c_str(), 0644);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(Contains(r.err, missing + ": not written (error 53): no such file or directory\n")) << r.err;
    EXPECT_TRUE(Contains(r.err, loop + ": not written (error 52): too many levels of symbolic links\n")) << r.err;
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        EXPECT_TRUE(Contains(r.err, b.name + b.error)) << r.err;
        EXPECT_TRUE(ReadFile(b.name) == b.bytes);
    }
    // Every line on standard error but the summary names one failed file,
    // its error number and a message.
    static const std::regex errorLine(R"(kestrel: (.+): not written \(error (\d+)\): (.+))");
    std::vector<std::string> failedFiles;
    for (const std::string& line : Lines(r.err)) {
        std::smatch m;
        // A line that does not have the form of an error must be the last one and a summary.
        // Messages that two workers had mixed into one another would fail here.
        if (std::regex_match(line, m, errorLine))
            failedFiles.push_back(m[1]);
        else
            EXPECT_TRUE(line == Lines(r.err).back() && SummaryOf(line).files > 0) << line;
    }
    // Both lists are sorted before they are compared, so the order in which the failures were
    // reported does not matter, but a file reported twice or left out does.
    std::sort(failedFiles.begin(), failedFiles.end());
    std::vector<std::string> expectedFailed = {missing, loop};
    for (const Bad& b : bad)
        expectedFailed.push_back(b.name);
    std::sort(expectedFailed.begin(), expectedFailed.end());
    EXPECT_EQ(failedFiles, expectedFailed) << r.err;

    const Summary s = SummaryOf(r.err);
    // 502 is the 500 good files, the missing one and the link to itself; the five bad ones make it
    // 507. Of these, 500 are changed and seven fail, so no file is counted twice or lost.
    EXPECT_EQ(s.files, 502 + static_cast<int>(bad.size()));
    EXPECT_EQ(s.changed, 500);
    EXPECT_EQ(s.failed, 2 + static_cast<int>(bad.size()));

    // One call reads the 500 files. Both tags are checked for the two new values, and the album
    // shows that the rest of the ID3v2 tag was kept.
    const json tags = MutagenTags(good);
    for (const std::string& file : good) {
        SCOPED_TRACE(file);
        const json& t = tags[file];
        EXPECT_EQ(t["v1"].value("TIT2", ""), "Batch Title");
        EXPECT_EQ(t["v1"].value("TPE1", ""), "Batch Artist");
        EXPECT_EQ(t["v2"].value("TIT2", ""), "Batch Title");
        EXPECT_EQ(t["v2"].value("TPE1", ""), "Batch Artist");
        EXPECT_EQ(t["v2"].value("TALB", ""), "Demo Album");
    }
    // No temporary file of any update stayed beside the files.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.file("batch")))
        ++count;
    // The folder holds the 500 good files, the link to itself and the five bad ones, which makes
    // 506. The missing file was named outside this folder and is not counted.
    EXPECT_EQ(count, 501 + bad.size());
}

TEST_F(Cli, AFileNamedManyTimesIsWrittenOneWorkerAtATime)
{
    const std::string file = Put("song.mp3", UntaggedMp3());
    const std::string link = dir.file("link.mp3");
    // The song now has three names: its own, a symbolic link and a hard link. The hard link has a
    // path of its own that leads to no other, so comparing resolved paths would not show that the
    // two are one file.
    const std::string hard = dir.file("hard.mp3");
    std::filesystem::create_symlink(file, link);
    std::filesystem::create_hard_link(file, hard);
    // Every write changes the size of the tag, so that two writers of the
    // file at once would leave pieces of tags before the audio.
    const std::string longText(3000, 'x');
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Long and short take turns, so in each round the first write finds a tag with other
        // values and another size than it is to have.
        const std::string title = round % 2 == 0 ? longText : "short";
        std::vector<std::string> args = {"set", "-q", "-j", "8", "--v2", "-t", title, "--frame", "TCOM=" + title};
        // Twenty times three names make 60 arguments for eight workers, so several of them are
        // likely to reach the same file at the same moment.
        for (int i = 0; i < 20; ++i) {
            for (const std::string& name : {file, link, hard})
                args.push_back(name);
        }
        const ToolResult r = RunTool(args);
        ASSERT_EQ(r.status, 0) << r.err;
        const Bytes bytes = ReadFile(file);
        // Whatever follows the tag must be the untagged song to the last byte. A piece of an older
        // tag left in between, or audio cut off by another writer, would make the two differ.
        const Bytes audio(bytes.begin() + static_cast<std::ptrdiff_t>(ID3v2Size(bytes)), bytes.end());
        EXPECT_TRUE(audio == UntaggedMp3());
        EXPECT_EQ(Tags(file)["v2"].value("TIT2", ""), title);
    }
}

TEST_F(Cli, AnErrorLineNamesTheFileOnce)
{
    Bytes truncated = SampleMp3();
    truncated[7] = 0x06; // the tag claims more bytes than the file holds
    struct Case {
        const char* name;
        std::string file;
        const char* line; // after "kestrel: FILE: "
    };
    const Case cases[] = {
        {"truncated", Put("truncated.mp3", truncated),
         "not written (error 57): the ID3v2 tag runs past the end of the file\n"},
        {"read-only", Put("readonly.mp3"), "not written (error 70): permission denied\n"},
    };
    // The lock is on the second case by its position in the table, so the order of the two entries
    // matters. It lasts until the end of the test.
    const ReadOnlyFile readOnly(cases[1].file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult r = RunTool({"set", "-q", "--v2", "-t", "X", c.file}, Privileges::PermissionBitsBind);
        EXPECT_EQ(r.status, 1);
        // Compares the whole of standard error and not a part of it. With -q there is no summary,
        // so a second mention of the file or a second line would fail the test.
        EXPECT_EQ(r.err, "kestrel: " + c.file + ": " + c.line);
    }
}

TEST_F(Cli, ProgressBarShowsOnlyOnATerminalOnceARunIsLong)
{
    // Enough reports to fill the pipe, so that the tool waits for its reader.
    std::filesystem::create_directories(dir.file("many"));
    for (int i = 0; i < 200; ++i)
        Put("many/song" + std::to_string(i) + ".mp3");
    // A short run: few files, so that it stays well under a second also in a
    // sanitizer build on a busy machine.
    std::filesystem::create_directories(dir.file("few"));
    for (int i = 0; i < 3; ++i)
        Put("few/song" + std::to_string(i) + ".mp3");
    struct Case {
        const char* name;
        const char* folder;
        int files;
        int readerDelay;
        ErrorStream errors;
        bool bar;
    };
    // The bar needs two things, a terminal and a run that lasts, and the last two cases take one
    // of them away in turn. The slow reader is what makes the run of 200 files long, so the test
    // does not rely on how fast the machine is.
    const Case cases[] = {
        {"long run on a terminal", "many", 200, 2, ErrorStream::Terminal, true},
        {"short run on a terminal", "few", 3, 0, ErrorStream::Terminal, false},
        {"long run into a file", "many", 200, 2, ErrorStream::File, false},
    };
    // The bar is drawn after a carriage return, so it covers the one before it on the same line:
    // marks and dots in brackets, the count of files and the seconds. The sequence at the end
    // clears what a longer line would have left behind.
    static const std::regex bar(R"(\r\[#*\.*\] \d+/\d+ files  \d+\.\d s\x1b\[K)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult r = RunToolBehindSlowReader({"show", "-r", dir.file(c.folder)}, c.readerDelay, c.errors);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::regex_search(r.err, bar), c.bar) << r.err;
        // The bar is taken off the line before the summary, which ends the output.
        const std::string count = std::to_string(c.files);
        // A terminal turns the newline into a carriage return and a newline on output, whereas a
        // file receives the newline alone.
        const std::string summary = count + " files: " + count + " read, 0 changed, 0 failed" +
                                    std::string(c.errors == ErrorStream::Terminal ? "\r\n" : "\n");
        if (c.bar) {
            // The carriage return and the clearing sequence in front of the summary take the bar
            // off the line. More text must stand before them, as the bar has been drawn at least
            // once.
            const std::string last = "\r\x1b[K" + summary;
            EXPECT_TRUE(r.err.size() > last.size() && r.err.compare(r.err.size() - last.size(), last.size(), last) == 0)
                << r.err;
        } else {
            // Without a bar the summary is the whole of standard error, so no trace of a drawing
            // or of a clearing sequence may be in it.
            EXPECT_EQ(r.err, summary);
        }
    }
}

// ---- genres, typelib ----

// ---- clean ----

// What killed writes left: old ones are removed, a copy back cut short is
// finished, and whatever a live process holds, or is too recent to tell,
// stays.
TEST_F(Cli, CleanRemovesLeftoversButNothingALiveWriteHolds)
{
    const ScopedTempFolder temp;
    ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0755), 0);
    // Sets both times of a file back by an hour and returns its path, so that it can be wrapped
    // around Put. The age is what lets clean take a leftover as abandoned; the file named young1
    // is left without it and must stay.
    const auto old = [](const std::string& path) {
        const struct timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), hourAgo, 0), 0);
        return path;
    };
    const std::string newFile = old(Put(".song.mp3.kestrel-AbC123", Bytes(1000, 1)));
    const std::string deeper = old(Put("sub/.deep.mp3.kestrel-Zz9Zz9", Bytes(10, 2)));
    // This leftover lies in the folder for temporary files and not below the folder given to
    // clean, which must look there as well.
    const std::string tagCopy = temp.path() + "/ID3aB3dE5";
    WriteFile(tagCopy, Bytes(10, 3));
    old(tagCopy);
    const std::string recent = Put(".song.mp3.kestrel-young1", Bytes(10, 4));
    const std::string held = old(Put(".held.mp3.kestrel-hEld00", Bytes(10, 5)));
    const std::string locked = old(Put(".lock.mp3.kestrel-l0cked", Bytes(10, 6)));
    // The test process itself plays the live writer. It holds one file open and has a lock on the
    // other, and both descriptors must stay open until clean has run; closing them sooner would
    // make the files look abandoned.
    const int heldFd = ::open(held.c_str(), O_RDONLY);
    const int lockedFd = ::open(locked.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lockedFd, LOCK_EX), 0);
    // The song gets a second name by a hard link, so its new contents have to be copied back into
    // the same file; a new file put in its place would leave the other name with the old ones. The
    // 16 MiB of data make the copy long enough to be interrupted.
    const std::string song = Put("linked.mp3", Concat({Numbered(100, 1), Numbered(16u << 20, 2)}));
    ASSERT_EQ(::link(song.c_str(), dir.file("other.mp3").c_str()), 0);
    // Replaces the first 100 bytes with 5000 others and tells whether the process was killed in
    // the middle of the copy. That depends on timing, so the test accepts both outcomes and uses
    // the answer further down.
    const bool cutShort = KillDuringCopyBack(song, 100, Numbered(5000, 3), 0);
    const std::string unrelated = Put(".song.mp3.kestrel-toolong", Bytes(10, 7));

    // The dry run comes first, while the leftovers are still there, and must name them without
    // removing them.
    const ToolResult dry = RunTool({"clean", "-r", "-n", dir.path()});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_TRUE(Contains(dry.out, "would remove " + newFile)) << dry.out;
    EXPECT_TRUE(std::filesystem::exists(newFile));

    const ToolResult r = RunTool({"clean", "-r", dir.path()});
    ::close(heldFd);
    ::close(lockedFd);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& gone : {newFile, deeper, tagCopy}) {
        EXPECT_TRUE(Contains(r.out, "removed " + gone)) << r.out;
        EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
    }
    for (const std::string& kept : {recent, held, locked, unrelated})
        EXPECT_TRUE(std::filesystem::exists(kept)) << kept;
    // The song must have its new contents in either case: because the copy had ended in time, or
    // because clean finished it. The message tells which of the two went wrong.
    EXPECT_EQ(ReadFile(song), Concat({Numbered(5000, 3), Numbered(16u << 20, 2)}))
        << (cutShort ? "the copy back was not finished" : "the copy back was not cut short");
    // The other name still leads to the same file, so finishing the copy did not replace the song
    // with a new one.
    EXPECT_EQ(ReadFile(dir.file("other.mp3")), ReadFile(song));
    // Clean has something to finish, and to report, only if the copy was really interrupted.
    if (cutShort) {
        EXPECT_TRUE(Contains(r.out, "finished ")) << r.out;
    }
}

TEST_F(Cli, GenresListsTheTable)
{
    const ToolResult r = RunTool({"genres"});
    ASSERT_EQ(r.status, 0);
    const std::vector<std::string> lines = Lines(r.out);
    // The genres run from 0 to 147, so there are 148 lines and the index of a line is the number
    // of its genre. The numbers are set to a width of three, which is why 0 has two spaces in
    // front and 147 none.
    ASSERT_EQ(lines.size(), 148u);
    EXPECT_EQ(lines[0], "  0 Blues");
    EXPECT_EQ(lines[17], " 17 Rock");
    EXPECT_EQ(lines[147], "147 Synth Pop");
}

TEST_F(Cli, TypelibPrintsTheTypeDescription)
{
    const ToolResult r = RunTool({"typelib"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The tool must print the text of the library as it is, with nothing added on either stream.
    // The names below are looked for so that an empty or shortened text on both sides would not
    // pass.
    EXPECT_EQ(r.out, TypeLibraryText());
    EXPECT_EQ(r.err, "");
    for (const char* name : {"ID3Tag", "PicturesV2", "CommentsV2", "GetFrameV2", "UpdateID3v1v2Tag"})
        EXPECT_TRUE(Contains(r.out, name)) << name;
    EXPECT_EQ(r.out, TypeLibraryText());
}

} // namespace
} // namespace kestrel::test
