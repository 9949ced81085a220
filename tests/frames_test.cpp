// The ID3v2 frame engine: catalogue, frame records, the frame container's
// loading, saving, tag types and stripping, and malformed tags.
#include <gtest/gtest.h>

#include <kestrel/Error.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <unistd.h>

#include "legacy/FrameCatalogue.h"
#include "legacy/clsID3MP3.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/RedoRecords.h"

namespace kestrel::test {
namespace {

using modConst::FrameIDFromName;
using modConst::FrameInfo;
using modConst::FrameKindFromName;

// Builds a string with an explicit length so that NUL bytes inside the literal count:
// "(17)Rock\0Δ" is 8 + 1 + 2 = 11 bytes in UTF-8. Made from the literal alone, the string would
// end before the NUL.
std::string Str(const char* text, std::size_t size)
{
    return std::string(text, size);
}

// Gives the characters as bytes, for values that are expected as binary data, such as identifiers,
// rather than as text.
ByteString B(const std::string& text)
{
    return ByteString(text.begin(), text.end());
}

// A record as a client would add it, with both marks set. A test that needs another state clears a
// mark afterwards, as the one for a changed record beyond the last frame does.
std::shared_ptr<clsID3Frame> NewRecord(std::int32_t eType, Value value, const std::string& description = "")
{
    auto record = std::make_shared<clsID3Frame>();
    record->eType = eType;
    record->vValue = std::move(value);
    record->sDescription = description;
    record->bNew = true;
    record->bChanged = true;
    return record;
}

class FramesTest : public ::testing::Test {
protected:
    // Writing to the same name again replaces the file, so loops over cases can use the default
    // name. A test that needs a second file beside the first passes a name.
    std::string Write(const Bytes& bytes, const std::string& name = "song.mp3")
    {
        const std::string path = dir.file(name);
        WriteFile(path, bytes);
        return path;
    }

    // The records of the file after a fresh load.
    FrameList Reload(const std::string& path)
    {
        // The list is copied out before the container goes out of scope; the shared pointers in it
        // keep the records alive. The result of the load is not looked at, so callers check the
        // size of the list before they index it.
        clsID3MP3 container;
        container.SetFileName(path);
        return *container.ColFrames;
    }

