// Round trips against mutagen: what it writes in ID3v2.3 and 2.4, in every
// text encoding, reads as it wrote it; a read and an update without change
// leave every frame as mutagen sees it; each kind of edit is what mutagen
// reads afterwards.
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "io/modID3.h"
#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"

namespace kestrel {
namespace {

using nlohmann::json;
using test::Bytes;
using test::TempDir;

// Texts that the encoding can hold: ISO-8859-1 has no Greek, Cyrillic, CJK
// or characters beyond the Basic Multilingual Plane.
struct Texts {
    // The member edited is the value that the edits write. The members front and back describe the
    // pictures and so become part of the keys under which their frames are found.
    std::string title, artist, album, comment, commentDescription, otherComment, catalog, front, back, edited;
};

// Some literals are split after an escape because the next character is a hex digit: unsplit, the
// 'a' of "ade" or the '1' of "CAT-§1" would be read as part of the escape. The edited text ends in
// U+00FF, which is the byte 0xFF in ISO-8859-1.
const Texts kLatin1Texts = {
    "Caf\xC3\xA9 M\xC3\xBCller",
    "\xC3\x86r\xC3\xB8 Ensemble",
    "Fa\xC3\xA7"
    "ade",
    "Tr\xC3\xA8s bien",
    "Critique",
    "Zweiter Kommentar \xC2\xBD",
    "CAT-\xC2\xA7"
    "1",
    "Vorderseite",
    "R\xC3\xBC"
    "ckseite",
    "Ge\xC3\xA4ndert \xC3\xBF",
};
// The texts mix Greek, Cyrillic, CJK and emoji, so an encoding that narrows characters to eight
// bits or mishandles surrogate pairs is noticed.
const Texts kUnicodeTexts = {
    "\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC \xE2\x80\x93 "
    "\xD0\x9A\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8\xD1\x86\xD0\xB0",
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xC3\xBC",
    "Album \xF0\x9F\x8E\xB5", // beyond the BMP: a surrogate pair in UTF-16
    "Gr\xC3\xBC\xC3\x9F"
    "e \xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
    "\xCE\xBA\xCF\x81\xCE\xB9\xCF\x84\xCE\xB9\xCE\xBA\xCE\xAE",
    "\xE4\xBA\x8C\xE7\x95\xAA\xE7\x9B\xAE",
    "\xE2\x84\x96 7",
    "\xCE\xBC\xCF\x80\xCF\x81\xCE\xBF\xCF\x83\xCF\x84\xCE\xAC",
    "\xD0\xB7\xD0\xB0\xD0\xB4",
    "\xD0\x98\xD0\xB7\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB5\xD0\xBD\xD0\xBE \xF0\x9F\x8E\xB8",
};

// One combination of tag version and text encoding, with texts that this encoding can hold. The
// texts are pointed to and have static storage.
struct Flavour {
    const char* name;
    int version;
    int encoding; // mutagen's: 0 ISO-8859-1, 1 UTF-16, 2 UTF-16BE, 3 UTF-8
    const Texts* texts;
};

// googletest prints a test's parameter through this operator; without it, a failure would show the
// raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Flavour& f)
{
    return out << f.name;
}

// ID3v2.3 appears with encodings 0 and 1 only, as UTF-16BE and UTF-8 came with 2.4. The names
// become part of the test names, so they may hold only letters, digits and underscores.
const Flavour kFlavours[] = {
    {"v23_Latin1", 3, 0, &kLatin1Texts}, {"v23_UTF16", 3, 1, &kUnicodeTexts},   {"v24_Latin1", 4, 0, &kLatin1Texts},
    {"v24_UTF16", 4, 1, &kUnicodeTexts}, {"v24_UTF16BE", 4, 2, &kUnicodeTexts}, {"v24_UTF8", 4, 3, &kUnicodeTexts},
};

// Python source for mutagen's frame constructors. SetUp replaces two placeholders, the E of each
// encoding and the name YEAR, while the texts and file paths come in through the values dictionary
// and so need no quoting here. The four comments with MusicMatch descriptions are those behind the
// Tempo, Mood, Situation and Preference fields.
constexpr const char* kFrames = R"(
TIT2(encoding=E, text=[values['title']]),
TPE1(encoding=E, text=[values['artist']]),
TALB(encoding=E, text=[values['album']]),
TRCK(encoding=E, text=['3/12']),
TCON(encoding=E, text=['Jazz']),
YEAR(encoding=E, text=['2021']),
COMM(encoding=E, lang='eng', desc=values['commentDescription'], text=[values['comment']]),
COMM(encoding=E, lang='deu', desc='', text=[values['otherComment']]),
COMM(encoding=E, lang='eng', desc='MusicMatch_Tempo', text=['Fast']),
COMM(encoding=E, lang='eng', desc='MusicMatch_Mood', text=['Mellow']),
COMM(encoding=E, lang='eng', desc='MusicMatch_Situation', text=['Dinner']),
COMM(encoding=E, lang='eng', desc='MusicMatch_Preference', text=['Excellent']),
TXXX(encoding=E, desc='CATALOG', text=[values['catalog']]),
WOAR(url='https://example.org/artist'),
PCNT(count=42),
APIC(encoding=E, mime='image/png', type=3, desc=values['front'], data=open(values['frontFile'], 'rb').read()),
APIC(encoding=E, mime='image/jpeg', type=4, desc=values['back'], data=open(values['backFile'], 'rb').read()),
)";

// What an update without change leaves of the frames that mutagen wrote.
// Every frame expected is there with at least the attributes expected, and
// no frame more.
void ExpectFrames(const json& actual, const json& expected)
{
    // JSON objects are iterated in key order, so the two lists can be compared directly whatever
    // the order of the frames in the file.
    std::vector<std::string> actualKeys, expectedKeys;
    for (const auto& [key, frame] : actual.items())
        actualKeys.push_back(key);
    for (const auto& [key, frame] : expected.items()) {
        expectedKeys.push_back(key);
        // A missing frame is reported by the comparison of keys at the end. Indexing a constant
        // JSON object with a key that it lacks is not allowed, so such a frame is skipped here.
        if (!actual.contains(key))
            continue;
        // Only the attributes that are named in the expectation are compared, so a case may leave
        // out those it doesn't care about, such as the encoding of a new frame.
        for (const auto& [attribute, value] : frame.items())
            EXPECT_EQ(actual[key][attribute], value) << key << " " << attribute;
    }
    EXPECT_EQ(actualKeys, expectedKeys);
}

// Gives each test a fresh directory with an MP3 tagged by mutagen, the frames as mutagen reads
// them back, and the bytes behind the tag. The tests work on copies or only read, so the fixture
// stays the reference.
class MutagenRoundTrip : public ::testing::TestWithParam<Flavour> {
protected:
    void SetUp() override
    {
        const Flavour& f = GetParam();
        texts = *f.texts;
        test::Mp3Options options;
        options.seconds = 1;
        test::MakeMp3(dir.file("plain.mp3"), options);
        // An ID3v1 trailer is appended, so that the tests also show whether an ID3v2 update leaves
        // the end of the file alone.
        audio = test::Concat({test::ReadFile(dir.file("plain.mp3")), test::ID3v1Trailer("Trailer title")});
        test::MakeImage(dir.file("front.png"), 8, 8, "blue");
        test::MakeImage(dir.file("back.jpg"), 8, 6, "green");
        test::MakeImage(dir.file("new.gif"), 4, 4, "yellow");
        fixture = dir.file("fixture.mp3");
        test::WriteFile(fixture, audio);
        std::string frames = kFrames;
        // The search starts anew after each replacement. It ends because the inserted text has a
        // digit where the placeholder has its E; the 10 is the length of "encoding=E".
        for (std::size_t at; (at = frames.find("encoding=E")) != std::string::npos;)
            frames.replace(at, 10, "encoding=" + std::to_string(f.encoding));
        // The year frame of each version: mutagen writes what it is given.
        frames.replace(frames.find("YEAR"), 4, f.version == 3 ? "TYER" : "TDRC");
        test::MutagenWriteTag(fixture, frames, f.version,
                              {{"title", texts.title},
                               {"artist", texts.artist},
                               {"album", texts.album},
                               {"comment", texts.comment},
                               {"commentDescription", texts.commentDescription},
                               {"otherComment", texts.otherComment},
                               {"catalog", texts.catalog},
                               {"front", texts.front},
                               {"back", texts.back},
                               {"frontFile", dir.file("front.png")},
                               {"backFile", dir.file("back.jpg")}});
        // The expectation is what mutagen reads from its own file, not what it was told to write,
        // so its own conversions don't count as differences.
        written = test::MutagenFrames(fixture);
        // mutagen brings the trailer in line with the tag it writes.
        afterTag = AfterTag(fixture);
        // A check of the premise: if mutagen wrote another version than asked for, the flavour
        // would test nothing. As a fatal failure in SetUp, it also keeps the test body from
        // running.
        ASSERT_EQ(written["version"][1], f.version);
    }

