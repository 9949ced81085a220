// Tags made to exhaust a reader: a compressed frame that inflates a
// thousandfold, chapter frames nested twenty thousand deep, a million tiny
// frames. Every call returns (each runs in a child process, so that a crash
// or a stack overflow fails the test and not the test program), and a write
// either keeps the audio, the trailer and the frames it did not change, or
// is refused with the file left as it was.
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include "support/FileLayout.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::Concat;
using test::FrameBytes;
using test::kLatin1;
using test::Outcome;
using test::RunIsolated;
using test::Slice;
using test::TempDir;
using test::TextBody;

const Bytes& AudioAndTrailer()
{
    static const Bytes bytes = Concat({test::AudioFrames(4), test::Trailer("Trailer")});
    return bytes;
}

// What the read gave: 0 when the tag was found and `name` holds `value`,
// else 100 + the read code, or 1000 when only the value was wrong.
std::int32_t ReadChecked(const std::string& file, const char* name, const std::string& value)
{
    ID3Tag tag;
    const std::int32_t read = tag.GetID3v2Tag(file);
    if (read != 2)
        return 100 + read;
    return tag.GetFrameV2(name) == Value(value) ? 0 : 1000;
}

std::int32_t EditTitle(const std::string& file)
{
    ID3Tag tag;
    tag.GetID3v2Tag(file);
    tag.SetFrameV2("TIT2", Value("Edited title"));
    return tag.UpdateID3v2Tag(file);
}

std::int32_t UpdateUnchanged(const std::string& file)
{
    ID3Tag tag;
    tag.GetID3v2Tag(file);
    return tag.UpdateID3v2Tag(file);
}

// After a write: a refusal left the file as it was; a written file holds
// the audio and the trailer after its new tag, and `kept` in the tag.
void ExpectSoundWrite(const Outcome& write, const Bytes& before, const Bytes& after, const Bytes& kept)
{
    ASSERT_FALSE(write.crashed) << "the update crashed or did not return";
    if (write.result != 0 || write.error != 0) {
        EXPECT_EQ(after, before) << "a refused update (" << write.result << ", error " << write.error
                                 << ") changed the file";
        return;
    }
    ASSERT_GE(after.size(), AudioAndTrailer().size());
    const std::size_t newTag = after.size() - AudioAndTrailer().size();
    EXPECT_EQ(Slice(after, newTag, after.size()), AudioAndTrailer()) << "the audio or the trailer changed";
    EXPECT_EQ(test::LayoutOf(after).tag, newTag);
    EXPECT_TRUE(test::Contains(Slice(after, 0, newTag), kept)) << "frames that were not changed are gone";
}

// 64 MiB of zeros deflate to about 65 KB: the frame is kept as it is and
// never inflated.
TEST(HostileTags, CompressedFrameThatInflatesAThousandfold)
{
    const Bytes deflated = test::ZlibCompressedZeros(64u << 20);
    ASSERT_LT(deflated.size(), 100u * 1024);
    for (const int version : {3, 4}) {
        SCOPED_TRACE("2." + std::to_string(version));
        const Bytes inflatedSize = version == 3 ? test::BigEndian(64u << 20, 4) : test::SynchSafe(64u << 20);
        const std::uint16_t flags = version == 3 ? test::kV23Compressed : (test::kV24Compressed | test::kV24DataLength);
        const Bytes bomb = FrameBytes(version, "TIT3", flags, Concat({inflatedSize, deflated}));
        const Bytes after = FrameBytes(version, "TPE1", 0, TextBody(kLatin1, "After the bomb"));
        const Bytes tag = test::ID3v2Builder(version)
                              .frame("TIT2", TextBody(kLatin1, "Before the bomb"))
                              .rawFrame(bomb)
                              .rawFrame(after)
                              .padding(64)
                              .build();
        const Bytes before = Concat({tag, AudioAndTrailer()});
        TempDir dir;
        const std::string file = dir.file("bomb.mp3");
        test::WriteFile(file, before);

        const Outcome read = RunIsolated([&] { return ReadChecked(file, "TPE1", "After the bomb"); });
        EXPECT_FALSE(read.crashed);
        EXPECT_EQ(read.result, 0) << "the frames after the compressed one were not read";
        const Outcome write = RunIsolated([&] { return EditTitle(file); });
        const Bytes written = test::ReadFile(file);
        EXPECT_LT(written.size(), 2 * before.size()) << "the frame was written inflated";
        ExpectSoundWrite(write, before, written, Concat({bomb, after}));
        EXPECT_EQ(write.result, 0);
    }
}