    TempDir dir;
};

TEST(FrameCatalogue, EdgeCases)
{
    // The call is stored as a function and runs inside the loop, under the SCOPED_TRACE of its
    // case, so a failure names the case it belongs to.
    struct Case {
        const char* name;
        std::function<Value()> call;
        Value expected;
    };
    // The two lookups differ for APIC and COMM: FrameIDFromName gives 0 for them,
    // FrameKindFromName gives 2 and 3. Names are matched exactly, in case and length. FrameInfo
    // takes 1 for the name and 2 for the title; another InfoType gives an empty Value, while a
    // number outside the catalogue, such as 77 or 107, gives an empty string.
    const Case cases[] = {
        {"TIT2 by name", [] { return Value(FrameIDFromName("TIT2")); }, Value(36)},
        {"lower case", [] { return Value(FrameIDFromName("tit2")); }, Value(0)},
        {"trailing space", [] { return Value(FrameIDFromName("TIT2 ")); }, Value(0)},
        {"APIC by name", [] { return Value(FrameIDFromName("APIC")); }, Value(0)},
        {"COMM by name", [] { return Value(FrameIDFromName("COMM")); }, Value(0)},
        {"TPE1 is the artist", [] { return Value(FrameIDFromName("TPE1")); }, Value(48)},
        {"unknown name", [] { return Value(FrameIDFromName("????")); }, Value(0)},
        {"empty name", [] { return Value(FrameIDFromName("")); }, Value(0)},
        {"pseudo name SIZE", [] { return Value(FrameIDFromName("SIZE")); }, Value(0)},
        {"pseudo name MOOD", [] { return Value(FrameIDFromName("MOOD")); }, Value(0)},
        {"four spaces", [] { return Value(FrameIDFromName("    ")); }, Value(0)},
        {"three letters", [] { return Value(FrameIDFromName("TIT")); }, Value(0)},
        {"name of 2", [] { return FrameInfo(2, 1); }, Value("APIC")},
        {"title of 3", [] { return FrameInfo(3, 2); }, Value("Comments")},
        {"title of 48", [] { return FrameInfo(48, 2); }, Value("Artist")},
        {"name of -1", [] { return FrameInfo(-1, 1); }, Value("TPE1")},
        {"title of -1", [] { return FrameInfo(-1, 2); }, Value("Lead performer(s)/Soloist(s)")},
        {"title of 58", [] { return FrameInfo(58, 2); }, Value("Size")},
        {"title of 100", [] { return FrameInfo(100, 2); }, Value("Size")},
        {"name of 100", [] { return FrameInfo(100, 1); }, Value("SIZE")},
        {"name of 106", [] { return FrameInfo(106, 1); }, Value("SITU")},
        {"name of 75", [] { return FrameInfo(75, 1); }, Value("    ")},
        {"name of 77", [] { return FrameInfo(77, 1); }, Value("")},
        {"title of 77", [] { return FrameInfo(77, 2); }, Value("")},
        {"name of 99", [] { return FrameInfo(99, 1); }, Value("")},
        {"name of 107", [] { return FrameInfo(107, 1); }, Value("")},
        {"name of -2", [] { return FrameInfo(-2, 1); }, Value("")},
        {"InfoType 3", [] { return FrameInfo(36, 3); }, Value()},
        {"InfoType 0", [] { return FrameInfo(36, 0); }, Value()},
        {"name of 0", [] { return FrameInfo(0, 1); }, Value("????")},
        {"title of 0", [] { return FrameInfo(0, 2); }, Value("No known frame")},
        {"typo kept", [] { return FrameInfo(67, 2); }, Value("Copyright/Legal infromation")},
        {"frame kind of APIC", [] { return Value(FrameKindFromName("APIC")); }, Value(2)},
        {"frame kind of COMM", [] { return Value(FrameKindFromName("COMM")); }, Value(3)},
        {"frame kind of TPE1", [] { return Value(FrameKindFromName("TPE1")); }, Value(48)},
        {"frame kind of SIZE", [] { return Value(FrameKindFromName("SIZE")); }, Value(0)},
        {"frame kind of spaces", [] { return Value(FrameKindFromName("    ")); }, Value(0)},
        {"frame kind of TDRC", [] { return Value(FrameKindFromName("TDRC")); }, Value(0)},
        {"name of kind 0", [] { return Value(modConst::FrameNameOfKind(0)); }, Value("")},
        {"name of kind 75", [] { return Value(modConst::FrameNameOfKind(75)); }, Value("")},
        {"record 36 abbr",
         [] {
             // FrameAbbr and FrameTitle depend on eType alone here, so a record without value or
             // file is enough.
             clsID3Frame r;
             r.eType = 36;
             return Value(r.FrameAbbr());
         },
         Value("TIT2")},
        {"record 36 title",
         [] {
             clsID3Frame r;
             r.eType = 36;
             return Value(r.FrameTitle());
         },
         Value("Title")},
        {"record 77 abbr",
         [] {
             clsID3Frame r;
             r.eType = 77;
             return Value(r.FrameAbbr());
         },
         Value("")},
        {"record 77 title",
         [] {
             clsID3Frame r;
             r.eType = 77;
             return Value(r.FrameTitle());
         },
         Value("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), c.expected);
    }
    // Kinds 1 to 74 must survive the way from number to name and back, which also proves that no
    // two of them share a name.
    for (std::int32_t id = 1; id <= 74; ++id) {
        // APIC and COMM are left out because FrameIDFromName gives 0 for them; their kinds have
        // cases in the table above.
        if (id == 2 || id == 3)
            continue;
        SCOPED_TRACE(id);
        EXPECT_EQ(FrameIDFromName(FrameInfo(id, 1).text()), id);
        EXPECT_EQ(FrameKindFromName(modConst::FrameNameOfKind(id)), id);
    }
}

TEST(FrameRecord, DeleteSetsOnlyTheDeletionMark)
{
    clsID3Frame record;
    // Set explicitly, so that the check below tells what Delete does and does not hang on the
    // initial value of the mark.
    record.bChanged = false;
    record.Delete();
    EXPECT_TRUE(record.bDeleted);
    // The marks are independent: a record that was deleted but not edited does not count as
    // changed.
    EXPECT_FALSE(record.bChanged);
    EXPECT_FALSE(record.bNew);
}

TEST_F(FramesTest, SetFileNameOfMissingFileKeepsTheFormerName)
{
    clsID3MP3 container;
    const std::string first = Write(Concat({ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "x")).build()}));
    ASSERT_EQ(container.SetFileName(first), 2);
    // A load that fails returns 0 and empties the list, but the name still is that of the last
    // file that was loaded. An empty list therefore does not mean that no file name is set.
    EXPECT_EQ(container.SetFileName(dir.file("missing.mp3")), 0);
    EXPECT_TRUE(container.ColFrames->empty());
    EXPECT_EQ(container.FileName(), first);
    // A name of nothing but spaces fails in the same way as a file that does not exist.
    EXPECT_EQ(container.SetFileName("   "), 0);
    EXPECT_EQ(container.FileName(), first);
}

TEST_F(FramesTest, ResultTellsWhetherTheFileHasAnID3v2Tag)
{
    struct Case {
        const char* name;
        Bytes file;
        std::int32_t result;
        bool v1;
    };
    // The result depends on the ID3v2 tag, not on its frames: a tag of padding only gives 2 with
    // no records. A trailer alone gives 1, and so does an empty file, which is no error.
    const Case cases[] = {
        {"audio only", AudioFrames(3), 1, false},
        {"trailer only", Concat({AudioFrames(3), Trailer("Song")}), 1, true},
        {"tag of padding only", Concat({ID3v2Builder(3).padding(64).build(), AudioFrames(3)}), 2, false},
        {"tag and trailer",
         Concat({ID3v2Builder(4).frame("TIT2", TextBody(kLatin1, "x")).build(), AudioFrames(3), Trailer("Song")}), 2,
         true},
        {"empty file", {}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.file);
        // A load of kinds only must give the same result as a full one.
        EXPECT_EQ(clsID3MP3().SetFileName(path, true), c.result);
        clsID3MP3 container;
        EXPECT_EQ(container.SetFileName(path), c.result);
        // HasTagType is asked for one bit at a time here, so that a trailer cannot stand in for a
        // tag or the other way round.
        EXPECT_EQ(container.HasTagType(kTagID3v2), c.result == 2);
        EXPECT_EQ(container.HasTagType(kTagID3v1), c.v1);
        // Several bits in one call: the answer is false because the file has none of the three.
        EXPECT_EQ(container.HasTagType(kTagLyrics3 | kTagLyrics3v2 | kTagMusicMatch), false);
        if (c.result == 1) {
            EXPECT_TRUE(container.ColFrames->empty());
        }
    }
}

TEST_F(FramesTest, KeysCountPicturesAndCommentsInTagOrder)
{
    // The two kinds are interleaved on purpose: with the pictures at positions 2 and 5, a key
    // taken from the position would differ from one taken from a count per kind.
    const Bytes tag = ID3v2Builder(3)
                          .frame("COMM", CommentBody(kLatin1, "eng", "", "one"))
                          .frame("APIC", PictureBody(kLatin1, "image/png", 3, "", {1, 2, 3}))
                          .frame("COMM", CommentBody(kLatin1, "eng", "b", "two"))
                          .frame("COMM", CommentBody(kLatin1, "eng", "c", "three"))
                          .frame("APIC", PictureBody(kLatin1, "image/jpeg", 4, "back", {4, 5}))
                          .frame("TIT2", TextBody(kLatin1, "title"))
                          .build();
    clsID3MP3 container;
    ASSERT_EQ(container.SetFileName(Write(Concat({tag, AudioFrames(2)}))), 2);
    const FrameList& records = *container.ColFrames;
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(container.FrameCount(), 6);
    // Each kind has a count of its own, so the third frame is Comm2 although a picture lies
    // between the comments. The title has no key.
    const char* keys[] = {"Comm1", "Pic1", "Comm2", "Comm3", "Pic2", ""};
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(records[i]->Key, keys[i]);
        EXPECT_EQ(records[i]->lIndex, static_cast<std::int32_t>(i + 1));
        // Records fresh from a file carry no mark, so a save right after loading finds nothing to
        // do.
        EXPECT_FALSE(records[i]->bNew || records[i]->bChanged || records[i]->bDeleted);
    }
    // The size is that of the whole tag, with the ten bytes of its header, not the sum of the
    // frame bodies.
    EXPECT_EQ(container.FramesSize(), static_cast<std::int32_t>(tag.size()));
}

// Each case is a tag of one frame; the record must hold what the frame does.
// What the tag object uses to check a tag's layout: the same records as a
// full load, but without the values (no picture data is copied).
TEST_F(FramesTest, LoadingKindsOnlyGivesTheLayoutWithoutValues)
{
    // The 5000-byte picture, the comment and the identifier carry more than a value: description,
    // MIME type and language give the check something that could wrongly be filled in.
    const Bytes tag = ID3v2Builder(3)
                          .frame("COMM", CommentBody(kLatin1, "eng", "d", "one"))
                          .frame("APIC", PictureBody(kLatin1, "image/png", 3, "front", Bytes(5000, 0x20)))
                          .frame("TIT2", TextBody(kLatin1, "title"))
                          .frame("UFID", UniqueFileIdentifierBody("owner", {1, 2}))
                          .build();
    const std::string path = Write(Concat({tag, AudioFrames(2)}));
    clsID3MP3 full, kinds;
    ASSERT_EQ(full.SetFileName(path), 2);
    // The second argument asks for kinds only. Such a container is good for checking the layout
    // and has no content to show.
    ASSERT_EQ(kinds.SetFileName(path, true), 2);
    const FrameList& records = *kinds.ColFrames;
    ASSERT_EQ(records.size(), full.ColFrames->size());
    EXPECT_EQ(kinds.FrameCount(), full.FrameCount());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const clsID3Frame& loaded = *(*full.ColFrames)[i];
        EXPECT_EQ(records[i]->eType, loaded.eType);
        EXPECT_EQ(records[i]->lIndex, loaded.lIndex);
        EXPECT_EQ(records[i]->Key, loaded.Key);
        // Shows that the full load did read a value for this frame; without it, the empty value
        // expected below would prove little.
        EXPECT_FALSE(loaded.vValue.empty());
        // Value() is an empty value, unlike Value(""), which a full load gives for a frame whose
        // fields it does not read.
        EXPECT_EQ(records[i]->vValue, Value());
        EXPECT_EQ(records[i]->sDescription, "");
        EXPECT_EQ(records[i]->sMIMEType, "");
    }
}