    // Copies the tagged file under a new name in the same directory and returns the full path, so
    // that each update starts from the same bytes.
    std::string CopyOfFixture(const std::string& name)
    {
        test::WriteFile(dir.file(name), test::ReadFile(fixture));
        return dir.file(name);
    }
    // Cuts off the tag at the front by its size in this very file. An update may change the length
    // of the tag, so the rest can be compared only from where it starts in each file.
    static Bytes AfterTag(const std::string& file)
    {
        const Bytes content = test::ReadFile(file);
        return Bytes(content.begin() + modID3::ID3v2TagSize(file), content.end());
    }

    TempDir dir;
    Texts texts;
    Bytes audio;
    std::string fixture;
    json written;
    Bytes afterTag; // the audio and the trailer
};

// Reads mutagen's tag through the public object and compares text, number, comment and picture
// values, once for each flavour.
TEST_P(MutagenRoundTrip, EveryValueReadsAsMutagenWroteIt)
{
    ID3Tag tag;
    // The result 2 stands for an ID3v2 tag that was read; the ID3v1 trailer is in the file as well
    // but doesn't decide it.
    ASSERT_EQ(tag.GetID3v2Tag(fixture), 2);
    EXPECT_TRUE(tag.TagPresentV2());
    EXPECT_EQ(tag.GetFrameV2("TIT2"), Value(texts.title));
    EXPECT_EQ(tag.GetFrameV2("TPE1"), Value(texts.artist));
    // Frame ids are found regardless of case.
    EXPECT_EQ(tag.GetFrameV2("talb"), Value(texts.album));
    EXPECT_EQ(tag.GetFrameV2("TRCK"), Value("3/12"));
    EXPECT_EQ(tag.GetFrameV2("TCON"), Value("Jazz"));
    EXPECT_EQ(tag.GetFrameV2("TYER"), Value("2021")); // TDRC in a 2.4 tag
    EXPECT_EQ(tag.GetFrameV2("WOAR"), Value("https://example.org/artist"));
    EXPECT_EQ(tag.GetFrameV2("PCNT"), Value(42));
    EXPECT_EQ(tag.GetUserTextV2("CATALOG"), texts.catalog);
    // A user text has to be asked for by its description, as a tag may hold several; the plain
    // lookup gives an empty value.
    EXPECT_EQ(tag.GetFrameV2("TXXX"), Value());
    // FramesV2 covers every frame, including the MusicMatch comments that CommentsV2 leaves out.
    EXPECT_EQ(tag.FramesV2()->Count(), static_cast<std::int32_t>(written["frames"].size()));

    EXPECT_EQ(tag.TempoV2(), "Fast");
    EXPECT_EQ(tag.MoodV2(), "Mellow");
    EXPECT_EQ(tag.SituationV2(), "Dinner");
    EXPECT_EQ(tag.PreferenceV2(), "Excellent");

    const auto comments = tag.CommentsV2();
    ASSERT_EQ(comments->Count(), 2); // the MusicMatch fields stay out
    // Keyed by description, so the test doesn't depend on the order of the comments.
    std::map<std::string, std::string> byDescription;
    for (const auto& c : *comments)
        byDescription[c->Description()] = c->Comment();
    EXPECT_EQ(byDescription, (std::map<std::string, std::string>{{texts.commentDescription, texts.comment},
                                                                 {"", texts.otherComment}}));
    // The language is taken from the frame objects and matched through the description: the
    // comment without one is the German one.
    std::map<std::string, std::string> languages;
    for (const auto& f : *tag.FramesV2())
        if (f->ID() == "COMM")
            languages[f->Description()] = f->Language();
    EXPECT_EQ(languages[""], "deu");
    EXPECT_EQ(languages[texts.commentDescription], "eng");

    const auto pictures = tag.PicturesV2();
    ASSERT_EQ(pictures->Count(), 2);
    std::map<std::string, std::shared_ptr<PictureV2>> byName;
    for (const auto& p : *pictures)
        byName[p->Description()] = p;
    // The lookups below use operator[], which would insert a null pointer for a missing name, so
    // both names have to be confirmed first.
    ASSERT_TRUE(byName.count(texts.front) && byName.count(texts.back));
    EXPECT_EQ(byName[texts.front]->Bytes(), test::ReadFile(dir.file("front.png")));
    EXPECT_EQ(byName[texts.front]->MIMEType(), "image/png");
    EXPECT_EQ(byName[texts.back]->Bytes(), test::ReadFile(dir.file("back.jpg")));
    EXPECT_EQ(byName[texts.back]->MIMEType(), "image/jpeg");
    // The decoded picture has to exist before its width is read. The image was made 8 wide and 6
    // high, and the width shows that it was really decoded.
    ASSERT_NE(byName[texts.back]->Picture(), nullptr);
    EXPECT_EQ(byName[texts.back]->Picture()->width, 8);
}

// Reading and writing back with no edit between them must lose nothing, including frames and
// attributes that the object has no accessor for.
TEST_P(MutagenRoundTrip, UpdateWithoutChangeKeepsEveryFrame)
{
    const std::string file = CopyOfFixture("same.mp3");
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(file), 2);
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    const json after = test::MutagenFrames(file);
    EXPECT_EQ(after["version"], written["version"]);
    // Here the frames are compared whole, with all the attributes in mutagen's dump, which is
    // stricter than ExpectFrames.
    EXPECT_EQ(after["frames"], written["frames"]);
    EXPECT_EQ(AfterTag(file), afterTag);
}

