// ID3Tag::ChaptersV2: chapters (CHAP) and their table of contents (CTOC)
// read from what mutagen writes, written so that mutagen reads them, and
// left byte for byte by updates that do not touch them.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using json = nlohmann::json;

// Chapters in the form podcast tools write them: a top-level ordered CTOC
// listing "b" before "a", chapter "a" with a note that Kestrel shows no
// field for, "b" with a subtitle, a link and byte offsets.
const char* const kMutagenChapters = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
e = 3 if v == 4 else 1
t = m.ID3()
t.add(m.TIT2(encoding=e, text=['Show']))
t.add(m.CTOC(element_id='toc', flags=m.CTOCFlags.TOP_LEVEL | m.CTOCFlags.ORDERED, child_element_ids=['b', 'a'],
             sub_frames=[m.TIT2(encoding=e, text=['Contents'])]))
t.add(m.CHAP(element_id='a', start_time=5000, end_time=9000,
             sub_frames=[m.TIT2(encoding=e, text=['Zweite \u00fcber \u2013 two']), m.TXXX(encoding=e, desc='note', text=['kept'])]))
t.add(m.CHAP(element_id='b', start_time=0, end_time=5000, start_offset=10, end_offset=2000,
             sub_frames=[m.TIT2(encoding=e, text=['First']), m.TIT3(encoding=e, text=['Sub']),
                         m.WXXX(encoding=e, desc='', url='http://x.example/1')]))
t.save(path, v2_version=v)
)";

// The chapters as mutagen reads them: {"version", "chap": [{id, start, end,
// so, eo, sub: {key: text, url or MIME type}}] in tag order, "ctoc": [{id,
// flags, children, sub}]}.
const char* const kMutagenReadChapters = R"(
import sys, json, mutagen.id3 as m
t = m.ID3(sys.argv[1])
def sub(frames):
    out = {}
    for key, f in frames.items():
        out[key] = f.url if hasattr(f, 'url') else f.mime if hasattr(f, 'mime') else str(f)
    return out
print(json.dumps({'version': t.version[1],
    'chap': [{'id': f.element_id, 'start': f.start_time, 'end': f.end_time, 'so': f.start_offset,
              'eo': f.end_offset, 'sub': sub(f.sub_frames)} for f in t.values() if f.FrameID == 'CHAP'],
    'ctoc': [{'id': f.element_id, 'flags': int(f.flags), 'children': f.child_element_ids, 'sub': sub(f.sub_frames)}
             for f in t.values() if f.FrameID == 'CTOC']}))
)";

json MutagenChapters(const std::string& path)
{
    const CommandResult result = RunPython(kMutagenReadChapters, {path});
    EXPECT_EQ(result.status, 0);
    return json::parse(result.output);
}

// The bytes of each frame of that id in the file's ID3v2 tag, headers and
// all, in tag order.
std::vector<Bytes> FrameBytesOf(const std::string& path, const std::string& id)
{
    const Bytes file = ReadFile(path);
    std::vector<Bytes> frames;
    if (file.size() < 10)
        return frames;
    const int version = file[3];
    const auto size28 = [&](std::size_t at) {
        return (std::size_t{file[at]} << 21) | (std::size_t{file[at + 1]} << 14) | (std::size_t{file[at + 2]} << 7) |
               file[at + 3];
    };
    const std::size_t end = std::min(file.size(), 10 + size28(6));
    for (std::size_t at = 10; at + 10 <= end && file[at] != 0;) {
        const std::size_t size = version == 4 ? size28(at + 4)
                                              : (std::size_t{file[at + 4]} << 24) | (std::size_t{file[at + 5]} << 16) |
                                                    (std::size_t{file[at + 6]} << 8) | file[at + 7];
        if (std::string(file.begin() + static_cast<std::ptrdiff_t>(at),
                        file.begin() + static_cast<std::ptrdiff_t>(at) + 4) == id)
            frames.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at),
                                file.begin() + static_cast<std::ptrdiff_t>(std::min(end, at + 10 + size)));
        at += 10 + size;
    }
    return frames;
}

