// A rewritten text frame keeps the form of the frame it replaces: its
// encoding, its terminators, the byte order of its UTF-16 marks. A text
// edited to one of the same length then changes only the bytes of the text,
// and a large frame after it (a picture) does not move.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// A megabyte of picture after the edited frame, as the frames that mutagen writes.
constexpr const char* kPicture =
    ", APIC(encoding=0, mime='image/png', type=3, desc='cover', data=open(values['picture'], 'rb').read())";

struct Edit {
    const char* name;
    // Writes the tagged file.
    std::function<void(const std::string& file)> make;
    // The text's bytes in the frame before and after the edit, of one length.
    Bytes before;
    Bytes after;
    std::function<std::int32_t(ID3Tag&)> edit;
    // The frame as mutagen keys it, and the texts it then reads there (a
    // string for lyrics, which the dump lists by character; null for a link).
    const char* key;
    json texts;
};

class TextFrameForm : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(picture, Numbered(1 << 20, 3)); }

    std::function<void(const std::string&)> Mutagen(const std::string& frames, int version) const
    {
        return [this, frames, version](const std::string& file) {
            WriteFile(file, AudioFrames(4));
            MutagenWriteTag(file, frames + kPicture, version, {{"picture", picture}});
        };
    }

    static std::function<void(const std::string&)> Built(const ID3v2Builder& tag)
    {
        const Bytes bytes = Concat({tag.build(), AudioFrames(4)});
        return [bytes](const std::string& file) { WriteFile(file, bytes); };
    }

    TempDir dir;
    const std::string picture = dir.file("picture.bin");
};

// `bytes` with the one place that holds `from` holding `to` instead.
Bytes Replaced(const Bytes& bytes, const Bytes& from, const Bytes& to)
{
    const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    EXPECT_NE(at, bytes.end()) << "the text's bytes are not in the file";
    EXPECT_EQ(std::search(at + 1, bytes.end(), from.begin(), from.end()), bytes.end()) << "the text stands twice";
    Bytes replaced = bytes;
    if (at != bytes.end())
        std::copy(to.begin(), to.end(), replaced.begin() + (at - bytes.begin()));
    return replaced;
}

std::function<std::int32_t(ID3Tag&)> SetFrame(const char* name, const std::string& text)
{
    return [=](ID3Tag& tag) { return tag.SetFrameV2(name, Value(text)); };
}

TEST_F(TextFrameForm, AnEditOfEqualLengthChangesOnlyTheTextsBytes)
{
    const std::string omega1 = "Ωμέγα 1", omega2 = "Ωμέγα 2";
    // 2.3 has no UTF-8 or UTF-16BE; the hand-made tags hold what mutagen
    // does not write: a big-endian mark, no terminator, a description
    // without a mark.
    const Edit edits[] = {
        {"Latin-1 title, 2.3",
         Mutagen("TIT2(encoding=0, text=['Title A'])", 3),
         EncodeText(kLatin1, "Title A"),
         EncodeText(kLatin1, "Title B"),
         SetFrame("TIT2", "Title B"),
         "TIT2",
         {"Title B"}},
        {"Latin-1 title, 2.4",
         Mutagen("TIT2(encoding=0, text=['Title A'])", 4),
         EncodeText(kLatin1, "Title A"),
         EncodeText(kLatin1, "Title B"),
         SetFrame("TIT2", "Title B"),
         "TIT2",
         {"Title B"}},
        {"UTF-16 title, 2.3",
         Mutagen("TIT2(encoding=1, text=['" + omega1 + "'])", 3),
         EncodeText(kUtf16, omega1),
         EncodeText(kUtf16, omega2),
         SetFrame("TIT2", omega2),
         "TIT2",
         {omega2}},
        {"UTF-16 title, 2.4",
         Mutagen("TIT2(encoding=1, text=['" + omega1 + "'])", 4),
         EncodeText(kUtf16, omega1),
         EncodeText(kUtf16, omega2),
         SetFrame("TIT2", omega2),
         "TIT2",
         {omega2}},
        {"UTF-16BE title",
         Mutagen("TIT2(encoding=2, text=['" + omega1 + "'])", 4),
         EncodeText(kUtf16BE, omega1),
         EncodeText(kUtf16BE, omega2),
         SetFrame("TIT2", omega2),
         "TIT2",
         {omega2}},
        {"UTF-8 title",
         Mutagen("TIT2(encoding=3, text=['" + omega1 + "'])", 4),
         EncodeText(kUtf8, omega1),
         EncodeText(kUtf8, omega2),
         SetFrame("TIT2", omega2),
         "TIT2",
         {omega2}},
        {"Latin-1 title that an ISO-8859-1 character keeps",
         Mutagen("TIT2(encoding=0, text=['Caf\\xe9 1'])", 3),
         EncodeText(kLatin1, "Café 1"),
         EncodeText(kLatin1, "Café 2"),
         SetFrame("TIT2", "Café 2"),
         "TIT2",
         {"Café 2"}},
        {"two artists in UTF-8",
         Mutagen("TPE1(encoding=3, text=['One', 'Two'])", 4),
         Concat({EncodeText(kUtf8, "One", true), EncodeText(kUtf8, "Two")}),
         Concat({EncodeText(kUtf8, "One", true), EncodeText(kUtf8, "Tw2")}),
         SetFrame("TPE1", std::string("One\0Tw2", 7)),
         "TPE1",
         {"One", "Tw2"}},
        {"user text in UTF-16",
         Mutagen("TXXX(encoding=1, desc='gain Δ', text=['-6.1 dB'])", 3),
         EncodeText(kUtf16, "-6.1 dB"),
         EncodeText(kUtf16, "-6.2 dB"),
         [](ID3Tag& tag) { return tag.SetUserTextV2("gain Δ", "-6.2 dB"); },
         "TXXX:gain Δ",
         {"-6.2 dB"}},
        {"comment in UTF-16BE",
         Mutagen("COMM(encoding=2, lang='eng', desc='note', text=['" + omega1 + "'])", 4),
         EncodeText(kUtf16BE, omega1),
         EncodeText(kUtf16BE, omega2),
         [&](ID3Tag& tag) {
             tag.CommentsV2()->Item(Value(1))->Comment(omega2);
             return 0;
         },
         "COMM:note",
         {omega2}},
        {"lyrics in UTF-8", Mutagen("USLT(encoding=3, lang='deu', desc='verse', text='" + omega1 + "')", 4),
         EncodeText(kUtf8, omega1), EncodeText(kUtf8, omega2),
         [&](ID3Tag& tag) { return tag.SetLyricsV2(omega2, "verse", "deu"); }, "USLT:verse:deu", omega2},
        {"user link with a UTF-16 description",
         Mutagen("WXXX(encoding=1, desc='site Ж', url='http://example.com/1')", 3),
         EncodeText(kLatin1, "http://example.com/1"), EncodeText(kLatin1, "http://example.com/2"),
         [](ID3Tag& tag) { return tag.SetUserURLV2("site Ж", "http://example.com/2"); }, "WXXX:site Ж", nullptr},
        {"big-endian mark, no terminator",
         Built(ID3v2Builder(3).frame("TIT2", Concat({{kUtf16}, Utf16BigEndianWithBom(omega1)})).padding(64)),
         Utf16BigEndianWithBom(omega1),
         Utf16BigEndianWithBom(omega2),
         SetFrame("TIT2", omega2),
         "TIT2",
         {omega2}},
        {"user text, empty description without a mark",
         Built(
             ID3v2Builder(3).frame("TXXX", Concat({{kUtf16, 0, 0}, EncodeText(kUtf16, "value 1", true)})).padding(64)),
         EncodeText(kUtf16, "value 1"),
         EncodeText(kUtf16, "value 2"),
         [](ID3Tag& tag) { return tag.SetUserTextV2("", "value 2"); },
         "TXXX:",
         {"value 2"}},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const std::string file = dir.file("song.mp3");
        e.make(file);
        const Bytes before = ReadFile(file);
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(file), 2);
        ASSERT_EQ(e.edit(tag), 0);
        ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
        const Bytes after = ReadFile(file);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_TRUE(after == Replaced(before, e.before, e.after));
        const json frame = MutagenFrames(file)["frames"][e.key];
        if (e.texts.is_null()) {
            EXPECT_EQ(frame["url"], "http://example.com/2") << frame.dump();
        } else if (e.texts.is_string()) {
            std::string text;
            for (const json& part : frame["text"])
                text += part.get<std::string>();
            EXPECT_EQ(text, e.texts) << frame.dump();
        } else {
            EXPECT_EQ(frame["text"], e.texts) << frame.dump();
        }
    }
}

