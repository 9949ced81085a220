// The frame engine against mutagen: what mutagen writes reads correctly, and
// what the engine writes reads back correctly in mutagen.
#include <gtest/gtest.h>

#include <kestrel/Error.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include <nlohmann/json.hpp>

#include "legacy/FrameCatalogue.h"
#include "legacy/clsID3MP3.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// A tag of every kind of frame the engine reads, in ID3v2.3 or 2.4.
const char* const kWriteFixture = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
t = m.ID3()
t.add(m.TIT2(encoding=0, text=['Latin title ÄÖÜ']))
t.add(m.TPE1(encoding=1, text=['Ωμέγα Артист']))
t.add(m.TALB(encoding=2 if v == 4 else 1, text=['Альбом BE']))
t.add(m.TCOM(encoding=3 if v == 4 else 1, text=['作曲家 UTF-8']))
t.add(m.TCON(encoding=0, text=['(17)Rock']))
t.add(m.COMM(encoding=0, lang='eng', desc='', text=['plain comment']))
t.add(m.COMM(encoding=1, lang='deu', desc='Beschreibung Δ', text=['Kommentar Ω']))
t.add(m.APIC(encoding=0, mime='image/jpeg', type=3, desc='front', data=bytes(range(256)) * 4))
t.add(m.APIC(encoding=1, mime='image/png', type=4, desc='back Ж', data=b'\x89PNG \x00 \xff'))
t.add(m.TXXX(encoding=1, desc='user Δ', text=['value Ж']))
t.add(m.WXXX(encoding=0, desc='site', url='http://example.com/x'))
t.add(m.WCOM(url='http://shop.example/'))
t.add(m.UFID(owner='http://musicbrainz.org', data=b'1234-abcd'))
t.add(m.PCNT(count=4242))
t.add(m.USLT(encoding=1, lang='eng', desc='', text='lyrics Ω ' * 300))
if v == 3:
    t.add(m.TYER(encoding=0, text=['1999']))
    t.add(m.TSIZ(encoding=0, text=['123456']))
    t.add(m.RVAD(adjustments=[1, 2, 3, 4]))
else:
    t.add(m.TDRC(encoding=0, text=['1999-05-01']))
t.save(path, v2_version=v)
)";

// Every frame as mutagen reads it, in file order, without translating 2.3
// frames to 2.4: texts joined by NUL, bytes in hex.
const char* const kDumpFrames = R"(
import sys, json, mutagen.id3 as m
try:
    t = m.ID3(sys.argv[1], translate=False, load_v1=False)
except m.ID3NoHeaderError:
    print(json.dumps({'version': 0, 'frames': []}))
    sys.exit(0)
frames = []
for f in t.values():
    d = {'id': f.FrameID}
    for field in f._framespec + f._optionalspec:
        v = getattr(f, field.name, None)
        if isinstance(v, bytes):
            v = v.hex()
        elif isinstance(v, list) and field.name == 'text':
            v = '\0'.join(str(x) for x in v)
        elif isinstance(v, int):
            v = int(v)
        d[field.name] = v
    frames.append(d)
print(json.dumps({'version': t.version[1], 'frames': frames}))
)";

