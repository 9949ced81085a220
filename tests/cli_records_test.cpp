// The tool and records of writes beside a song: show tells of them and
// writes nothing; set, remove and clean finish a genuine one and leave one
// that another user planted, saying so.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/RedoRecords.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A song and the content a write was to give it: the title of its ID3v1
// trailer becomes "Forged Song" (attacker's) or "Wanted Song" (a genuine
// write).
struct Planted {
    std::string song, record;
    Bytes old, fresh;
};

Planted MakeSong(const TempDir& dir, const std::string& title)
{
    Planted p{dir.file("song.mp3"), "", SampleMp3(), {}};
    WriteFile(p.song, p.old);
    p.fresh = p.old;
    const std::string from = "Sample Song";
    const auto at = std::search(p.fresh.end() - 128, p.fresh.end(), from.begin(), from.end());
    std::copy(title.begin(), title.end(), at);
    p.record = RecordPathOf(p.song);
    return p;
}

// Another user, who may write the folder but not the song, plants a record
// that would write their bytes into it: root's show, set, remove and clean
// leave both as they are and name the record. In a sticky folder too.
TEST(CliRecords, ARecordThatAnotherUserPlantedIsNamedAndNeverFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run as another user";
    for (const mode_t folderMode : {mode_t{0777}, mode_t{01777}}) {
        SCOPED_TRACE(folderMode == 0777 ? "0777" : "1777");
        TempDir dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), folderMode), 0);
        const Planted p = MakeSong(dir, "Forged Song");
        const Bytes forged = RecordBytes(RecordFor(p.song, p.fresh, 0));
        const Outcome planted = RunUnprivileged([&] {
            WriteFile(p.record, forged);
            return 0;
        });
        ASSERT_EQ(planted.result, 0);
        const std::string why = p.record + ": belongs to neither the file's owner nor you";

        const ToolResult shown = RunTool({"show", p.song});
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_TRUE(Contains(shown.out, "\n  Pending: " + why)) << shown.out;
        EXPECT_TRUE(Contains(shown.out, "Sample Song")) << shown.out;
        const ToolResult asJson = RunTool({"show", "--json", p.song});
        EXPECT_EQ(asJson.status, 0) << asJson.err;
        EXPECT_TRUE(Contains(json::parse(asJson.out)["pending_copy"].get<std::string>(), why)) << asJson.out;

        for (const std::vector<std::string>& write :
             {std::vector<std::string>{"set", "-t", "Root's title", p.song}, {"remove", p.song}}) {
            const ToolResult r = RunTool(write);
            EXPECT_EQ(r.status, 1) << write[0];
            EXPECT_TRUE(Contains(r.err, why)) << r.err;
        }
        // A link in a record's place is listed and left too.
        const std::string other = dir.file("other.mp3");
        WriteFile(other, p.old);
        const std::string link = RecordPathOf(other);
        ASSERT_EQ(::symlink("/etc/passwd", link.c_str()), 0);
        const ToolResult cleaned = RunTool({"clean", "-r", dir.path()});
        EXPECT_EQ(cleaned.status, 1);
        EXPECT_TRUE(Contains(cleaned.err, link + ": is no regular file")) << cleaned.err;
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_TRUE(Contains(cleaned.err, p.record + ": belongs to neither the file's owner nor you")) << cleaned.err;
        EXPECT_TRUE(Contains(cleaned.err, "not acted on, left as it is")) << cleaned.err;

        EXPECT_EQ(ReadFile(p.song), p.old);
        EXPECT_EQ(ReadFile(p.record), forged);
    }
}

// A genuine record of a write cut short: show reads the file as it is and
// tells of it, without writing; clean finishes the write, and so does set
// (which then asks for the file to be read again: its read was of the cut
// file) and remove.
TEST(CliRecords, AWriteCutShortIsShownThenFinishedByCleanSetAndRemove)
{
    for (const char* finisher : {"clean", "set", "remove"}) {
        SCOPED_TRACE(finisher);
        TempDir dir;
        const Planted p = MakeSong(dir, "Wanted Song");
        WriteFile(p.record, RecordBytes(RecordFor(p.song, p.fresh, 0)));
        ASSERT_EQ(::chmod(p.record.c_str(), 0600), 0);

        const ToolResult shown = RunTool({"show", p.song});
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_TRUE(Contains(shown.out, "\n  Pending: " + p.record + ": a write of this file was cut short"))
            << shown.out;
        EXPECT_TRUE(Contains(shown.out, "Sample Song")) << shown.out;
        EXPECT_EQ(ReadFile(p.song), p.old);
        EXPECT_TRUE(std::filesystem::exists(p.record));

        const std::string name = finisher;
        if (name == "clean") {
            const ToolResult r = RunTool({"clean", dir.path()});
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(Contains(r.out, "finished " + p.record)) << r.out;
            EXPECT_EQ(ReadFile(p.song), p.fresh);
        } else if (name == "set") {
            const ToolResult first = RunTool({"set", "-A", "Other album", p.song});
            EXPECT_EQ(first.status, 1);
            EXPECT_TRUE(Contains(first.err, "read the file again")) << first.err;
            EXPECT_EQ(ReadFile(p.song), p.fresh);
            const ToolResult again = RunTool({"set", "-A", "Other album", p.song});
            EXPECT_EQ(again.status, 0) << again.err;
            const json tags = MutagenTags({p.song})[p.song];
            EXPECT_EQ(tags["v1"]["TIT2"], "Wanted Song");
            EXPECT_EQ(tags["v2"]["TALB"], "Other album");
        } else {
            const ToolResult r = RunTool({"remove", p.song});
            EXPECT_EQ(r.status, 0) << r.err;
            const Bytes now = ReadFile(p.song);
            EXPECT_EQ(MutagenTags({p.song})[p.song]["v2"], nullptr);
            EXPECT_EQ(MutagenTags({p.song})[p.song]["v1"], nullptr);
            EXPECT_LT(now.size(), p.fresh.size());
        }
        EXPECT_FALSE(std::filesystem::exists(p.record));
        const ToolResult after = RunTool({"show", "--json", p.song});
        EXPECT_TRUE(json::parse(after.out)["pending_copy"].is_null()) << after.out;
    }
}

} // namespace
} // namespace kestrel::test