TEST_F(FramesTest, ReadsTheFieldsOfEachFrameKind)
{
    // 2000 letters, long enough to show a text that is cut off at some buffer size; used for a
    // title and for lyrics.
    const std::string longGreek = [] {
        std::string s;
        for (int i = 0; i < 2000; ++i)
            s += "Ω";
        return s;
    }();
    // These bytes have a space at every second place, the form from which an identifier is
    // restored to its plain bytes. Picture data that happens to look like that must come through
    // unaltered.
    const Bytes pictureLookingSpaced = {'x', ' ', 'y', ' '};
    struct Case {
        const char* name;
        int version;
        const char* id;
        Bytes body;
        std::int32_t eType;
        Value value;
        std::string description;
        std::string language;
        bool unicode;
    };
    // "a b c " has a space after every byte and is read as "abc"; "a bc" has not and stays as it
    // is. 4294967297 is 2^32 + 1, so that counter needs five bytes and a double. A frame outside
    // the catalogue has kind 0 but still gives its text. TDRC is the year (62) in a 2.4 tag and
    // kind 0 in a 2.3 one. Frames whose fields are not read, AENC and RVAD, give an empty string.
    const Case cases[] = {
        {"Latin-1 text", 3, "TIT2", TextBody(kLatin1, "Title ä"), 36, Value("Title ä"), "", "", false},
        {"UTF-16 text", 3, "TIT2", TextBody(kUtf16, "Ωμέγα Кириллица"), 36, Value("Ωμέγα Кириллица"), "", "", true},
        {"UTF-16BE text", 4, "TIT2", TextBody(kUtf16BE, "Ωμέγα"), 36, Value("Ωμέγα"), "", "", true},
        {"UTF-8 text", 4, "TIT2", TextBody(kUtf8, "日本語"), 36, Value("日本語"), "", "", true},
        {"two strings", 4, "TPE1", TextBody(kUtf8, Str("A\0B", 3)), 48, Value(Str("A\0B", 3)), "", "", true},
        {"long Unicode text whole", 3, "TIT2", TextBody(kUtf16, longGreek), 36, Value(longGreek), "", "", true},
        {"comment", 3, "COMM", CommentBody(kUtf16, "deu", "Δέλτα", "Text"), 3, Value("Text"), "Δέλτα", "deu", true},
        {"comment without language", 3, "COMM", CommentBody(kLatin1, "", "", "c"), 3, Value("c"), "", "", false},
        {"user text", 3, "TXXX", UserTextBody(kUtf16, "Ж", "value"), 61, Value("value"), "Ж", "", true},
        {"WCOM url", 3, "WCOM", UrlBody("http://shop.example/"), 66, Value("http://shop.example/"), "", "", false},
        {"WOAR url", 3, "WOAR", UrlBody("http://artist.example/"), 69, Value("http://artist.example/"), "", "", false},
        {"WPUB url", 4, "WPUB", UrlBody("http://pub.example/"), 73, Value("http://pub.example/"), "", "", false},
        {"user url", 3, "WXXX", UserUrlBody(kLatin1, "site", "http://x.example/"), 74, Value("http://x.example/"),
         "site", "", false},
        {"play counter", 3, "PCNT", BigEndian(4242, 4), 16, Value(4242), "", "", false},
        {"five-byte play counter", 4, "PCNT", BigEndian(4294967297ULL, 5), 16, Value(4294967297.0), "", "", false},
        {"identifier in space form", 3, "UFID", UniqueFileIdentifierBody("o", FromText("a b c ")), 63, Value(B("abc")),
         "", "", false},
        {"plain identifier", 3, "UFID", UniqueFileIdentifierBody("o", FromText("abc")), 63, Value(B("abc")), "", "",
         false},
        {"one-byte identifier", 3, "UFID", UniqueFileIdentifierBody("o", FromText("x")), 63, Value(B("x")), "", "",
         false},
        {"identifier with a space second", 3, "UFID", UniqueFileIdentifierBody("o", FromText("a bc")), 63,
         Value(B("a bc")), "", "", false},
        {"ReadsPictureWhoseSecondByteIsSpace", 3, "APIC",
         PictureBody(kLatin1, "image/png", 3, "front", pictureLookingSpaced), 2, Value(pictureLookingSpaced), "front",
         "", false},
        {"picture with UTF-16 description", 4, "APIC", PictureBody(kUtf16, "image/jpeg", 4, "Ж", {0xFF, 0xD8}), 2,
         Value(ByteString{0xFF, 0xD8}), "Ж", "", true},
        {"2.3 year stays TYER", 3, "TYER", TextBody(kLatin1, "1999"), 62, Value("1999"), "", "", false},
        {"2.3 size stays", 3, "TSIZ", TextBody(kLatin1, "1234"), 58, Value("1234"), "", "", false},
        {"2.3 recording dates stay", 3, "TRDA", TextBody(kLatin1, "4th June"), 55, Value("4th June"), "", "", false},
        {"2.3 volume adjustment stays", 3, "RVAD", Bytes{0x03, 0x10, 1, 2, 3, 4}, 20, Value(""), "", "", false},
        {"2.3 genre as written", 3, "TCON", TextBody(kLatin1, "(17)Rock"), 27, Value("(17)Rock"), "", "", false},
        {"2.4 genres as written", 4, "TCON", TextBody(kUtf8, Str("(17)Rock\0Δ", 11)), 27, Value(Str("(17)Rock\0Δ", 11)),
         "", "", true},
        {"2.4 frame outside the catalogue", 4, "TSOP", TextBody(kLatin1, "Artist, The"), 0, Value("Artist, The"), "",
         "", false},
        {"2.4 recording time is the year", 4, "TDRC", TextBody(kLatin1, "2001-02-03"), 62, Value("2001-02-03"), "", "",
         false},
        {"2.3 recording time outside the catalogue", 3, "TDRC", TextBody(kLatin1, "2001-02-03"), 0, Value("2001-02-03"),
         "", "", false},
        {"lyrics", 3, "USLT", CommentBody(kUtf16, "eng", "d", longGreek), 65, Value(longGreek), "d", "eng", true},
        {"frame without fields", 3, "AENC", FromText("owner\0abc"), 1, Value(""), "", "", false},
        {"2.2 title", 2, "TT2", TextBody(kLatin1, "Old"), 36, Value("Old"), "", "", false},
        {"2.2 year", 2, "TYE", TextBody(kLatin1, "1998"), 62, Value("1998"), "", "", false},
        {"2.2 comment", 2, "COM", CommentBody(kLatin1, "eng", "d", "c"), 3, Value("c"), "d", "eng", false},
        {"2.2 picture", 2, "PIC", Concat({Bytes{0}, FromText("PNG"), Bytes{3}, FromText("p"), Bytes{0}, {9, 8}}), 2,
         Value(ByteString{9, 8}), "p", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(Concat({ID3v2Builder(c.version).frame(c.id, c.body).build(), AudioFrames(1)}));
        clsID3MP3 container;
        ASSERT_EQ(container.SetFileName(path), 2);
        // One frame must give exactly one record; the check also guards the call of front() below.
        ASSERT_EQ(container.ColFrames->size(), 1u);
        const clsID3Frame& r = *container.ColFrames->front();
        EXPECT_EQ(r.eType, c.eType);
        EXPECT_EQ(r.vValue, c.value);
        EXPECT_EQ(r.sDescription, c.description);
        // The language is a Value that holds a string, and an empty string when the frame has
        // none.
        EXPECT_EQ(r.vLanguage, Value(c.language));
        EXPECT_EQ(r.bUNICODE, c.unicode);
    }
}

TEST_F(FramesTest, PictureRecordsCarryTypeAndMimeType)
{
    // Types from 128 up once came back negative (found by fuzzing).
    for (const std::uint8_t type : {0, 4, 20, 200, 255}) {
        // The cast makes the trace show a number; a std::uint8_t would be printed as a character.
        SCOPED_TRACE(static_cast<int>(type));
        const std::string path = Write(
            ID3v2Builder(3).frame("APIC", PictureBody(kLatin1, "image/jpeg", type, "back", {0xFF, 0xD8})).build());
        const FrameList records = Reload(path);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->sMIMEType, "image/jpeg");
        // The byte must be widened without its sign: 200 read as a signed byte would be 200 - 256
        // = -56.
        EXPECT_EQ(records[0]->lPictureType, type);
        EXPECT_EQ(records[0]->Key, "Pic1");
    }
}