std::vector<std::string> TitlesOf(ChaptersV2& chapters)
{
    std::vector<std::string> titles;
    for (const auto& chapter : chapters)
        titles.push_back(chapter->Title());
    return titles;
}

class Chapters : public ::testing::TestWithParam<int> {
protected:
    TempDir dir;
};

// What mutagen writes reads with every field, in the table's order.
TEST_P(Chapters, ReadsWhatMutagenWrote)
{
    const std::string path = MutagenTaggedFile(dir, kMutagenChapters, {std::to_string(GetParam())});
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const auto chapters = tag.ChaptersV2();
    ASSERT_EQ(chapters->Count(), 2);
    const auto first = chapters->Item(Value(1)), second = chapters->Item(Value(2));
    EXPECT_EQ(first->ElementID(), "b");
    EXPECT_EQ(first->StartTime(), 0);
    EXPECT_EQ(first->EndTime(), 5000);
    EXPECT_EQ(first->StartOffset(), 10);
    EXPECT_EQ(first->EndOffset(), 2000);
    EXPECT_EQ(first->Title(), "First");
    EXPECT_EQ(first->Subtitle(), "Sub");
    EXPECT_EQ(first->URL(), "http://x.example/1");
    EXPECT_EQ(second->ElementID(), "a");
    EXPECT_EQ(second->StartTime(), 5000);
    EXPECT_EQ(second->StartOffset(), kNoChapterOffset);
    EXPECT_EQ(second->Title(), "Zweite \xc3\xbc"
                               "ber \xe2\x80\x93 two");
    EXPECT_EQ(second->Subtitle(), "");
    const auto toc = chapters->TableOfContents();
    ASSERT_NE(toc, nullptr);
    EXPECT_EQ(toc->ElementID(), "toc");
    EXPECT_TRUE(toc->TopLevel());
    EXPECT_TRUE(toc->Ordered());
    EXPECT_EQ(toc->ChildIDs(), (std::vector<std::string>{"b", "a"}));
}

// An update of another frame, and one that sets a chapter's fields to what
// they hold, write every CHAP and CTOC byte as the file holds it.
TEST_P(Chapters, UpdateThatDoesNotTouchThemKeepsEveryByte)
{
    const std::string path = MutagenTaggedFile(dir, kMutagenChapters, {std::to_string(GetParam())});
    const std::vector<Bytes> chaps = FrameBytesOf(path, "CHAP"), tocs = FrameBytesOf(path, "CTOC");
    ASSERT_EQ(chaps.size(), 2u);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const auto chapter = tag.ChaptersV2()->Item(Value(1));
    chapter->Title(chapter->Title());
    chapter->StartTime(chapter->StartTime());
    tag.ChaptersV2()->TableOfContents()->Ordered(true);
    ASSERT_EQ(tag.SetFrameV2("TIT2", Value("Another show")), 0);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    EXPECT_EQ(FrameBytesOf(path, "CHAP"), chaps);
    EXPECT_EQ(FrameBytesOf(path, "CTOC"), tocs);
    EXPECT_EQ(tag.GetFrameV2("TIT2"), Value("Another show"));
}