// Each case pairs an edit on the tag object with the same change made to the expected JSON. The
// edit runs on its own copy of the fixture, and mutagen then judges the written file.
TEST_P(MutagenRoundTrip, EachEditIsWhatMutagenReads)
{
    // A second object read from another file, for the collection sets.
    const std::string otherFile = dir.file("other.mp3");
    test::WriteFile(otherFile, audio);
    // Two comments and one picture, all different from the fixture's. The French comment has an
    // empty description like the fixture's German one, so replacing the collection puts new
    // content under the same key.
    test::MutagenWriteTag(otherFile,
                          "COMM(encoding=1, lang='eng', desc='from other', text=[values['a']]),"
                          "COMM(encoding=1, lang='fra', desc='', text=['deuxi\xC3\xA8me']),"
                          "APIC(encoding=1, mime='image/gif', type=5, desc='other picture', "
                          "data=open(values['gif'], 'rb').read())",
                          GetParam().version, {{"a", texts.edited}, {"gif", dir.file("new.gif")}});
    ID3Tag other;
    ASSERT_EQ(other.GetID3v2Tag(otherFile), 2);

    // The dump holds the hash of the picture data in place of the data, so the expectation is a
    // hash too.
    const std::string gifHash = test::Sha256OfFile(dir.file("new.gif"));
    const json gifPicture = {
        {"id", "APIC"}, {"mime", "image/gif"}, {"data", gifHash}, {"size", test::ReadFile(dir.file("new.gif")).size()}};
    const Texts t = texts;
    // The keys consist of the frame id and the description. Changing a description therefore moves
    // the frame to another key, and the expectation has to erase the old one.
    const std::string frontKey = "APIC:" + t.front;
    const std::string backKey = "APIC:" + t.back;
    const std::string commentKey = "COMM:" + t.commentDescription;

    using Edit = std::function<void(ID3Tag&)>;
    using Expect = std::function<void(json&)>;
    // The text attribute is a list even for a single value, hence the inner braces. Cases that
    // care about the description add it themselves.
    const auto comment = [](const std::string& text) { return json{{"id", "COMM"}, {"text", {text}}}; };
    struct Case {
        std::string name;
        Edit edit;
        Expect expect;
    };
    // Frames that a case doesn't mention are expected unchanged. Setting an empty text removes the
    // frame, both for text frames and for comments. Bytes that are no valid UTF-8 are taken as
    // ISO-8859-1, so E9 and FF arrive as é and ÿ.
    std::vector<Case> cases = {
        {"frame set", [&](ID3Tag& tag) { tag.SetFrameV2("TIT2", Value(t.edited)); },
         [&](json& f) { f["TIT2"]["text"] = {t.edited}; }},
        {"frame cleared", [](ID3Tag& tag) { tag.SetFrameV2("TPE1", Value("")); }, [](json& f) { f.erase("TPE1"); }},
        {"frame set to 8-bit text that is not utf-8",
         [](ID3Tag& tag) { tag.SetFrameV2("TIT2", Value("Caf\xE9 \xFF")); },
         [](json& f) { f["TIT2"]["text"] = {"Caf\xC3\xA9 \xC3\xBF"}; }},
        // mutagen reads a 2.3 year as TDRC too.
        {"year set", [](ID3Tag& tag) { tag.SetFrameV2("TYER", Value("2026")); },
         [](json& f) { f["TDRC"]["text"] = {"2026"}; }},
        {"year cleared", [](ID3Tag& tag) { tag.SetFrameV2("TYER", Value("")); }, [](json& f) { f.erase("TDRC"); }},
        {"frame added", [&](ID3Tag& tag) { tag.SetFrameV2("TPE2", Value(t.edited)); },
         [&](json& f) {
             f["TPE2"] = {{"id", "TPE2"}, {"text", {t.edited}}};
         }},
        {"picture added", [&](ID3Tag& tag) { tag.PicturesV2()->Add(dir.file("new.gif"), t.edited); },
         [&](json& f) {
             f["APIC:" + t.edited] = gifPicture;
             f["APIC:" + t.edited]["desc"] = t.edited;
         }},
        {"picture changed",
         [&](ID3Tag& tag) {
             for (const auto& p : *tag.PicturesV2())
                 if (p->Description() == t.front) {
                     // Change works in place and returns the same object, so a pointer that the
                     // caller holds stays in use.
                     ASSERT_EQ(p->Change(dir.file("new.gif"), t.edited), p);
                 }
         },
         [&](json& f) {
             f.erase(frontKey);
             f["APIC:" + t.edited] = gifPicture;
             f["APIC:" + t.edited]["type"] = 3; // the picture type stays
         }},
        {"picture described anew",
         [&](ID3Tag& tag) {
             for (const auto& p : *tag.PicturesV2())
                 if (p->Description() == t.back)
                     p->Description(t.edited);
         },
         [&](json& f) {
             // The old frame is copied before its key is erased, so everything but the description
             // is expected to survive.
             json moved = f[backKey];
             moved["desc"] = t.edited;
             f.erase(backKey);
             f["APIC:" + t.edited] = moved;
         }},
        {"picture removed",
         [&](ID3Tag& tag) {
             // The collections count from 1. Count is asked again in each pass, since Remove
             // shortens the collection.
             for (int i = 1; i <= tag.PicturesV2()->Count(); ++i)
                 if (tag.PicturesV2()->Item(Value(i))->Description() == t.front)
                     tag.PicturesV2()->Remove(Value(i));
         },
         [&](json& f) { f.erase(frontKey); }},
        {"comment added", [&](ID3Tag& tag) { tag.CommentsV2()->Add(t.edited, "added"); },
         [&](json& f) {
             f["COMM:added"] = comment(t.edited);
             f["COMM:added"]["desc"] = "added";
         }},
        {"comment changed",
         [&](ID3Tag& tag) {
             for (const auto& c : *tag.CommentsV2())
                 if (c->Description() == t.commentDescription)
                     c->Comment(t.edited);
         },
         [&](json& f) { f[commentKey]["text"] = {t.edited}; }},
        {"comment described anew",
         [&](ID3Tag& tag) {
             for (const auto& c : *tag.CommentsV2())
                 if (c->Description().empty())
                     c->Description("now described");
         },
         [&](json& f) {
             json moved = f["COMM:"];
             moved["desc"] = "now described";
             f.erase("COMM:");
             f["COMM:now described"] = moved; // the language stays
         }},
        {"comment emptied",
         [&](ID3Tag& tag) {
             for (const auto& c : *tag.CommentsV2())
                 if (c->Description() == t.commentDescription)
                     c->Comment("");
         },
         [&](json& f) { f.erase(commentKey); }},
        {"comment removed",
         [&](ID3Tag& tag) {
             for (int i = 1; i <= tag.CommentsV2()->Count(); ++i)
                 if (tag.CommentsV2()->Item(Value(i))->Description() == t.commentDescription)
                     tag.CommentsV2()->Remove(Value(i));
         },
         [&](json& f) { f.erase(commentKey); }},
        {"comments set from another object", [&](ID3Tag& tag) { tag.CommentsV2(other.CommentsV2()); },
         [&](json& f) {
             // Setting the collection replaces the two ordinary comments. The MusicMatch comments
             // are not erased from the expectation, so they have to remain in the file.
             f.erase(commentKey);
             f.erase("COMM:");
             f["COMM:from other"] = comment(t.edited);
             f["COMM:"] = comment("deuxi\xC3\xA8me");
         }},
        {"pictures set from another object", [&](ID3Tag& tag) { tag.PicturesV2(other.PicturesV2()); },
         [&](json& f) {
             f.erase(frontKey);
             f.erase(backKey);
             f["APIC:other picture"] = gifPicture;
         }},
        {"pictures set to none", [](ID3Tag& tag) { tag.PicturesV2(nullptr); },
         [&](json& f) {
             // A null collection removes both pictures and leaves all other frames in place.
             f.erase(frontKey);
             f.erase(backKey);
         }},
    };
    // The member names are overloaded as getter and setter. The pointer type, which takes a string
    // and returns nothing, selects the setter.
    const struct {
        const char* name;
        const char* description;
        void (ID3Tag::*let)(std::string);
    } fields[] = {
        {"TempoV2", "MusicMatch_Tempo", &ID3Tag::TempoV2},
        {"MoodV2", "MusicMatch_Mood", &ID3Tag::MoodV2},
        {"SituationV2", "MusicMatch_Situation", &ID3Tag::SituationV2},
        {"PreferenceV2", "MusicMatch_Preference", &ID3Tag::PreferenceV2},
    };
    for (const auto& field : fields) {
        const std::string key = std::string("COMM:") + field.description;
        // The key is captured by value because it ends with each pass of this loop, long before
        // the lambdas run. The text and the fields array outlive them and can be captured by
        // reference.
        cases.push_back({std::string(field.name) + " set", [&](ID3Tag& tag) { (tag.*field.let)(t.edited); },
                         [&, key](json& f) { f[key]["text"] = {t.edited}; }});
        cases.push_back({std::string(field.name) + " cleared", [&](ID3Tag& tag) { (tag.*field.let)(""); },
                         [key](json& f) { f.erase(key); }});
    }

    // The paths are collected so that mutagen can be asked about all the files in a single call
    // after the loop.
    std::vector<std::string> files;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        files.push_back(CopyOfFixture("edit" + std::to_string(i) + ".mp3"));
        ID3Tag tag;
        ASSERT_EQ(tag.GetID3v2Tag(files.back()), 2);
        cases[i].edit(tag);
        ASSERT_EQ(tag.UpdateID3v2Tag(files.back()), 0);
        // Whatever the edit did to the length of the tag, the audio and the trailer have to follow
        // it byte for byte.
        EXPECT_EQ(AfterTag(files.back()), afterTag);
    }
    const json dumps = test::MutagenFrames(files);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A new copy for each case, as the expectation is changed in place.
        json expected = written["frames"];
        cases[i].expect(expected);
        ExpectFrames(dumps[files[i]]["frames"], expected);
        EXPECT_EQ(dumps[files[i]]["version"], written["version"]);
    }
    // The other object is not touched by being copied from.
    EXPECT_EQ(test::MutagenFrames(otherFile)["frames"].size(), 3u);
}