// Turns the hex that the dump script makes of bytes back into bytes, two digits at a time: "5a00"
// gives 0x5A, 0x00. Empty text gives no bytes, a lone last digit is dropped, and std::stoi throws
// on a pair that does not start with a hex digit.
ByteString FromHex(const std::string& hex)
{
    ByteString bytes;
    // The bound is written as i + 1 < size because size() is unsigned: size() - 1 would wrap
    // around for an empty text and the loop would run past its end.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Runs the dump script on a file and parses what it prints. A file without an ID3v2 header gives
// version 0 and an empty frame list, not an error. If the script fails, the status check reports
// it, and json::parse throws when the output is no JSON, which ends the test.
json Dump(const std::string& path)
{
    const CommandResult r = RunPython(kDumpFrames, {path});
    EXPECT_EQ(r.status, 0);
    return json::parse(r.output);
}

// What the record of a frame must hold, from mutagen's reading of it.
Value ExpectedValue(const json& frame)
{
    const std::string id = frame["id"];
    // Pictures and identifiers are binary, so their hex is decoded and the comparison is one of
    // bytes. The text and url branches below would not find their fields in these frames.
    if (id == "APIC" || id == "UFID")
        return Value(FromHex(frame["data"]));
    // The count is taken as a double, since a play counter may have more than four bytes and then
    // exceeds 32 bits.
    if (id == "PCNT")
        return Value(frame["count"].get<double>());
    if (frame.contains("url"))
        return Value(frame["url"].get<std::string>());
    // The script has already joined the strings of a text list with NUL and turned time stamps
    // into text, so one string holds the whole content, as the record's value does.
    if (frame.contains("text"))
        return Value(frame["text"].get<std::string>());
    // A frame with none of these fields, RVAD in the 2.3 fixture, is expected to hold an empty
    // string. That is not the same as a Value without content, which a load of kinds only gives.
    return Value("");
}

// A field that the frame does not have reads as an empty string, just as a field that is there but
// empty. It suits text fields alone: get<std::string>() throws on a number such as the picture
// type.
std::string Field(const json& frame, const char* name)
{
    return frame.contains(name) ? frame[name].get<std::string>() : std::string();
}

// The kind of a frame's record: an ID3v2.4 tag holds its year in TDRC.
std::int32_t ExpectedKind(const std::string& id, int version)
{
    // TDRC has no kind of its own in the catalogue and would give 0. Under version 4 it is looked
    // up as TYER, which gives 62; in a 2.3 tag it stays 0.
    return modConst::FrameKindFromName(version == 4 && id == "TDRC" ? "TYER" : id);
}

// Compares record i with frame i, so both lists must be in tag order. It returns void because
// ASSERT_EQ needs that, and a failed ASSERT leaves this function but not the test that called it.
void ExpectRecordsMatch(const json& dump, const FrameList& records)
{
    const json& frames = dump["frames"];
    // The sizes must agree before the loop, since indexing a const json array past its end is
    // undefined.
    ASSERT_EQ(records.size(), frames.size());
    int pictures = 0;
    int comments = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const json& f = frames[i];
        const clsID3Frame& r = *records[i];
        const std::string id = f["id"];
        SCOPED_TRACE(id);
        EXPECT_EQ(r.eType, ExpectedKind(id, dump["version"]));
        // Positions in records count from 1, those in the list from 0: records[0] has lIndex 1.
        EXPECT_EQ(r.lIndex, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(r.vValue, ExpectedValue(f));
        EXPECT_EQ(r.sDescription, Field(f, "desc"));
        // A frame without a language is expected to give a Value of an empty string, not an empty
        // Value.
        EXPECT_EQ(r.vLanguage, Value(Field(f, "lang")));
        // Encoding 0 is ISO-8859-1, while 1, 2 and 3 are Unicode forms. Frames without an encoding
        // byte, such as PCNT, UFID and the plain link frames, count as not Unicode.
        EXPECT_EQ(r.bUNICODE, f.contains("encoding") && f["encoding"].get<int>() != 0);
        if (id == "APIC") {
            // Pictures and comments are counted apart, from 1 and in tag order, whatever frames
            // lie between them. Frames of other kinds, lyrics included, have an empty key.
            EXPECT_EQ(r.Key, "Pic" + std::to_string(++pictures));
            EXPECT_EQ(r.sMIMEType, Field(f, "mime"));
            EXPECT_EQ(r.lPictureType, f["type"].get<int>());
        } else if (id == "COMM") {
            EXPECT_EQ(r.Key, "Comm" + std::to_string(++comments));
        } else {
            EXPECT_EQ(r.Key, "");
        }
    }
}

// The frames' content as a sorted list: the text encoding counts only as
// whether it is Unicode, since a rewrite may pick another Unicode form.
std::vector<std::string> Content(const json& dump)
{
    std::vector<std::string> content;
    // The frame is taken by value on purpose: the encoding is erased from the copy, and the dump
    // stays whole for the checks that follow.
    for (json f : dump["frames"]) {
        if (f.contains("encoding")) {
            f["unicode"] = f["encoding"].get<int>() != 0;
            f.erase("encoding");
        }
        // A json object keeps its keys sorted, so two frames with equal fields give the same text
        // whatever the order in which the fields were set.
        content.push_back(f.dump());
    }
    // Sorting takes the frame order out of the comparison. Duplicates remain as separate entries,
    // so a frame that was lost or written twice still shows.
    std::sort(content.begin(), content.end());
    return content;
}

// Gives the first frame with this id and description, or null. A frame without a description
// matches the default empty one. The pointer leads into the dump, which must therefore outlive it;
// do not pass a temporary.
const json* FindFrame(const json& dump, const std::string& id, const std::string& desc = "")
{
    for (const json& f : dump["frames"]) {
        if (f["id"] == id && Field(f, "desc") == desc)
            return &f;
    }
    return nullptr;
}

// The counterpart of FindFrame for records, by kind number instead of id. The pointer shares
// ownership with the list, so a change made through it is a change to the record that SaveFrames
// sees, and it stays valid when the list grows.
std::shared_ptr<clsID3Frame> FindRecord(const FrameList& records, std::int32_t eType, const std::string& desc = "")
{
    for (const auto& r : records) {
        if (r->eType == eType && r->sDescription == desc)
            return r;
    }
    return nullptr;
}

// A record as a client would add it, with both marks set. It has no language, and the MIME type of
// a picture is left for the caller to set.
std::shared_ptr<clsID3Frame> NewRecord(std::int32_t eType, Value value, const std::string& description = "")
{
    auto record = std::make_shared<clsID3Frame>();
    record->eType = eType;
    record->vValue = std::move(value);
    record->sDescription = description;
    record->bNew = record->bChanged = true;
    return record;
}

// The parameter is the major version of the tag that mutagen is told to write, 3 or 4, so each
// TEST_P below runs once for either.
class MutagenTest : public ::testing::TestWithParam<int> {
protected:
    // Audio and a trailer, then the tag that mutagen writes in front.
    std::string MutagenFile()
    {
        // Every call writes the file anew under the same name, so a test that loops over cases
        // starts each one from the same content.
        const std::string path = dir.file("song.mp3");
        WriteFile(path, Concat({audio, Trailer("Song")}));
        const CommandResult r = RunPython(kWriteFixture, {path, std::to_string(GetParam())});
        EXPECT_EQ(r.status, 0);
        // mutagen brings the trailer in line with the tag.
        const Bytes file = ReadFile(path);
        // An ID3v1 tag is the last 128 bytes of a file. They are kept as mutagen left them,
        // because the later checks ask whether the engine's save altered them, not whether they
        // equal what was built here.
        trailer.assign(file.end() - 128, file.end());
        return path;
    }

    const Bytes audio = AudioFrames(4);
    Bytes trailer = Trailer("Song");
    TempDir dir;
};

TEST_P(MutagenTest, EveryRecordReadsWhatMutagenWrote)
{
    const std::string path = MutagenFile();
    const json dump = Dump(path);
    // Makes sure that the fixture really is of the version under test; otherwise both runs might
    // check the same kind of tag.
    ASSERT_EQ(dump["version"], GetParam());
    clsID3MP3 container;
    // The result 2 means that the file was loaded and has an ID3v2 tag; a file without one gives
    // 1.
    ASSERT_EQ(container.SetFileName(path), 2);
    ExpectRecordsMatch(dump, *container.ColFrames);
}

TEST_P(MutagenTest, NoOpSaveKeepsEveryFrame)
{
    const std::string path = MutagenFile();
    const json before = Dump(path);
    clsID3MP3 container;
    ASSERT_EQ(container.SetFileName(path), 2);
    ASSERT_EQ(container.SaveFrames(), 0);
    const json after = Dump(path);
    EXPECT_EQ(after["version"], GetParam());
    // Content leaves the version out, which is why the version has a check of its own above.
    EXPECT_EQ(Content(after), Content(before));
    const Bytes file = ReadFile(path);
    EXPECT_EQ(Bytes(file.end() - 128, file.end()), trailer);
}

TEST_P(MutagenTest, RewritesDeletionsAndNewFramesAreWhatMutagenReads)
{
    const std::string path = MutagenFile();
    const json before = Dump(path);
    clsID3MP3 container;
    ASSERT_EQ(container.SetFileName(path), 2);
    FrameList& records = *container.ColFrames;
    // Being a lambda that returns nothing, it is left alone by a failed ASSERT_TRUE: the failure
    // is recorded and the test goes on with the next change.
    const auto change = [&](std::int32_t eType, const std::string& desc, Value value) {
        auto r = FindRecord(records, eType, desc);
        ASSERT_TRUE(r);
        r->vValue = std::move(value);
        r->bChanged = true;
    };
    // The picture in the fixture has 256 * 4 = 1024 bytes, so 3000 bytes make the frame, and with
    // it the tag, grow.
    const ByteString newPicture(3000, 0x5A);
    // The numbers are kinds of the frame catalogue: 36 is TIT2, 3 COMM, 2 APIC, 16 PCNT, 66 WCOM
    // and 62 the year. The year needs no case for the version here, as kind 62 stands for TYER in
    // 2.3 and for TDRC in 2.4.
    change(36, "", Value("Ελληνικά"));
    change(3, "Beschreibung Δ", Value("Neuer Kommentar Ж"));
    change(2, "front", Value(newPicture));
    FindRecord(records, 2, "front")->sMIMEType = "image/png";
    change(16, "", Value(99));
    change(66, "", Value("http://new.example/"));
    change(62, "", Value("2026"));
    // Delete only marks a record. It stays in the list until the save, so the records after it
    // keep their positions and go on matching their frames.
    FindRecord(records, 2, "back Ж")->Delete();
    FindRecord(records, 61, "user Δ")->Delete();
    // Six new records follow: TPE2, TOPE, a comment, a picture, an identifier and WOAR. The size
    // check at the end counts on that number.
    records.push_back(NewRecord(49, Value("Band")));
    records.push_back(NewRecord(45, Value("Оригинал")));
    records.push_back(NewRecord(3, Value("hallo"), "neu"));
    records.push_back(NewRecord(2, Value(ByteString{1, 2, 3}), "new picture"));
    records.back()->sMIMEType = "image/gif";
    records.push_back(NewRecord(63, Value(ByteString{'a', 'b', 'c'})));
    records.push_back(NewRecord(69, Value("http://artist.example/")));
    ASSERT_EQ(container.SaveFrames(), 0);

    const json after = Dump(path);
    ASSERT_EQ(after["version"], GetParam());
    // Text that needs Unicode is expected as UTF-8 (3) in a 2.4 tag and as UTF-16 (1) in a 2.3
    // tag, because ID3v2.3 has no UTF-8 encoding.
    const int unicode = GetParam() == 4 ? 3 : 1;
    // One row checks one field, so a frame whose text and encoding both matter has two rows.
    struct Expected {
        const char* id;
        const char* desc;
        const char* field;
        json value;
    };
    // The changed comment keeps encoding 1 under both versions, since its frame was UTF-16 before.
    // The title was ISO-8859-1 and has to move to a Unicode form for its Greek text, while "Band"
    // fits into 8 bits and stays at 0.
    const Expected expected[] = {
        {"TIT2", "", "text", "Ελληνικά"},
        {"TIT2", "", "encoding", unicode},
        {"COMM", "Beschreibung Δ", "text", "Neuer Kommentar Ж"},
        {"COMM", "Beschreibung Δ", "lang", "deu"},
        {"COMM", "Beschreibung Δ", "encoding", 1},
        {"APIC", "front", "mime", "image/png"},
        {"APIC", "front", "type", 3},
        {"PCNT", "", "count", 99},
        {"WCOM", "", "url", "http://new.example/"},
        {GetParam() == 4 ? "TDRC" : "TYER", "", "text", "2026"},
        {"TPE2", "", "text", "Band"},
        {"TPE2", "", "encoding", 0},
        {"TOPE", "", "text", "Оригинал"},
        {"TOPE", "", "encoding", unicode},
        {"COMM", "neu", "text", "hallo"},
        {"COMM", "neu", "lang", "XXX"}, // written without a language: the code of an unknown one
        {"APIC", "new picture", "data", "010203"},
        {"APIC", "new picture", "mime", "image/gif"},
        {"WOAR", "", "url", "http://artist.example/"},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(std::string(e.id) + " " + e.desc + " " + e.field);
        const json* f = FindFrame(after, e.id, e.desc);
        ASSERT_TRUE(f);
        EXPECT_EQ((*f)[e.field], e.value);
    }
    // The picture data has no row in the table: it is decoded and compared as 3000 bytes here.
    const json* front = FindFrame(after, "APIC", "front");
    ASSERT_TRUE(front);
    EXPECT_EQ(FromHex((*front)["data"]), newPicture);
    // The new identifier, without an owner, as it was given.
    const auto identifiers = std::count_if(after["frames"].begin(), after["frames"].end(), [](const json& f) {
        return f["id"] == "UFID" && f["owner"] == "" && f["data"] == "616263";
    });
    EXPECT_EQ(identifiers, 1);
    EXPECT_FALSE(FindFrame(after, "APIC", "back Ж"));
    EXPECT_FALSE(FindFrame(after, "TXXX", "user Δ"));
    // Every frame that no record touched is as it was.
    const std::vector<std::string> touched = {"TIT2", "COMM", "APIC", "PCNT", "WCOM", "TXXX", "UFID", "TYER", "TDRC"};
    const auto untouched = [&](const json& dump) {
        json kept = dump;
        kept["frames"] = json::array();
        for (const json& f : dump["frames"]) {
            const bool isTouched = std::find(touched.begin(), touched.end(), f["id"]) != touched.end();
            // TPE2, TOPE and WOAR exist only after the save, so they are left out too. What
            // remains to compare is TPE1, TALB, TCOM, TCON, WXXX and USLT, with TSIZ and RVAD
            // added in 2.3.
            if (!isTouched && f["id"] != "TPE2" && f["id"] != "TOPE" && f["id"] != "WOAR")
                kept["frames"].push_back(f);
        }
        return Content(kept);
    };
    EXPECT_EQ(untouched(after), untouched(before));
    EXPECT_TRUE(FindFrame(after, "COMM", ""));
    // Two frames deleted, six added: the 18 frames of the 2.3 fixture become 22, the 16 of the 2.4
    // one become 20.
    EXPECT_EQ(after["frames"].size(), before["frames"].size() - 2 + 6);
    const Bytes file = ReadFile(path);
    EXPECT_EQ(Bytes(file.end() - 128, file.end()), trailer);
}

TEST_P(MutagenTest, AllRecordsDeletedStripsTheTag)
{
    const std::string path = MutagenFile();
    clsID3MP3 container;
    ASSERT_EQ(container.SetFileName(path), 2);
    for (auto& r : *container.ColFrames)
        r->Delete();
    ASSERT_EQ(container.SaveFrames(), 0);
    // Version 0 is the script's answer for a file in which mutagen finds no ID3v2 header.
    EXPECT_EQ(Dump(path)["version"], 0);
    // Comparing the whole file shows that no header or padding is left in front: the audio starts
    // at byte 0 again.
    EXPECT_EQ(ReadFile(path), Concat({audio, trailer}));
}

// A text goes into 8 bits only when ISO-8859-1 holds it.
TEST_P(MutagenTest, TextsOutsideLatin1AreWrittenAsUnicode)
{
    const int v = GetParam();
    const int unicode = v == 4 ? 3 : 1;
    struct Case {
        const char* name;
        std::int32_t eType;
        bool isNew;
        std::string text;
        int encoding;
    };
    // The last case differs from the others: its frame, the artist, is UTF-16 in the fixture and
    // stays so, although "plain" would fit into 8 bits. The limit to ISO-8859-1 thus decides for
    // new frames and for frames that were 8-bit before.
    const Case cases[] = {
        {"new Latin-1 text", 37, true, "Café", 0},
        {"new Greek text", 37, true, "Καφές", unicode},
        {"changed 8-bit text to Cyrillic", 36, false, "Кофе", unicode},
        {"changed 8-bit text to Latin-1", 36, false, "Thé", 0},
        {"changed UTF-16 text to Latin-1", 48, false, "plain", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MutagenFile();
        clsID3MP3 container;
        ASSERT_EQ(container.SetFileName(path), 2);
        if (c.isNew) {
            container.ColFrames->push_back(NewRecord(c.eType, Value(c.text)));
        } else {
            auto r = FindRecord(*container.ColFrames, c.eType);
            r->vValue = Value(c.text);
            r->bChanged = true;
        }
        ASSERT_EQ(container.SaveFrames(), 0);
        const json after = Dump(path);
        // Leads from the kind back to the frame id that mutagen reports, for example from 36 to
        // TIT2.
        const json* f = FindFrame(after, modConst::FrameNameOfKind(c.eType));
        ASSERT_TRUE(f);
        EXPECT_EQ((*f)["text"], c.text);
        EXPECT_EQ((*f)["encoding"], c.encoding);
    }
}

// The names come out as ID3v23 and ID3v24. GoogleTest allows no dot in a test name, hence no
// "2.3".
INSTANTIATE_TEST_SUITE_P(Versions, MutagenTest, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2" + std::to_string(info.param); });

// Compressed frames and unsynchronised tags, which mutagen does not write:
// built here, read by mutagen as the oracle.
TEST(MutagenBuiltTags, CompressedAndUnsynchronisedFramesReadAndSurviveASave)
{
    // The bytes contain what unsynchronisation has to break up: 0xFF before 0xE0, 0xFF before
    // 0x00, and 0xFF at the very end. A reader that undoes it wrongly loses or keeps a zero byte
    // and the data differs.
    const Bytes pictureData = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0xFF, 0x00, 0xFF};
    struct Case {
        const char* name;
        Bytes tag;
    };
    // In 2.3 the unsynchronisation covers the tag as a whole, so the builder applies it after the
    // frames. In 2.4 it is done per frame, with a flag on the frame besides the 0x80 in the tag
    // header.
    const Case cases[] = {
        {"2.3 compressed frame", ID3v2Builder(3)
                                     .frame("TIT2", TextBody(kLatin1, "Title"))
                                     .compressedFrame("TALB", TextBody(kUtf16, "Сжатый альбом"))
                                     .compressedFrame("APIC", PictureBody(kLatin1, "image/jpeg", 3, "c", pictureData))
                                     .build()},
        {"2.3 unsynchronised tag", ID3v2Builder(3)
                                       .frame("TIT2", TextBody(kLatin1, "ÿÿ title ÿ"))
                                       .frame("APIC", PictureBody(kLatin1, "image/jpeg", 3, "u", pictureData))
                                       .frame("TRDA", TextBody(kLatin1, "June 4th"))
                                       .unsynchronised()
                                       .build()},
        {"2.4 compressed frame", ID3v2Builder(4)
                                     .compressedFrame("TIT2", TextBody(kUtf8, "Komprimiert Ω"))
                                     .frame("TPE1", TextBody(kLatin1, "Artist"))
                                     .build()},
        {"2.4 unsynchronised frames",
         ID3v2Builder(4)
             .frame("APIC", Unsynchronise(PictureBody(kLatin1, "image/jpeg", 3, "u", pictureData)), kV24Unsynchronised)
             .frame("TIT2", Unsynchronise(TextBody(kLatin1, "ÿÿ")), kV24Unsynchronised)
             .headerFlags(0x80)
             .build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("built.mp3");
        WriteFile(path, Concat({c.tag, AudioFrames(2)}));
        const json before = Dump(path);
        // Without this check a tag that mutagen cannot read would give two empty lists, and the
        // comparisons below would pass without testing a frame.
        ASSERT_FALSE(before["frames"].empty());
        clsID3MP3 container;
        ASSERT_EQ(container.SetFileName(path), 2);
        ExpectRecordsMatch(before, *container.ColFrames);
        ASSERT_EQ(container.SaveFrames(), 0);
        // Compares what mutagen decodes, not the stored bytes, so the test does not prescribe
        // whether the saved frames are still compressed or unsynchronised.
        EXPECT_EQ(Content(Dump(path)), Content(before));
    }
}

// An ID3v2.2 tag is written as 2.3, its frames under their 2.3 names.
TEST(MutagenBuiltTags, V22TagIsWrittenAsV23)
{
    TempDir dir;
    const std::string path = dir.file("old.mp3");
    // ID3v2.2 has ids of three letters. Only the title is changed below, yet the other three
    // frames must be renamed as well, because one tag cannot mix the two forms.
    WriteFile(path, Concat({ID3v2Builder(2)
                                .frame("TT2", TextBody(kLatin1, "Old title"))
                                .frame("TYE", TextBody(kLatin1, "1998"))
                                .frame("TDA", TextBody(kLatin1, "0305"))
                                .frame("COM", CommentBody(kLatin1, "eng", "d", "old comment"))
                                .build(),
                            AudioFrames(2)}));
    clsID3MP3 container;
    ASSERT_EQ(container.SetFileName(path), 2);
    // A save without a change writes nothing; one change writes the tag.
    (*container.ColFrames)[0]->vValue = Value("New title");
    (*container.ColFrames)[0]->bChanged = true;
    ASSERT_EQ(container.SaveFrames(), 0);
    const json after = Dump(path);
    EXPECT_EQ(after["version"], 3);
    ASSERT_TRUE(FindFrame(after, "TT2") == nullptr);
    // TT2 becomes TIT2, TYE becomes TYER and TDA becomes TDAT, the last two with their texts as
    // they were.
    const std::pair<const char*, const char*> texts[] = {{"TIT2", "New title"}, {"TYER", "1998"}, {"TDAT", "0305"}};
    for (const auto& [id, text] : texts) {
        SCOPED_TRACE(id);
        const json* f = FindFrame(after, id);
        ASSERT_TRUE(f);
        EXPECT_EQ((*f)["text"], text);
    }
    // COM becomes COMM and keeps its description, by which it is found here.
    const json* comment = FindFrame(after, "COMM", "d");
    ASSERT_TRUE(comment);
    EXPECT_EQ((*comment)["text"], "old comment");
}

} // namespace
} // namespace kestrel::test