// A changed chapter is written anew with the frames it embeds that have no
// field (the note); the other chapter keeps its bytes; mutagen reads all.
TEST_P(Chapters, ChangedChapterKeepsItsOtherFramesAndTheRestItsBytes)
{
    const std::string path = MutagenTaggedFile(dir, kMutagenChapters, {std::to_string(GetParam())});
    const std::vector<Bytes> before = FrameBytesOf(path, "CHAP");
    // The element id follows the frame header.
    const auto b = std::find_if(before.begin(), before.end(),
                                [](const Bytes& f) { return f.size() > 11 && f[10] == 'b' && f[11] == 0; });
    ASSERT_NE(b, before.end());
    const Bytes untouched = *b;
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const auto a = tag.ChaptersV2()->Item(Value(2));
    ASSERT_EQ(a->ElementID(), "a");
    a->Title("Renamed \xc5\x82");
    a->EndTime(9500);
    a->Subtitle("New sub");
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    const std::vector<Bytes> after = FrameBytesOf(path, "CHAP");
    EXPECT_NE(std::find(after.begin(), after.end(), untouched), after.end());
    const json read = MutagenChapters(path);
    EXPECT_EQ(read["version"], GetParam());
    const auto written =
        std::find_if(read["chap"].begin(), read["chap"].end(), [](const json& c) { return c["id"] == "a"; });
    ASSERT_NE(written, read["chap"].end());
    EXPECT_EQ((*written)["end"], 9500);
    EXPECT_EQ((*written)["sub"], (json{{"TIT2", "Renamed \xc5\x82"}, {"TIT3", "New sub"}, {"TXXX:note", "kept"}}));
    EXPECT_EQ(read["ctoc"].at(0)["children"], (json{"b", "a"}));
    EXPECT_EQ(read["ctoc"].at(0)["sub"], (json{{"TIT2", "Contents"}}));
    // The object stands for the file written: a second update changes nothing.
    const Bytes written1 = ReadFile(path);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    EXPECT_EQ(ReadFile(path), written1);
    EXPECT_EQ(a->Title(), "Renamed \xc5\x82");
    EXPECT_EQ(tag.ChaptersV2()->Item(Value(2)), a);
}

// A chapter whose link has a description, whose image has a type and a
// description and whose title is a list: a change of its times writes
// those frames back as read, a new link or image keeps the description and
// the type; mutagen reads them so.
const char* const kMutagenRichChapter = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
e = 3 if v == 4 else 1
t = m.ID3()
t.add(m.CHAP(element_id='c', start_time=0, end_time=4000,
             sub_frames=[m.TIT2(encoding=e, text=['One', 'Two'] if v == 4 else ['One']),
                         m.WXXX(encoding=e, desc='Homepage', url='http://x.example/old'),
                         m.APIC(encoding=e, mime='image/png', type=3, desc='Cover', data=open(sys.argv[3], 'rb').read())]))
t.save(path, v2_version=v)
)";

const char* const kMutagenReadRichChapter = R"(
import sys, json, mutagen.id3 as m
c = m.ID3(sys.argv[1]).getall('CHAP')[0]
w, p = c.sub_frames.getall('WXXX')[0], c.sub_frames.getall('APIC')[0]
print(json.dumps({'title': c.sub_frames['TIT2'].text, 'end': c.end_time, 'link': [w.desc, w.url],
                  'image': [p.type, p.desc, p.mime, len(p.data)]}))
)";

TEST_P(Chapters, ChangedChapterKeepsWhatItsFieldsDoNotShow)
{
    const std::string image = dir.file("c.png");
    MakeImage(image, 2, 2);
    const std::string path = MutagenTaggedFile(dir, kMutagenRichChapter, {std::to_string(GetParam()), image});
    const auto subFrames = [](const Bytes& chap) {
        // After the header, "c\0" and the four numbers.
        return Bytes(chap.begin() + 10 + 2 + 16, chap.end());
    };
    const Bytes before = subFrames(FrameBytesOf(path, "CHAP").at(0));
    const auto mutagenRead = [&] {
        const CommandResult r = RunPython(kMutagenReadRichChapter, {path});
        EXPECT_EQ(r.status, 0);
        return json::parse(r.output);
    };
    const json title = GetParam() == 4 ? json{"One", "Two"} : json{"One"};
    {
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(path), 2);
        tag.ChaptersV2()->Item(Value(1))->EndTime(4500);
        ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    }
    EXPECT_EQ(subFrames(FrameBytesOf(path, "CHAP").at(0)), before);
    EXPECT_EQ(mutagenRead()["title"], title);

    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const auto chapter = tag.ChaptersV2()->Item(Value(1));
    chapter->URL("http://x.example/new");
    MakeImage(image, 3, 3);
    const Bytes png = ReadFile(image);
    chapter->SetPicture(ByteString(png.begin(), png.end()));
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    const json read = mutagenRead();
    EXPECT_EQ(read["end"], 4500);
    EXPECT_EQ(read["title"], title);
    EXPECT_EQ(read["link"], (json{"Homepage", "http://x.example/new"}));
    EXPECT_EQ(read["image"], (json{3, "Cover", "image/png", png.size()}));
}