// A client that writes without reading first: the text frames it sets take
// the place of the ones in the file, every other frame stays.
TEST_P(MutagenRoundTrip, WriteWithoutReadSetsTextFramesOnce)
{
    const std::string file = CopyOfFixture("unread.mp3");
    ID3Tag tag;
    // No GetID3v2Tag comes first, so the object knows only these two frames. One exists in the
    // file and has to be replaced, not doubled; the other is new.
    tag.SetFrameV2("TIT2", Value(texts.edited));
    tag.SetFrameV2("TPE2", Value(texts.edited));
    ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
    EXPECT_EQ(AfterTag(file), afterTag);
    json expected = written["frames"];
    expected["TIT2"]["text"] = {texts.edited};
    expected["TPE2"] = {{"id", "TPE2"}, {"text", {texts.edited}}};
    // The comparison of keys inside also shows that the pictures, comments and links unknown to
    // the object are still there.
    ExpectFrames(test::MutagenFrames(file)["frames"], expected);
}

// The date frames of a file as it holds them: mutagen's reading without
// its translation of 2.3 frames into 2.4 ones.
std::map<std::string, std::string> DateFrames(const std::string& file)
{
    std::map<std::string, std::string> dates;
    const json v2 = test::MutagenTags({file})[file]["v2"];
    // Without an ID3v2 tag the entry is no object, and the result is then empty, just as for a tag
    // without date frames.
    for (const char* id : {"TYER", "TDRC", "TDAT"})
        if (v2.is_object() && v2.contains(id))
            dates[id] = v2[id];
    return dates;
}