TEST_F(FramesTest, FrameCountAbove32767IsAnOverflow)
{
    ID3v2Builder builder(3);
    // 32768 frames are one more than a signed 16-bit count can hold, so this is the smallest tag
    // that must be refused.
    for (int i = 0; i < 32768; ++i)
        builder.frame("TIT2", TextBody(kLatin1, "x"));
    const std::string path = Write(builder.build());
    // Both ways of loading count the frames, so both must stop at the same limit.
    for (const bool kindsOnly : {false, true}) {
        SCOPED_TRACE(kindsOnly);
        clsID3MP3 container;
        EXPECT_EQ(container.SetFileName(path, kindsOnly), kOverflow);
        // The list is emptied on overflow. It must not hold the frames read so far, since a client
        // would take them for the whole tag.
        EXPECT_TRUE(container.ColFrames->empty());
    }
}

// --- tag types and stripping ---

TEST_F(FramesTest, StripTagsRemovesTheTagsOfTheBitsGiven)
{
    const Bytes tag = ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "x")).build();
    const Bytes audio = AudioFrames(3);
    const Bytes trailer = Trailer("Song");
    struct Case {
        const char* name;
        std::int32_t bits;
        Bytes after;
    };
    // Bits of tags that the file does not have are no error: the result is 0 and the file stays as
    // it was. With both bits set, the bare audio remains.
    const Case cases[] = {
        {"nothing", 0, Concat({tag, audio, trailer})},
        {"ID3v1", kTagID3v1, Concat({tag, audio})},
        {"ID3v2", kTagID3v2, Concat({audio, trailer})},
        {"both", kTagID3v1 | kTagID3v2, audio},
        {"Lyrics3 and MusicMatch", kTagLyrics3 | kTagLyrics3v2 | kTagMusicMatch, Concat({tag, audio, trailer})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A strip alters the file, so each case starts from a new one.
        const std::string path = Write(Concat({tag, audio, trailer}));
        clsID3MP3 container;
        container.SetFileName(path);
        EXPECT_EQ(container.StripTags(c.bits), 0);
        EXPECT_EQ(ReadFile(path), c.after);
    }
}

TEST_F(FramesTest, StripTagsRefusesATagThatDeclaresMoreThanTheFile)
{
    // The header claims 100000 bytes and the file is far smaller. Cutting by that number would
    // take whatever follows the header with it, so the strip returns kInvalidArgument and leaves
    // the file alone.
    const Bytes file = ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "x")).declaredSize(100000).build();
    const std::string path = Write(file);
    clsID3MP3 container;
    container.SetFileName(path);
    EXPECT_EQ(container.StripTags(kTagID3v2), kInvalidArgument);
    EXPECT_EQ(ReadFile(path), file);
}

// The container's saves and strips of a file take the write path of every
// tag write: a file of two links keeps its identity (both names show the
// new tag), and a record beside the file that nobody can vouch for (others
// may write it) stops them with the file as it was.
TEST_F(FramesTest, SavesAndStripsTakeTheWritePathOfEveryTagWrite)
{
    const Bytes tag = ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "x")).build();
    const Bytes original = Concat({tag, AudioFrames(3), Trailer("Song")});
    // One write that makes the file longer and one that makes it shorter. Both run the same
    // checks, and the function gets the container so that it can be called on two different ones.
    const std::vector<std::pair<const char*, std::function<std::int32_t(clsID3MP3&)>>> writes = {
        {"save of a longer tag",
         [](clsID3MP3& c) {
             c.ColFrames->push_back(NewRecord(37, Value(std::string(3000, 't'))));
             return c.SaveFrames();
         }},
        {"strip of both tags", [](clsID3MP3& c) { return c.StripTags(kTagID3v1 | kTagID3v2); }},
    };
    for (const auto& [name, write] : writes) {
        SCOPED_TRACE(name);
        const std::string path = Write(original);
        const std::string other = dir.file("other.mp3");
        // link() fails when the new name exists, and the second round of the loop would find the
        // link of the first.
        std::filesystem::remove(other);
        ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
        clsID3MP3 container;
        ASSERT_EQ(container.SetFileName(path), 2);
        ASSERT_EQ(write(container), 0);
        EXPECT_NE(ReadFile(path), original);
        // Both names must show the new content. A save that put a new file in the place of the old
        // one would leave the second name with the old bytes.
        EXPECT_EQ(ReadFile(other), ReadFile(path));

        // The file is set back to its first state, as the second half needs the same starting
        // point as the first.
        WriteFile(path, original);
        const std::string record = RecordPathOf(path);
        const Bytes planted = RecordBytes(RecordFor(path, FromText("forged"), 0));
        WriteFile(record, planted);
        // The mode is set by chmod because the umask may take write permission for others away
        // when the file is created, and then the record would not be the one that this test is
        // about.
        ASSERT_EQ(::chmod(record.c_str(), 0666), 0);
        clsID3MP3 refused;
        ASSERT_EQ(refused.SetFileName(path), 2);
        EXPECT_EQ(write(refused), kPathFileAccessError);
        EXPECT_EQ(ReadFile(path), original);
        // The record is left as it was found as well: a refused write neither applies it nor
        // removes it.
        EXPECT_EQ(ReadFile(record), planted);
        // Removed so that the next round is not stopped by it in its first half.
        std::filesystem::remove(record);
    }
}

// --- saving ---

class SaveTest : public FramesTest {
protected:
    // A 2.3 tag of a title, a Latin-1 comment, a UTF-16 comment and a play
    // counter, audio and a trailer.
    Bytes Original(int version = 3)
    {
        // The tests address these frames by position: 0 is the title, 1 the plain comment, 2 the
        // comment with the Greek description, 3 the play counter of 7 and 4 the link. A change of
        // the order here has to be followed in all of them.
        return Concat({ID3v2Builder(version)
                           .frame("TIT2", TextBody(kLatin1, "Title"))
                           .frame("COMM", CommentBody(kLatin1, "eng", "", "plain"))
                           .frame("COMM", CommentBody(kUtf16, "deu", "Δέλτα", "Wort"))
                           .frame("PCNT", BigEndian(7, 4))
                           .frame("WCOM", UrlBody("http://old.example/"))
                           .build(),
                       audio, trailer});
    }

    // Writes the file anew and loads it into the shared container, whose former records are
    // replaced, so a test can call it once per case. A failed ASSERT leaves Load only, not the
    // test.
    void Load(int version = 3)
    {
        path = Write(Original(version));
        ASSERT_EQ(container.SetFileName(path), 2);
        ASSERT_EQ(container.ColFrames->size(), 5u);
    }

    // Counts from 0, unlike lIndex. There is no range check, so it is meant for the time after
    // Load, when five records are there.
    clsID3Frame& Record(std::size_t i) { return *(*container.ColFrames)[i]; }

    const Bytes audio = AudioFrames(4);
    const Bytes trailer = Trailer("Song");
    std::string path;
    clsID3MP3 container;
};