// Each CHAP embeds the next: a reader that follows them by recursion runs
// out of stack.
TEST(HostileTags, ChapterFramesNestedTwentyThousandDeep)
{
    const Bytes tag = test::NestedChapterTag(20000, "Before the chapters");
    const Bytes before = Concat({tag, AudioAndTrailer()});
    TempDir dir;
    const std::string file = dir.file("chapters.mp3");
    test::WriteFile(file, before);

    const Outcome read = RunIsolated([&] { return ReadChecked(file, "TIT2", "Before the chapters"); });
    ASSERT_FALSE(read.crashed) << "the read crashed";
    EXPECT_EQ(read.result, 0);
    // The outer CHAP frame with all it embeds, as the file holds it.
    const Bytes chapters = Slice(tag, 10 + 10 + TextBody(kLatin1, "Before the chapters").size(), tag.size());
    const Outcome unchanged = RunIsolated([&] { return UpdateUnchanged(file); });
    ExpectSoundWrite(unchanged, before, test::ReadFile(file), chapters);
    test::WriteFile(file, before);
    const Outcome edited = RunIsolated([&] { return EditTitle(file); });
    ExpectSoundWrite(edited, before, test::ReadFile(file), chapters);
}

TEST(HostileTags, AMillionTinyFrames)
{
    constexpr std::size_t kFrames = 1000000;
    const Bytes tiny = FrameBytes(3, "TIT3", 0, Bytes{0});
    Bytes run;
    run.reserve(tiny.size() * kFrames);
    for (std::size_t i = 0; i < kFrames; ++i)
        run.insert(run.end(), tiny.begin(), tiny.end());
    const Bytes tag = test::ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "Many frames")).raw(run).build();
    const Bytes before = Concat({tag, AudioAndTrailer()});
    TempDir dir;
    const std::string file = dir.file("many.mp3");
    test::WriteFile(file, before);

    // One child for both calls, with room for a slow engine under the
    // sanitizers: a tag this size is a few seconds' work there.
    const std::vector<Outcome> outcomes =
        RunIsolated({[&] { return ReadChecked(file, "TIT2", "Many frames"); }, [&] { return EditTitle(file); }}, 250);
    ASSERT_FALSE(outcomes[0].crashed) << "the read crashed or did not return";
    ExpectSoundWrite(outcomes[1], before, test::ReadFile(file), run);
}

// A header may claim up to 256 MB whatever the file holds. An update of the
// tiny file needs no room beyond a few times its size: where no file may
// grow past 1 MB it does what it does without that limit (the title written
// and read back, or a refusal with the file left as it was), rather than
// failing for want of room to copy the bytes the header only claims.
TEST(HostileTags, HeaderClaimingAHugeTagInATinyFile)
{
    const Bytes before =
        test::ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "Tiny")).declaredSize(0x0FFFFFFF).build();
    TempDir dir;
    const auto update = [&](const std::string& file) {
        const std::int32_t result = EditTitle(file);
        ID3Tag reread;
        if (result == 0 && (reread.GetID3v2Tag(file) != 2 || reread.GetFrameV2("TIT2") != Value("Edited title")))
            return 1000; // reported as written, but not there
        return result;
    };
    const std::string free = dir.file("free.mp3");
    const std::string limited = dir.file("limited.mp3");
    test::WriteFile(free, before);
    test::WriteFile(limited, before);
    const Outcome unlimited = RunIsolated([&] { return update(free); });
    const Outcome withLimit = test::RunWithFileSizeLimit(1 << 20, [&] { return update(limited); });
    ASSERT_FALSE(unlimited.crashed);
    ASSERT_FALSE(withLimit.crashed);
    EXPECT_NE(unlimited.result, 1000) << "the update reported success and did not write the title";
    EXPECT_EQ(withLimit.result, unlimited.result);
    EXPECT_EQ(withLimit.error, unlimited.error) << "the update needed room for the bytes the header claims";
    for (const std::string& file : {free, limited}) {
        if (unlimited.result != 0 || unlimited.error != 0) {
            EXPECT_EQ(test::ReadFile(file), before) << "a refused update changed the file";
        }
    }
}

} // namespace
} // namespace kestrel