// Where the new text does not fit the old form, the frame takes a wider one
// and mutagen reads every frame of the tag as it should; a conversion to
// ID3v2.3 gives UTF-16 in place of the encodings that 2.3 lacks.
TEST_F(TextFrameForm, AWiderTextOrAnotherVersionTakesAnotherForm)
{
    struct Case {
        const char* name;
        int version;
        const char* frames;
        const char* title;
        int updateVersion;
        int encoding; // of the title, as mutagen reads it
    } cases[] = {
        {"longer, 2.3", 3, "TIT2(encoding=0, text=['Title'])", "A much longer title than before", 0, 0},
        {"longer, 2.4", 4, "TIT2(encoding=3, text=['Title'])", "A much longer title than before", 0, 3},
        {"not ISO-8859-1, 2.3", 3, "TIT2(encoding=0, text=['Title'])", "Titlε", 0, 1},
        {"not ISO-8859-1, 2.4", 4, "TIT2(encoding=0, text=['Title'])", "Titlε", 0, 3},
        {"shorter in UTF-16", 3, "TIT2(encoding=1, text=['Title'])", "Ti", 0, 1},
        {"UTF-8 to 2.3", 4, "TIT2(encoding=3, text=['Title'])", "Titlε", 3, 1},
        {"UTF-16BE to 2.3", 4, "TIT2(encoding=2, text=['Title'])", "Titlε", 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("song.mp3");
        Mutagen(std::string(c.frames) + ", TPE1(encoding=1, text=['Artist'])", c.version)(file);
        const json before = MutagenFrames(file);
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(file), 2);
        tag.UpdateVersionV2(c.updateVersion);
        ASSERT_EQ(tag.SetFrameV2("TIT2", Value(c.title)), 0);
        ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
        const json after = MutagenFrames(file);
        EXPECT_EQ(after["version"][1], c.updateVersion ? c.updateVersion : c.version);
        EXPECT_EQ(after["frames"]["TIT2"]["text"], json::array({c.title})) << after.dump();
        EXPECT_EQ(after["frames"]["TIT2"]["encoding"], c.encoding);
        EXPECT_EQ(after["frames"]["TPE1"], before["frames"]["TPE1"]);
        EXPECT_EQ(after["frames"]["APIC:cover"], before["frames"]["APIC:cover"]);
        // Read back by the codec as it was written.
        ID3Tag again;
        ASSERT_EQ(again.GetID3v2Tag(file), 2);
        EXPECT_EQ(again.GetFrameV2("TIT2"), Value(c.title));
    }
}

} // namespace
} // namespace kestrel::test