TEST_F(SaveTest, EveryRecordDeletedStripsTheTag)
{
    struct Case {
        const char* name;
        // The marking works on the list itself, so a case can add records as well as mark them.
        std::function<void(FrameList&)> mark;
    };
    const Case cases[] = {
        {"all deleted",
         [](FrameList& l) {
             for (auto& r : l)
                 r->Delete();
         }},
        {"new record deleted too",
         [](FrameList& l) {
             for (auto& r : l)
                 r->Delete();
             // A new record that is deleted again before the save must not count as a remaining
             // frame; otherwise the tag would be kept for its sake.
             l.push_back(NewRecord(36, Value("never")));
             l.back()->Delete();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        c.mark(*container.ColFrames);
        EXPECT_EQ(container.SaveFrames(), 0);
        // The tag goes as a whole: no empty header and no padding stay in front of the audio.
        EXPECT_EQ(ReadFile(path), Concat({audio, trailer}));
    }
}

// A list with no records (a client that writes without reading) deletes
// nothing.
TEST_F(SaveTest, EmptyListKeepsTheTag)
{
    Load();
    const Bytes before = ReadFile(path);
    // Frames are deleted by records that are marked, not by records that are absent. An empty list
    // marks nothing, which sets it apart from a list in which all records are deleted.
    container.ColFrames->clear();
    EXPECT_EQ(container.SaveFrames(), 0);
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(SaveTest, DeletedRecordsRemoveTheirFramesOnly)
{
    Load();
    Record(1).Delete();
    Record(3).bChanged = true; // changed and deleted: only removed
    // The new count must not reach the file, because the deletion outweighs the change.
    Record(3).vValue = Value(99);
    Record(3).Delete();
    ASSERT_EQ(container.SaveFrames(), 0);
    const FrameList after = Reload(path);
    // Five frames less two deleted ones. The rest move up: the Greek comment to position 1, the
    // link to position 2.
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0]->vValue, Value("Title"));
    EXPECT_EQ(after[1]->vValue, Value("Wort"));
    // Keys are counted anew at each load: this comment was Comm2 until the one before it was
    // removed.
    EXPECT_EQ(after[1]->Key, "Comm1");
    EXPECT_EQ(after[2]->eType, 66);
    const Bytes file = ReadFile(path);
    EXPECT_EQ(Bytes(file.end() - 128, file.end()), trailer);
}

TEST_F(SaveTest, ChangedRecordsRewriteTheirFrames)
{
    Load();
    std::string longText;
    // The long text makes the tag outgrow its former size, so the audio and the trailer have to
    // move back in the file.
    for (int i = 0; i < 5000; ++i)
        longText += "ж";
    Record(0).vValue = Value("Ελληνικά"); // needs Unicode in an ISO-8859-1 frame
    Record(1).vValue = Value("still plain");
    Record(2).vValue = Value(longText); // the UTF-16 description must stay
    // The count is given as text and read back as the number 12345: a save converts it to the
    // bytes of the counter.
    Record(3).vValue = Value("12345");
    Record(4).vValue = Value("http://new.example/");
    // All five are marked at once, so the frames are rewritten side by side in one save and must
    // not lose their order.
    for (auto& r : *container.ColFrames)
        r->bChanged = true;
    ASSERT_EQ(container.SaveFrames(), 0);
    const FrameList after = Reload(path);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[0]->vValue, Value("Ελληνικά"));
    EXPECT_TRUE(after[0]->bUNICODE);
    EXPECT_EQ(after[1]->vValue, Value("still plain"));
    // The frame was 8-bit and its new text fits, so it is not turned into Unicode.
    EXPECT_FALSE(after[1]->bUNICODE);
    EXPECT_EQ(after[2]->vValue, Value(longText));
    // Only the value was set on the record; the description and the language of the frame must
    // come through the rewrite.
    EXPECT_EQ(after[2]->sDescription, "Δέλτα");
    EXPECT_EQ(after[2]->vLanguage, Value("deu"));
    EXPECT_EQ(after[3]->vValue, Value(12345));
    EXPECT_EQ(after[4]->vValue, Value("http://new.example/"));
    // Marks stay as they were.
    for (auto& r : *container.ColFrames)
        EXPECT_TRUE(r->bChanged && !r->bNew && !r->bDeleted);
}

// A client that sets frames without reading the tag first has fewer records
// than the tag has frames: a new single text frame takes over the frame of
// its kind that no record stands for, rather than making a second one.
TEST_F(SaveTest, NewTextRecordTakesOverAnUnpairedFrameOfItsKind)
{
    // The three cases differ in whether a title frame is left without a record. With no records
    // kept, a new title finds one; with all five kept, the title is spoken for and the new one is
    // added; a kind that the tag does not have is added in either case.
    struct Case {
        const char* name;
        std::size_t keptRecords; // records left of the five loaded ones
        std::int32_t kind;
        std::size_t frames;  // frames after the save
        std::size_t titleAt; // where the title frame is then
    } cases[] = {
        {"no record read: the title frame is rewritten in its place", 0, 36, 5, 0},
        {"all records read: a new title is added", 5, 36, 6, 0},
        {"a new text frame of another kind is added", 0, 49, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        // Drops records from the end of the list, as if the client had read fewer of them. Their
        // frames stay in the file: in the first case all five are still there after the save.
        container.ColFrames->resize(c.keptRecords);
        container.ColFrames->push_back(NewRecord(c.kind, Value("New")));
        ASSERT_EQ(container.SaveFrames(), 0);
        const FrameList after = Reload(path);
        ASSERT_EQ(after.size(), c.frames);
        EXPECT_EQ(after[c.titleAt]->eType, 36);
        // The title changes in the first case only, where the new record took its frame over.
        EXPECT_EQ(after[c.titleAt]->vValue, Value(c.kind == 36 && c.keptRecords == 0 ? "New" : "Title"));
        // Six frames mean that one was added, and it comes after the five that were there.
        if (c.frames == 6) {
            EXPECT_EQ(after[5]->vValue, Value("New"));
        }
    }
}

TEST_F(SaveTest, NewRecordsBecomeFramesAfterTheOthers)
{
    Load();
    FrameList& list = *container.ColFrames;
    list.push_back(NewRecord(49, Value("Band")));
    list.push_back(NewRecord(45, Value("Артист"))); // outside ISO-8859-1
    list.push_back(NewRecord(3, Value("neu"), "desc"));
    // The data holds a space and ends in a zero byte, neither of which may be taken for padding or
    // the end of the data.
    list.push_back(NewRecord(2, Value(ByteString{0x89, 'P', 'N', 'G', ' ', 0}), "cover"));
    list.back()->sMIMEType = "image/png";
    list.push_back(NewRecord(63, Value(B("abc"))));
    list.push_back(NewRecord(69, Value("http://artist.example/")));
    list.push_back(NewRecord(61, Value("user value"), "user key"));
    ASSERT_EQ(container.SaveFrames(), 0);
    const FrameList after = Reload(path);
    // The five frames of the tag and the seven new ones, which follow in the order of the list
    // from position 5 on.
    ASSERT_EQ(after.size(), 12u);
    EXPECT_EQ(after[5]->vValue, Value("Band"));
    // "Band" fits into ISO-8859-1 and is written in 8 bits, while the Cyrillic name next to it
    // needs Unicode. The choice is made per frame.
    EXPECT_FALSE(after[5]->bUNICODE);
    EXPECT_EQ(after[6]->vValue, Value("Артист"));
    EXPECT_TRUE(after[6]->bUNICODE);
    EXPECT_EQ(after[7]->vValue, Value("neu"));
    EXPECT_EQ(after[7]->sDescription, "desc");
    EXPECT_EQ(after[7]->vLanguage, Value("XXX")); // a new comment without a language: unknown, not three zero bytes
    // The tag already has two comments, so the new one is the third.
    EXPECT_EQ(after[7]->Key, "Comm3");
    EXPECT_EQ(after[8]->vValue, Value(ByteString{0x89, 'P', 'N', 'G', ' ', 0}));
    EXPECT_EQ(after[8]->sMIMEType, "image/png");
    EXPECT_EQ(after[8]->sDescription, "cover");
    EXPECT_EQ(after[9]->vValue, Value(B("abc")));
    EXPECT_EQ(after[10]->vValue, Value("http://artist.example/"));
    EXPECT_EQ(after[11]->vValue, Value("user value"));
    EXPECT_EQ(after[11]->sDescription, "user key");
    // The identifier is stored as given: the old form with a space after
    // every byte made other readers see "a b c ".
    const Bytes file = ReadFile(path);
    const Bytes spaced = FromText("a b c ");
    // The search runs over the raw file, because reading the record back would turn the spaced
    // form into "abc" and hide the difference.
    EXPECT_EQ(std::search(file.begin(), file.end(), spaced.begin(), spaced.end()), file.end());
}

TEST_F(SaveTest, NewRecordsThatMakeNoValidFrameArePassedOver)
{
    Load();
    FrameList& list = *container.ColFrames;
    // None of these numbers makes a frame from a value: 0 and -1 are no frames of their own, 1
    // (AENC) and 20 (RVAD) have fields that a record does not hold, 75 has a name of spaces, 100
    // and 106 have pseudo names, and 500 lies outside the catalogue.
    for (std::int32_t eType : {0, -1, 1, 20, 75, 76, 100, 106, 500})
        list.push_back(NewRecord(eType, Value("value")));
    // A good record behind the bad ones: the save must go on after passing them over and still
    // return 0.
    list.push_back(NewRecord(37, Value("Subtitle")));
    ASSERT_EQ(container.SaveFrames(), 0);
    const FrameList after = Reload(path);
    // Five old frames and the subtitle, so none of the nine records before it left a trace.
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[5]->eType, 37);
    EXPECT_EQ(after[5]->vValue, Value("Subtitle"));
}