// Chapters added to a file without any get a top-level, ordered table of
// contents; a move reorders its entries; mutagen reads times, titles, the
// link, the image and the order.
TEST_P(Chapters, AddedChaptersReadInMutagenWithATableOfContents)
{
    const std::string path = dir.file("song.mp3");
    WriteFile(path, AudioFrames(3));
    const std::string image = dir.file("c.png");
    MakeImage(image, 2, 2);
    const Bytes png = ReadFile(image);
    ID3Tag tag;
    tag.UpdateVersionV2(GetParam());
    const auto chapters = tag.ChaptersV2();
    chapters->Add(0, 1000, "Intro");
    chapters->Add(1000, 2500, "\xd0\x93\xd0\xbb\xd0\xb0\xd0\xb2\xd0\xb0")->URL("https://example.com/2");
    chapters->Add(2500, 4000, "Outro", "end")->SetPicture(ByteString(png.begin(), png.end()));
    chapters->Move(Value(3), Value(1));
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    const json read = MutagenChapters(path);
    EXPECT_EQ(read["version"], GetParam());
    ASSERT_EQ(read["ctoc"].size(), 1u);
    EXPECT_EQ(read["ctoc"][0]["id"], "toc");
    EXPECT_EQ(read["ctoc"][0]["flags"], 3);
    EXPECT_EQ(read["ctoc"][0]["children"], (json{"end", "chp0", "chp1"}));
    std::map<std::string, json> byId;
    for (const json& c : read["chap"])
        byId[c["id"]] = c;
    ASSERT_EQ(byId.size(), 3u);
    EXPECT_EQ(byId["chp0"]["start"], 0);
    EXPECT_EQ(byId["chp0"]["end"], 1000);
    EXPECT_EQ(byId["chp0"]["so"], 4294967295u);
    EXPECT_EQ(byId["chp0"]["sub"], (json{{"TIT2", "Intro"}}));
    EXPECT_EQ(byId["chp1"]["sub"],
              (json{{"TIT2", "\xd0\x93\xd0\xbb\xd0\xb0\xd0\xb2\xd0\xb0"}, {"WXXX:", "https://example.com/2"}}));
    EXPECT_EQ(byId["end"]["sub"], (json{{"TIT2", "Outro"}, {"APIC:", "image/png"}}));
    // Read back by Kestrel in the table's order, with the image's bytes.
    ID3Tag again;
    ASSERT_EQ(again.GetID3v2Tag(path), 2);
    EXPECT_EQ(TitlesOf(*again.ChaptersV2()),
              (std::vector<std::string>{"Outro", "Intro", "\xd0\x93\xd0\xbb\xd0\xb0\xd0\xb2\xd0\xb0"}));
    EXPECT_EQ(again.ChaptersV2()->Item(Value(1))->PictureBytes(), ByteString(png.begin(), png.end()));
    EXPECT_EQ(again.ChaptersV2()->Item(Value(1))->PictureMIMEType(), "image/png");
}

// Removing every chapter removes the table of contents that listed them;
// removing one leaves the table listing the others.
TEST_P(Chapters, RemovedChaptersLeaveTheTable)
{
    const std::string path = MutagenTaggedFile(dir, kMutagenChapters, {std::to_string(GetParam())});
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    tag.ChaptersV2()->Remove(Value(1));
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    json read = MutagenChapters(path);
    ASSERT_EQ(read["chap"].size(), 1u);
    EXPECT_EQ(read["chap"][0]["id"], "a");
    EXPECT_EQ(read["ctoc"].at(0)["children"], (json{"a"}));
    tag.ChaptersV2()->Clear();
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    read = MutagenChapters(path);
    EXPECT_TRUE(read["chap"].empty());
    EXPECT_TRUE(read["ctoc"].empty());
    EXPECT_EQ(tag.ChaptersV2()->Count(), 0);
    EXPECT_EQ(tag.ChaptersV2()->TableOfContents(), nullptr);
}