// In an ID3v2.4 tag the year is the recording time TDRC, read and written
// under the name TYER; a 2.3 tag keeps TYER as TYER and a TDRC as it stands.
TEST(YearFrame, IsTheRecordingTimeInAnID3v24Tag)
{
    // One file before and after a year is set: read is what the object gives first, set is what is
    // written, with an empty string meaning removal, and reread is what a new object finds then.
    struct Case {
        const char* name;
        int version;        // of the tag made; 0: no tag
        std::string frames; // mutagen frame constructors; empty: the raw 2.3 frames
        std::vector<test::RawFrame> raw;
        Value read; // GetFrameV2("TYER")
        std::string set;
        std::map<std::string, std::string> after; // the date frames then
        Value reread;
    };
    // Builds a mutagen constructor call for one UTF-8 text frame with the given id.
    const auto text = [](const char* id, const char* year) {
        return std::string(id) + "(encoding=3, text=['" + year + "'])";
    };
    const std::string title = "TIT2(encoding=3, text=['Song'])";
    // When TDRC and TYER stand together in a 2.4 tag, TDRC is the one read and changed. Removing
    // the year then erases TDRC only, and the TYER of 2018 left behind is what the next reading
    // finds. In a 2.3 tag a lone TDRC reads as no year, and setting one adds a TYER beside it.
    const std::vector<Case> cases = {
        {"2.4 year rewritten",
         4,
         title + "," + text("TDRC", "2019"),
         {},
         Value("2019"),
         "2026",
         {{"TDRC", "2026"}},
         Value("2026")},
        {"2.4 timestamp rewritten with a date",
         4,
         text("TDRC", "2019-03-04T10:00"),
         {},
         Value("2019-03-04T10:00"),
         "2026-05-01",
         {{"TDRC", "2026-05-01"}},
         Value("2026-05-01")},
        {"2.4 year added", 4, title, {}, Value(), "2026", {{"TDRC", "2026"}}, Value("2026")},
        {"2.4 year removed", 4, title + "," + text("TDRC", "2019"), {}, Value("2019"), "", {}, Value()},
        // A TYER beside TDRC is no 2.4 frame: it stays as it is.
        {"2.4 TYER and TDRC, year rewritten",
         4,
         text("TYER", "2018") + "," + text("TDRC", "2019"),
         {},
         Value("2019"),
         "2026",
         {{"TYER", "2018"}, {"TDRC", "2026"}},
         Value("2026")},
        {"2.4 TYER and TDRC, year removed",
         4,
         text("TDRC", "2019") + "," + text("TYER", "2018"),
         {},
         Value("2019"),
         "",
         {{"TYER", "2018"}},
         Value("2018")},
        // Some taggers write TYER into 2.4 tags; without TDRC it is the year.
        {"2.4 TYER alone",
         4,
         title + "," + text("TYER", "2018"),
         {},
         Value("2018"),
         "2026",
         {{"TYER", "2026"}},
         Value("2026")},
        {"2.3 year rewritten",
         3,
         title + "," + text("TYER", "2019"),
         {},
         Value("2019"),
         "2026",
         {{"TYER", "2026"}},
         Value("2026")},
        {"2.3 year added", 3, title, {}, Value(), "2026", {{"TYER", "2026"}}, Value("2026")},
        {"2.3 year removed", 3, text("TYER", "2019") + "," + title, {}, Value("2019"), "", {}, Value()},
        {"2.3 TDRC kept beside TYER",
         3,
         "",
         {{"TYER", test::TextBody("2019")}, {"TDRC", test::TextBody("2019-03-04")}},
         Value("2019"),
         "2026",
         {{"TYER", "2026"}, {"TDRC", "2019-03-04"}},
         Value("2026")},
        {"2.3 TDRC alone is no year",
         3,
         "",
         {{"TIT2", test::TextBody("Song")}, {"TDRC", test::TextBody("2019")}},
         Value(),
         "2026",
         {{"TYER", "2026"}, {"TDRC", "2019"}},
         Value("2026")},
        {"no tag: a new 2.3 tag", 0, "", {}, Value(), "2026", {{"TYER", "2026"}}, Value("2026")},
    };
    TempDir dir;
    test::Mp3Options options;
    options.seconds = 1;
    test::MakeMp3(dir.file("plain.mp3"), options);
    const Bytes audio = test::ReadFile(dir.file("plain.mp3"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("year" + std::to_string(i) + ".mp3");
        // Raw frames are put into a 2.3 tag built here, so that TDRC stands in it untranslated.
        // Otherwise the file begins as bare audio.
        test::WriteFile(file, c.raw.empty() ? audio : test::Concat({test::ID3v23Tag(c.raw), audio}));
        if (!c.frames.empty())
            test::MutagenWriteTag(file, c.frames, c.version);

        ID3Tag tag;
        // A file without an ID3v2 tag gives 1, all others give 2.
        ASSERT_EQ(tag.GetID3v2Tag(file), c.version ? 2 : 1);
        EXPECT_EQ(tag.GetFrameV2("TYER"), c.read);
        tag.SetFrameV2("TYER", Value(c.set));
        ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
        EXPECT_EQ(DateFrames(file), c.after);
        // An existing tag keeps its version; where there was none, the update creates 2.3.
        EXPECT_EQ(test::MutagenFrames(file)["version"][1], c.version ? c.version : 3);

        // The object mirrors the file: a second update writes the same tag.
        const Bytes written = test::ReadFile(file);
        ASSERT_EQ(tag.UpdateID3v2Tag(file), 0);
        // Whole files are compared, so a year added a second time or padding that grows with each
        // update would show.
        EXPECT_EQ(test::ReadFile(file), written);

        // A new object knows nothing of the edit, so its values come from the file alone.
        ID3Tag again;
        ASSERT_EQ(again.GetID3v2Tag(file), 2);
        EXPECT_EQ(again.GetFrameV2("TYER"), c.reread);
        // The title has to be the same for both objects, also in the cases where there is none.
        EXPECT_EQ(again.GetFrameV2("TIT2"), tag.GetFrameV2("TIT2"));
    }
}

// The name function replaces the numeric suffixes of googletest, so a failing test shows its
// version and encoding in its name.
INSTANTIATE_TEST_SUITE_P(Flavours, MutagenRoundTrip, ::testing::ValuesIn(kFlavours),
                         [](const ::testing::TestParamInfo<Flavour>& info) { return info.param.name; });

} // namespace
} // namespace kestrel