TEST_F(SaveTest, ChangedRecordBeyondTheLastFrameIsAdded)
{
    Load();
    auto extra = NewRecord(37, Value("Subtitle"));
    // Without the mark the record looks like a loaded one that was changed, but it is the sixth
    // and the tag has five frames. There is nothing to rewrite, so it is written as a new frame
    // instead of being lost.
    extra->bNew = false;
    container.ColFrames->push_back(extra);
    ASSERT_EQ(container.SaveFrames(), 0);
    const FrameList after = Reload(path);
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[5]->vValue, Value("Subtitle"));
}

TEST_F(SaveTest, RecordOfAnotherKindAtItsPlaceWritesNothing)
{
    // A record is matched to its frame by position and kind. When the kinds differ, the list does
    // not belong to this tag, and a rewrite or a deletion would hit a frame that the client did
    // not mean.
    struct Case {
        const char* name;
        std::function<void(clsID3Frame&)> mark;
    };
    const Case cases[] = {
        {"changed", [](clsID3Frame& r) { r.bChanged = true; }},
        {"deleted", [](clsID3Frame& r) { r.Delete(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load();
        const Bytes before = ReadFile(path);
        // The list of another file, whose first frame is an artist.
        Record(0).eType = 48;
        Record(0).vValue = Value("Other");
        c.mark(Record(0));
        // This record alone would be valid. It must not be written either: the save is refused as
        // a whole.
        container.ColFrames->push_back(NewRecord(37, Value("Subtitle")));
        EXPECT_EQ(container.SaveFrames(), kInvalidArgument);
        EXPECT_EQ(ReadFile(path), before);
    }
}

TEST_F(SaveTest, UpdateSavesWhateverTagTypeItIsGiven)
{
    // The argument does not choose what is written: even with the bit for ID3v1 the frames go into
    // the ID3v2 tag and the trailer keeps its bytes.
    const std::function<std::int32_t(clsID3MP3&)> updates[] = {
        [](clsID3MP3& c) { return c.Update(); },
        [](clsID3MP3& c) { return c.Update(kTagID3v1); },
        [](clsID3MP3& c) { return c.Update(kTagID3v2); },
    };
    for (const auto& update : updates) {
        Load();
        Record(0).vValue = Value("New title");
        Record(0).bChanged = true;
        EXPECT_EQ(update(container), 0);
        EXPECT_EQ(Reload(path)[0]->vValue, Value("New title"));
        const Bytes file = ReadFile(path);
        EXPECT_EQ(Bytes(file.end() - 128, file.end()), trailer);
    }
}

TEST_F(SaveTest, BadPlayCountWritesNothing)
{
    Load();
    const Bytes before = ReadFile(path);
    // The title is a valid change and comes before the bad count. The file must stay the same all
    // the same, so no frame may be written before every record has been checked.
    Record(0).vValue = Value("New title");
    Record(0).bChanged = true;
    // Text that is no number is a type mismatch, whereas a number that a counter cannot hold, such
    // as -5, is an overflow.
    Record(3).vValue = Value("many");
    Record(3).bChanged = true;
    EXPECT_EQ(container.SaveFrames(), kTypeMismatch);
    EXPECT_EQ(ReadFile(path), before);
    // The container stays usable after the refused save. The marks are still set, so the second
    // save tries the same changes again.
    Record(3).vValue = Value(-5);
    EXPECT_EQ(container.SaveFrames(), kOverflow);
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(SaveTest, VersionOfTheTagIsKept)
{
    struct Case {
        const char* name;
        Bytes file;
        std::uint8_t version;
    };
    // A tag of 2.3 or 2.4 keeps its version. A 2.2 tag is written as 2.3, and so is the tag of a
    // file that had none.
    const Case cases[] = {
        {"2.4", Concat({ID3v2Builder(4).frame("TIT2", TextBody(kUtf8, "x")).build(), AudioFrames(2)}), 4},
        {"2.3", Concat({ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "x")).build(), AudioFrames(2)}), 3},
        {"2.2", Concat({ID3v2Builder(2).frame("TT2", TextBody(kLatin1, "x")).build(), AudioFrames(2)}), 3},
        {"no tag", AudioFrames(2), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Write(c.file);
        clsID3MP3 saver;
        // The result is not checked, as it differs between the cases: 1 for the file without a tag
        // and 2 for the others.
        saver.SetFileName(file);
        saver.ColFrames->push_back(NewRecord(37, Value("Ωμέγα")));
        ASSERT_EQ(saver.SaveFrames(), 0);
        const Bytes after = ReadFile(file);
        // Ensures that there is a header before byte 3 is read. That byte, the first after "ID3",
        // is the major version.
        ASSERT_GT(after.size(), 10u);
        EXPECT_EQ(after[3], c.version);
        const FrameList records = Reload(file);
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back()->vValue, Value("Ωμέγα"));
        EXPECT_TRUE(records.back()->bUNICODE);
    }
}

// ID3v2.3 frames that the engine by default renames, converts, drops or
// (genres) folds into one last frame on a save, EQUA among them, which
// mutagen cannot read: a save that changes nothing writes each one back
// byte for byte, in tag order.
TEST_F(SaveTest, NoOpSaveWritesEveryV23FrameAsItWas)
{
    struct Case {
        const char* id;
        Bytes body;
    };
    // The three genre frames stand apart from each other, with other frames between them, so that
    // folding them into one or moving them to the end would change the bytes. The last one holds
    // two references and no text.
    const Case cases[] = {
        {"TYER", TextBody(kLatin1, "1999")},
        {"TDAT", TextBody(kLatin1, "0405")},
        {"TIME", TextBody(kLatin1, "1230")},
        {"TORY", TextBody(kLatin1, "1970")},
        {"TRDA", TextBody(kLatin1, "4th June")},
        {"TSIZ", TextBody(kLatin1, "123456")},
        {"RVAD", Bytes{0x03, 0x10, 0x12, 0x34, 0x56, 0x78}},
        {"EQUA", Bytes{0x10, 0x80, 0x40, 0x01, 0x00}},
        {"IPLS", Concat({Bytes{0}, FromText(Str("Producer\0Someone", 16))})},
        {"TCON", TextBody(kLatin1, "(17)Rock")},
        {"TIT2", TextBody(kUtf16, "Ωμέγα")},
        {"TCON", TextBody(kUtf16, "Ωμέγα (genre)")},
        {"TPE1", TextBody(kLatin1, "Artist")},
        {"TCON", TextBody(kLatin1, "(255)(12)")},
    };
    ID3v2Builder builder(3);
    for (const Case& c : cases)
        builder.frame(c.id, c.body);
    const Bytes tag = builder.build();
    // Skips the ten-byte header, whose size field may change with the padding. What has to stay
    // the same is the frames.
    const Bytes frames(tag.begin() + 10, tag.end());
    const std::string file = Write(Concat({tag, audio}));
    clsID3MP3 saver;
    ASSERT_EQ(saver.SetFileName(file), 2);
    // Even a frame whose fields are not read must have its record, or the records after it would
    // be matched to the wrong frames.
    ASSERT_EQ(saver.ColFrames->size(), std::size(cases));
    ASSERT_EQ(saver.SaveFrames(), 0);
    const Bytes after = ReadFile(file);
    // The saved tag may be followed by more than the frames, but it must not be shorter than them;
    // otherwise the range taken below would reach past the end of the file.
    ASSERT_GE(after.size(), 10 + frames.size());
    EXPECT_EQ(after[3], 3);
    EXPECT_EQ(Bytes(after.begin() + 10, after.begin() + 10 + static_cast<std::ptrdiff_t>(frames.size())), frames);
}

TEST_F(SaveTest, GenreFramesOfAV23TagKeepTheirPlaces)
{
    const std::string file = Write(Concat({ID3v2Builder(3)
                                               .frame("TCON", TextBody(kLatin1, "(17)Rock"))
                                               .frame("TIT2", TextBody(kLatin1, "Title"))
                                               .frame("TCON", TextBody(kUtf16, "Δ"))
                                               .frame("TPE1", TextBody(kLatin1, "Artist"))
                                               .padding(100)
                                               .build(),
                                           audio, trailer}));
    clsID3MP3 saver;
    ASSERT_EQ(saver.SetFileName(file), 2);
    FrameList& records = *saver.ColFrames;
    ASSERT_EQ(records.size(), 4u);
    // Changes the second genre, not the first, so the test can tell whether the value lands at the
    // first place of its kind or stays behind the title.
    records[2]->vValue = Value("Jazz");
    records[2]->bChanged = true;
    records[1]->Delete();
    // A new genre record must not be taken for a change of the genres already there.
    records.push_back(NewRecord(27, Value("(8)")));
    ASSERT_EQ(saver.SaveFrames(), 0);
    // The genre that was set is the only one left at the place of the
    // frames of its kind (readers that take the last genre frame would show
    // another); the new record is a frame of its own, at the end.
    const FrameList after = Reload(file);
    // Of four frames, the title is deleted and the two genres become one; with the new record that
    // makes three.
    const std::pair<std::int32_t, Value> expected[] = {{27, Value("Jazz")}, {48, Value("Artist")}, {27, Value("(8)")}};
    ASSERT_EQ(after.size(), std::size(expected));
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(after[i]->eType, expected[i].first);
        EXPECT_EQ(after[i]->vValue, expected[i].second);
    }
    // "Jazz" would fit into 8 bits, but the record that was changed belongs to a UTF-16 frame and
    // its text stays Unicode.
    EXPECT_TRUE(after[0]->bUNICODE);
    const Bytes written = ReadFile(file);
    EXPECT_EQ(written[3], 3);
    EXPECT_EQ(Bytes(written.end() - 128, written.end()), trailer);
}

TEST_F(SaveTest, ReadOnlyFileIsAnError)
{
    Load();
    const Bytes before = ReadFile(path);
    // The permission is taken away after the load, so it is the save that meets it and not the
    // reading of the file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    PermissionsEnforced enforced;
    // The mark alone is enough to make the save write; the value is the same as before.
    Record(0).bChanged = true;
    EXPECT_EQ(container.SaveFrames(), kPermissionDenied);
    EXPECT_EQ(ReadFile(path), before);
}

// --- malformed tags ---

struct Malformed {
    const char* name;
    Bytes file;
};

// Serves two tests: the one that loads and saves each file and the one that writes the fuzzer's
// seeds. An entry added here must hold in both, which means a load result of 1 or 2.
std::vector<Malformed> MalformedFiles()
{
    const Bytes audio = AudioFrames(3);
    const Bytes title = TextBody(kLatin1, "Title");
    Bytes tagOnly = ID3v2Builder(3).frame("TIT2", title).build();
    Bytes truncated = Concat({ID3v2Builder(3).frame("TIT2", title).frame("TALB", TextBody(kLatin1, "Album")).build()});
    // Takes four bytes off the end, so both the tag header and the last frame declare more than
    // the file holds, while the first frame is complete.
    truncated.resize(truncated.size() - 4);
    // Three letters are less than the ten bytes of a 2.3 frame header, so the reader must notice
    // that the rest of the header is not there.
    Bytes halfHeader = ID3v2Builder(3).frame("TIT2", title).raw(FromText("TAL")).build();
    const Bytes bigPicture = PictureBody(kLatin1, "image/png", 3, "", Bytes(64, 7));
    // Many entries are sound but for one number that is too large. 0x0FFFFFFF is the most that
    // four synchsafe bytes can say, as each holds 7 bits and 4 * 7 = 28; 0xFFFFFF is the most for
    // the three-byte sizes of 2.2. Others end before a field is complete or lack a terminator, so
    // a reader must check the remaining length before each field.
    return {
        {"magic only", FromText("ID3")},
        {"header only", Bytes{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}},
        {"header with zero size before audio", Concat({Bytes{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0}, audio})},
        {"truncated tag", truncated},
        {"tag size beyond the file", ID3v2Builder(3).frame("TIT2", title).declaredSize(0x0FFFFFFF).build()},
        {"tag size into the audio", Concat({ID3v2Builder(3).frame("TIT2", title).declaredSize(900).build(), audio})},
        {"frame size beyond the tag",
         Concat({ID3v2Builder(3).frame("TIT2", title).frameWithSize("TALB", title, 5000).build(), audio})},
        {"frame size beyond the tag in 2.4",
         Concat({ID3v2Builder(4).frameWithSize("TIT2", title, 0x0FFFFFFF).build(), audio})},
        {"zero-size frame", Concat({ID3v2Builder(3).frame("TIT2", {}).frame("TALB", title).build(), audio})},
        {"half a frame header", Concat({halfHeader, audio})},
        {"bad text encoding", Concat({ID3v2Builder(3).frame("TIT2", Concat({Bytes{7}, FromText("x")})).build()})},
        // Found by fuzzing: TagLib keeps any encoding byte.
        {"user text of encoding 9", ID3v2Builder(3).frame("TXXX", Bytes{9, 0xFF, 0xFE, 'a'}).build()},
        {"comment of encoding 255",
         ID3v2Builder(4).frame("COMM", Concat({Bytes{0xFF}, FromText("engd"), Bytes{0}, FromText("c")})).build()},
        {"odd-length UTF-16", Concat({ID3v2Builder(3).frame("TIT2", Bytes{1, 0xFF, 0xFE, 'a', 0, 'b'}).build()})},
        {"UTF-16 without byte-order mark", Concat({ID3v2Builder(3).frame("TIT2", Bytes{1, 'a', 0, 'b', 0}).build()})},
        {"lone byte-order mark", Concat({ID3v2Builder(4).frame("TIT2", Bytes{1, 0xFF}).build()})},
        {"comment shorter than its language", ID3v2Builder(3).frame("COMM", Bytes{0, 'e'}).build()},
        {"comment without terminator", ID3v2Builder(4).frame("COMM", Concat({Bytes{1}, FromText("engdesc")})).build()},
        {"picture without terminators",
         ID3v2Builder(3).frame("APIC", Concat({Bytes{0}, FromText("image/png")})).build()},
        {"huge declared picture size",
         Concat({ID3v2Builder(3).frameWithSize("APIC", bigPicture, 0x7FFFFFF0).build(), audio})},
        {"huge declared picture size in 2.4",
         Concat({ID3v2Builder(4).frameWithSize("APIC", bigPicture, 0x0FFFFFF0).build(), audio})},
        {"compressed frame of garbage",
         ID3v2Builder(3).frame("TIT2", Concat({BigEndian(100, 4), Bytes(20, 0xAB)}), kV23Compressed).build()},
        {"compressed frame declaring 1 GB",
         ID3v2Builder(4)
             .frame("TIT2", Concat({SynchSafe(0x0FFFFFFF), Bytes{0x78, 0x9C, 3, 0}}), kV24Compressed | kV24DataLength)
             .build()},
        {"data length flag on a short frame", ID3v2Builder(4).frame("TIT2", Bytes{0, 1}, kV24DataLength).build()},
        {"extended header larger than the tag", Concat({ID3v2Builder(3)
                                                            .headerFlags(0x40)
                                                            .raw(Concat({BigEndian(0x7FFFFFFF, 4), Bytes{0, 0}}))
                                                            .frame("TIT2", title)
                                                            .build()})},
        {"extended header larger than the tag in 2.4",
         ID3v2Builder(4).headerFlags(0x40).raw(Concat({SynchSafe(0x0FFFFFFF), Bytes{1, 0}})).build()},
        {"footer flag without a footer", ID3v2Builder(4).headerFlags(0x10).frame("TIT2", title).build()},
        {"unsynchronised tag ending in 0xFF",
         ID3v2Builder(3).headerFlags(0x80).frame("TIT2", title).raw({0xFF}).build()},
        {"2.4 unsynchronised frame of one 0xFF",
         ID3v2Builder(4).frame("TIT2", Bytes{0xFF}, kV24Unsynchronised).build()},
        {"play counter of no bytes", ID3v2Builder(3).frame("PCNT", {}).build()},
        {"play counter of 300 bytes", ID3v2Builder(3).frame("PCNT", Bytes(300, 0xFF)).build()},
        {"2.2 picture cut short", ID3v2Builder(2).frame("PIC", Bytes{0, 'P'}).build()},
        {"2.2 frame size beyond the tag", ID3v2Builder(2).frameWithSize("TT2", title, 0xFFFFFF).build()},
        {"lower-case frame id", ID3v2Builder(3).frame("tit2", title).frame("TALB", title).build()},
        {"frame id of NUL bytes", ID3v2Builder(3).frame(Str("\0\0\0\0", 4), title).build()},
        {"user text without description terminator", ID3v2Builder(3).frame("TXXX", Bytes{1, 0xFF, 0xFE, 'a'}).build()},
        {"user url of one byte", ID3v2Builder(3).frame("WXXX", Bytes{3}).build()},
        {"identifier of owner only", ID3v2Builder(3).frame("UFID", FromText("owner")).build()},
        {"version 5", Concat({Bytes{'I', 'D', '3', 5, 0, 0, 0, 0, 0, 20}, Bytes(20, 'A')})},
        {"tag only", tagOnly},
    };
}

TEST_F(FramesTest, MalformedTagsLoadWhatCanBeReadAndChangeNothing)
{
    for (const Malformed& m : MalformedFiles()) {
        SCOPED_TRACE(m.name);
        const std::string path = Write(m.file, "bad.mp3");
        clsID3MP3 container;
        const std::int32_t result = container.SetFileName(path);
        // Either answer will do, since it depends on the damage whether a tag is recognised. What
        // is ruled out is 0 or an error number.
        EXPECT_TRUE(result == 1 || result == 2) << result;
        // Called for its own sake, as it reads the damaged file too. The answer is not checked,
        // and the comparison below covers this call as well as the load.
        container.HasTagType(kTagID3v1 | kTagID3v2);
        EXPECT_EQ(ReadFile(path), m.file);
        // Saving what was read must not fail either: on a copy.
        const std::string copy = Write(m.file, "copy.mp3");
        // A second container, as the first one is tied to the other file.
        clsID3MP3 saver;
        saver.SetFileName(copy);
        const std::int32_t saved = saver.SaveFrames();
        // A save may refuse a tag whose sizes cannot be right, but no other error is accepted.
        EXPECT_TRUE(saved == 0 || saved == kInvalidArgument) << saved;
        // After a save that reports success the file must still load, so the save did not make
        // things worse.
        if (saved == 0) {
            const std::int32_t reloaded = clsID3MP3().SetFileName(copy);
            EXPECT_TRUE(reloaded == 1 || reloaded == 2) << reloaded;
        }
    }
}

// Well-formed and malformed tags as the seed corpus of the loading fuzzer:
// written to $KESTREL_FUZZ_SEED_DIR when it is set. Each seed must load.
TEST_F(FramesTest, FuzzSeedsLoad)
{
    const char* seedDir = std::getenv("KESTREL_FUZZ_SEED_DIR");
    // Without the variable the seeds go into the directory of the test, so the check that they
    // load runs in every test run and not just when a corpus is wanted.
    const std::string folder = seedDir ? std::string(seedDir) : dir.path();
    // Creates missing parent folders too, and a folder that exists already is no error.
    std::filesystem::create_directories(folder);
    std::vector<Malformed> seeds = MalformedFiles();
    // One tag with many kinds of frame gives the fuzzer a valid example of each layout to start
    // from, which it would hardly reach from damaged input.
    seeds.push_back({"rich 2.3", ID3v2Builder(3)
                                     .frame("TIT2", TextBody(kUtf16, "Ωμέγα"))
                                     .frame("COMM", CommentBody(kLatin1, "eng", "d", "c"))
                                     .frame("APIC", PictureBody(kLatin1, "image/png", 3, "", {1, 2}))
                                     .frame("TXXX", UserTextBody(kLatin1, "k", "v"))
                                     .frame("WXXX", UserUrlBody(kLatin1, "d", "http://x/"))
                                     .frame("UFID", UniqueFileIdentifierBody("o", FromText("id")))
                                     .frame("PCNT", BigEndian(5, 4))
                                     .frame("TCON", TextBody(kLatin1, "(17)Rock"))
                                     .compressedFrame("TALB", TextBody(kLatin1, "Compressed album"))
                                     .build()});
    // The 2.4 counterpart adds what 2.3 does not have: UTF-8, UTF-16BE without a byte-order mark,
    // and unsynchronisation of a single frame.
    seeds.push_back({"rich 2.4", ID3v2Builder(4)
                                     .frame("TIT2", TextBody(kUtf8, "日本語"))
                                     .frame("TPE1", TextBody(kUtf16BE, "Ж"))
                                     .frame("USLT", CommentBody(kUtf16, "eng", "", "lyrics"))
                                     .compressedFrame("TALB", TextBody(kUtf8, "Compressed album"))
                                     .frame("TCOM", Unsynchronise(TextBody(kLatin1, "ÿÿ")), kV24Unsynchronised)
                                     .build()});
    seeds.push_back(
        {"unsynchronised 2.3", ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "ÿÿÿ")).unsynchronised().build()});
    seeds.push_back(
        {"2.2", ID3v2Builder(2).frame("TT2", TextBody(kLatin1, "x")).frame("TYE", TextBody(kLatin1, "1999")).build()});
    int n = 0;
    for (const Malformed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        // The names are seed-0, seed-1 and so on in the order of the list. An entry inserted in
        // the middle shifts the names of those after it, and a folder written earlier then gets
        // other content under the same names.
        const std::string path = folder + "/seed-" + std::to_string(n++);
        WriteFile(path, seed.file);
        clsID3MP3 container;
        const std::int32_t result = container.SetFileName(path);
        // The same bounds as for the malformed files, here applied to the well-formed seeds too.
        EXPECT_TRUE(result == 1 || result == 2) << result;
    }
}

} // namespace
} // namespace kestrel::test