// RemoveFramesV2 of a chapter takes it out of the collection, and the
// update writes the table of contents without it; one of a chapter that the
// collection changed meanwhile does the same and keeps the other changes.
TEST_P(Chapters, RemoveFramesV2TakesTheChapterOutOfTheTable)
{
    for (const bool changedFirst : {false, true}) {
        SCOPED_TRACE(changedFirst);
        const std::string path = MutagenTaggedFile(dir, kMutagenChapters, {std::to_string(GetParam())});
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(path), 2);
        if (changedFirst)
            tag.ChaptersV2()->Item(Value(1))->Title("Changed");
        EXPECT_EQ(tag.RemoveFramesV2("CHAP", "a"), 1);
        ASSERT_EQ(tag.ChaptersV2()->Count(), 1);
        EXPECT_EQ(tag.ChaptersV2()->Item(Value(1))->ElementID(), "b");
        ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
        const json read = MutagenChapters(path);
        ASSERT_EQ(read["chap"].size(), 1u);
        EXPECT_EQ(read["chap"][0]["sub"]["TIT2"], changedFirst ? "Changed" : "First");
        EXPECT_EQ(read["ctoc"].at(0)["children"], json{"b"});
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, Chapters, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param); });

// A tag converted from 2.3 to 2.4 (and back) carries its chapters over,
// the frames they embed in the new version's form.
TEST(ChapterVersions, ConversionCarriesChaptersOver)
{
    TempDir dir;
    for (const int from : {3, 4}) {
        SCOPED_TRACE(from);
        const std::string path = MutagenTaggedFile(dir, kMutagenChapters, {std::to_string(from)});
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(path), 2);
        tag.UpdateVersionV2(from == 3 ? 4 : 3);
        tag.ChaptersV2()->Item(Value(1))->Title("Changed");
        ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
        const json read = MutagenChapters(path);
        EXPECT_EQ(read["version"], from == 3 ? 4 : 3);
        ASSERT_EQ(read["chap"].size(), 2u);
        std::map<std::string, json> byId;
        for (const json& c : read["chap"])
            byId[c["id"]] = c["sub"];
        EXPECT_EQ(byId["b"]["TIT2"], "Changed");
        EXPECT_EQ(byId["a"]["TIT2"], "Zweite \xc3\xbc"
                                     "ber \xe2\x80\x93 two");
        EXPECT_EQ(byId["a"]["TXXX:note"], "kept");
    }
}

// Values that CHAP cannot hold, or that would make two chapters one, are
// refused and nothing changes.
TEST(ChapterRefusals, RefusesWhatCannotBeWritten)
{
    struct Case {
        const char* name;
        double start, end;
        const char* id;
    };
    const Case cases[] = {
        {"end before start", 2000, 1000, ""},
        {"negative", -1, 1000, ""},
        {"fraction", 0.5, 1000, ""},
        {"past 32 bits", 0, 4294967296.0, ""},
        {"id taken by a chapter", 0, 10, "x"},
        {"id taken by the table", 0, 10, "toc"},
        {"id outside ISO-8859-1", 0, 10, "\xe2\x80\x93"},
    };
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    WriteFile(path, AudioFrames(2));
    ID3Tag tag;
    tag.ChaptersV2()->Add(0, 10, "", "x");
    tag.ChaptersV2()->Add(10, 20, "", "y");
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    const Bytes before = ReadFile(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorOf([&] { tag.ChaptersV2()->Add(c.start, c.end, "", c.id); }), kInvalidArgument);
        EXPECT_EQ(tag.ChaptersV2()->Count(), 2);
    }
    const auto chapter = tag.ChaptersV2()->Item(Value(1));
    EXPECT_EQ(ErrorOf([&] { chapter->StartTime(-5); }), kInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { chapter->SetPicture(ByteString{1, 2, 3}); }), kInvalidArgument);
    EXPECT_EQ(ErrorOf([&] { tag.ChaptersV2()->Move(Value(1), Value(3)); }), kIndexOutOfRange);
    EXPECT_EQ(ErrorOf([&] { tag.ChaptersV2()->Remove(Value("x")); }), kInvalidArgument);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    EXPECT_EQ(ReadFile(path), before);
}

// Chapters nested in chapters as deep as a hostile file makes them are
// read one level deep only: the tag reads, and an update writes it.
TEST(ChapterNesting, DeepNestingReadsOneLevel)
{
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    WriteFile(path, Concat({NestedChapterTag(5000, "Nested"), AudioFrames(2)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const auto chapters = tag.ChaptersV2();
    ASSERT_EQ(chapters->Count(), 1);
    EXPECT_EQ(chapters->Item(Value(1))->Title(), "");
    chapters->Item(Value(1))->Title("Top");
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    ID3Tag again;
    ASSERT_EQ(again.GetID3v2Tag(path), 2);
    EXPECT_EQ(again.ChaptersV2()->Item(Value(1))->Title(), "Top");
}

// Seeds for the chapters and lyrics fuzzer (into KESTREL_FUZZ_SEED_DIR
// when set): tags with chapters, tables of contents and their embedded
// frames, synced lyrics, and texts in the chapter list's and LRC's forms.
// Each tag reads with the chapters or lyrics it was made with.
TEST(ChaptersFuzzSeeds, TagsAndTextsOfEveryForm)
{
    TempDir dir;
    const char* seedDir = std::getenv("KESTREL_FUZZ_SEED_DIR");
    const std::string folder = seedDir ? std::string(seedDir) : dir.path();
    std::filesystem::create_directories(folder);
    struct Seed {
        std::string name;
        Bytes bytes;
        std::int32_t chapters = -1; // in the tag; -1 for a text
    };
    std::vector<Seed> seeds;
    for (const int version : {3, 4}) {
        const Bytes embedded = Concat({FrameBytes(version, "TIT2", 0, TextBody(kUtf16, "Eins")),
                                       FrameBytes(version, "TIT3", 0, TextBody(kLatin1, "sub")),
                                       FrameBytes(version, "WXXX", 0, UserUrlBody(kLatin1, "", "http://a/")),
                                       FrameBytes(version, "APIC", 0, PictureBody(kLatin1, "image/png", 0, "", {1}))});
        const Bytes toc = Concat({FromText("toc"), Bytes{0, 3, 2}, FromText("c1"), Bytes{0}, FromText("c2"), Bytes{0},
                                  FrameBytes(version, "TIT2", 0, TextBody(kLatin1, "Inhalt"))});
        seeds.push_back({"chapters-2." + std::to_string(version),
                         Concat({ID3v2Builder(version)
                                     .frame("TIT2", TextBody(kLatin1, "Song"))
                                     .frame("CHAP", ChapterBody("c1", 0, 1000, embedded))
                                     .frame("CHAP", ChapterBody("c2", 1000, 2000, {}))
                                     .frame("CTOC", toc)
                                     .padding(16)
                                     .build(),
                                 AudioFrames(2)}),
                         2});
        seeds.push_back(
            {"lyrics-2." + std::to_string(version),
             Concat({ID3v2Builder(version)
                         .frame("SYLT", SyncedLyricsBody(kUtf16, "eng", 2, 1, "", {{0, "Eins"}, {1500, "Zwei"}}))
                         .frame("SYLT", SyncedLyricsBody(kLatin1, "deu", 1, 5, "d", {{10, "x"}}))
                         .build(),
                     AudioFrames(2)}),
             0});
    }
    seeds.push_back({"chapter-list", FromText("00:00:00.000 Intro\n00:01:05.5 Zwei\n1:02:03 Drei\n")});
    seeds.push_back(
        {"ffmetadata", FromText(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=A\\=b\\;c\n"
                                "[CHAPTER]\nTIMEBASE=1/90000\nSTART=90000\nEND=180000\ntitle=Zwei\n")});
    seeds.push_back({"lrc", FromText("[ar:Someone]\n[offset:+100]\n[00:01.00]Eins\n[00:02.50][00:03.125]Zwei\n")});
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.name);
        const std::string path = folder + "/chapters-" + seed.name;
        WriteFile(path, seed.bytes);
        if (seed.chapters < 0)
            continue;
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v1v2TagFromBytes(seed.bytes), 2);
        EXPECT_EQ(tag.ChaptersV2()->Count(), seed.chapters);
        EXPECT_EQ(tag.GetSyncedLyricsV2().has_value(), seed.chapters == 0);
    }
}

} // namespace
} // namespace kestrel::test
