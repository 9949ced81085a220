// Every frame kind of ID3v2.3 and 2.4 read by its field layout: the
// fields as mutagen reads them, bodies that render to the bytes they were
// read from, a conversion that leaves each kind readable to a strict reader
// of the other version, and the faults these kinds had.
#include <gtest/gtest.h>

#include <kestrel/kestrel.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "id3v2/EmbeddedFrames.h"
#include "id3v2/FrameBody.h"
#include "id3v2/FrameLayout.h"
#include "id3v2/Tag.h"
#include "support/CliBuilders.h"
#include "support/Fixtures.h"
#include "support/ID3v2Builders.h"
#include "support/MutagenListing.h"

namespace kestrel::test {
namespace {

using nlohmann::json;

// Frames of every kind mutagen writes, with the Unicode encodings of the version.
const char* const kKindsFixture = R"(
import sys, mutagen.id3 as m
path, v = sys.argv[1], int(sys.argv[2])
u = 3 if v == 4 else 1  # a Unicode encoding of the version
t = m.ID3()
t.add(m.TIT2(encoding=u, text=['Title Ж']))
t.add(m.GEOB(encoding=u, mime='application/x-thing', filename='dätei Ж.bin', desc='objekt Ω', data=b'\x00\x01\xff' * 20))
t.add(m.GEOB(encoding=0, mime='text/plain', filename='', desc='second', data=b''))
t.add(m.SYLT(encoding=u, lang='deu', format=2, type=1, desc='Liedtext Ж', text=[('Eins', 0), ('Zwei Ω', 1500), ('', 3000)]))
t.add(m.SYLT(encoding=0, lang='eng', format=1, type=5, desc='', text=[('event', 10)]))
t.add(m.ETCO(format=2, events=[(2, 0), (3, 1200), (127, 99999)]))
t.add(m.SYTC(format=2, data=b'\x01\x02\x03\x04\x05'))
t.add(m.POSS(format=2, position=123456))
t.add(m.MLLT(frames=1, bytes=417, milliseconds=26, bits_for_bytes=8, bits_for_milliseconds=8, data=b'\x10\x20\x30\x40'))
t.add(m.RVRB(left=10, right=20, bounce_left=1, bounce_right=2, feedback_ltl=3, feedback_ltr=4, feedback_rtr=5, feedback_rtl=6, premix_ltr=7, premix_rtl=8))
t.add(m.RBUF(size=4096, info=1, offset=2048))
t.add(m.MCDI(data=b'\x00\x01\x02\x03cdtoc'))
t.add(m.AENC(owner='http://drm.example', preview_start=10, preview_length=20, data=b'key'))
t.add(m.ENCR(owner='http://crypt.example', method=0x80, data=b'\x09\x08'))
t.add(m.GRID(owner='http://group.example', group=0x81, data=b'grp'))
t.add(m.LINK(frameid='TIT2', url='http://link.example/tag', data=b'id-data'))
t.add(m.USER(encoding=u, lang='eng', text='Terms: no copying Ж'))
t.add(m.OWNE(encoding=u, price='EUR9.99', date='20261231', seller='Händler Ж'))
t.add(m.COMR(encoding=u, price='USD1.00/EUR0.90', valid_until='20271231', contact='http://shop.example', format=1, seller='Shop Ω', desc='Album download', mime='image/png', logo=b'\x89PNG'))
t.add(m.COMR(encoding=0, price='USD2', valid_until='20270101', contact='', format=2, seller='Other', desc='no logo'))
sub = [m.TIT2(encoding=u, text=['Kapitel Ж']), m.TIT3(encoding=0, text=['sub']),
       m.WXXX(encoding=u, desc='Link Ω', url='http://chapter.example'),
       m.APIC(encoding=u, mime='image/jpeg', type=3, desc='Bild Ж', data=b'\xff\xd8' * 80)]
t.add(m.CHAP(element_id='ch1', start_time=0, end_time=312340, start_offset=0xFFFFFFFF, end_offset=0xFFFFFFFF, sub_frames=sub))
t.add(m.CHAP(element_id='ch2', start_time=312340, end_time=400000, start_offset=100, end_offset=200, sub_frames=[]))
t.add(m.CTOC(element_id='toc', flags=3, child_element_ids=['ch1', 'ch2'], sub_frames=[m.TIT2(encoding=u, text=['Inhalt Ж'])]))
if v == 4:
    t.add(m.RVA2(desc='track', channel=1, gain=-2.5, peak=0.5))
    t.add(m.EQU2(method=1, desc='eq', adjustments=[(100.0, 2.0), (1000.0, -1.5)]))
    t.add(m.SEEK(offset=4096))
    t.add(m.ASPI(S=0, L=1000, N=2, b=8, Fi=[10, 20]))
    t.add(m.SIGN(group=0x82, sig=b'\x01\x02\x03'))
    t.add(m.TIPL(encoding=u, people=[['producer', 'Ann Ж'], ['engineer', 'Bob']]))
    t.add(m.TMCL(encoding=u, people=[['guitar', 'Cid']]))
else:
    t.add(m.RVAD(adjustments=[1, 2, 3, 4]))
    t.add(m.IPLS(encoding=u, people=[['producer', 'Ann Ж']]))
t.save(path, v2_version=v)
)";

// Each frame's fields by mutagen's names; binary tables as the bytes of the
// body after the fields that Kestrel reads apart.
const char* const kKindsDump = R"(
import sys, json, enum, mutagen.id3 as m
# Each frame's fields as mutagen reads them; binary tables as the bytes of
# the body after the fields Kestrel reads apart.
def plain(v):
    if isinstance(v, bytes):
        return v.hex()
    if isinstance(v, (list, tuple)):
        return [plain(x) for x in v]
    if isinstance(v, bool):
        return int(v)
    if isinstance(v, int):
        return int(v)
    if isinstance(v, float):
        return v
    return str(v)
def dump(f):
    d = {'id': f.FrameID}
    body = f._writeData()
    if f.FrameID in ('ETCO', 'SYTC', 'POSS'):
        return dict(d, format=int(f.format), data=body[1:].hex())
    if f.FrameID in ('MLLT', 'RVAD', 'RVRB', 'RBUF', 'SEEK', 'ASPI', 'MCDI'):
        return dict(d, data=body.hex())
    if f.FrameID == 'EQU2':
        return dict(d, method=int(f.method), desc=f.desc, data=body[2 + len(f.desc.encode('latin-1')):].hex())
    for field in list(f._framespec) + list(getattr(f, '_optionalspec', [])):
        v = getattr(f, field.name, None)
        if v is None:
            continue
        if field.name == 'sub_frames':
            d['sub_frames'] = [dump(s) for s in v.values()]
        elif field.name == 'text' and not isinstance(v, str) and f.FrameID != 'SYLT':
            d['text'] = [str(s) for s in v]
        else:
            d[field.name] = plain(v)
    return d
t = m.ID3(sys.argv[1], translate=False, load_v1=False)
print(json.dumps({'version': t.version[1], 'frames': [dump(f) for f in t.values()],
                  'unknown': [bytes(u[:4]).decode('latin-1') for u in t.unknown_frames]}))
)";

// A script that fails is reported with its output first; json::parse then throws on text that is
// not JSON, so no caller goes on with a half-read dump.
json MutagenKinds(const std::string& path)
{
    const CommandResult r = RunPython(kKindsDump, {path});
    EXPECT_EQ(r.status, 0) << r.output;
    return json::parse(r.output);
}

// A listed frame by mutagen's names for its fields.
json AsMutagenNames(const FrameV2& f)
{
    const std::string id = f.ID();
    json d = {{"id", id}};
    // Called only by the cases that have data, and written as hex because the dump gives bytes
    // through Python's hex(). A mismatch then shows as readable text.
    const auto data = [&] { return Hex(f.Data()); };
    // The catalogue's kind picks the fields, not the id, so TIT2 and TIT3 share a case. The key
    // names and value types must match the dump exactly, because Sorted compares the dumped text
    // of whole frames.
    switch (Catalogue::KindOf(id)) {
    case FrameKind::Text:
        return json{{"id", id}, {"encoding", f.Encoding()}, {"text", f.Texts()}};
    case FrameKind::UserLink:
        return json{{"id", id}, {"encoding", f.Encoding()}, {"desc", f.Description()}, {"url", f.URL()}};
    case FrameKind::Picture:
        return json{{"id", id},
                    {"encoding", f.Encoding()},
                    {"mime", f.MIMEType()},
                    {"type", f.PictureType()},
                    {"desc", f.Description()},
                    {"data", data()}};
    // Texts() holds roles and names in one flat list: "producer", "Ann Ж", "engineer", "Bob"
    // becomes two pairs, as mutagen nests them. The bound i + 1 < size passes over a last text
    // that has no partner. Starting from json::array() keeps an empty list as [] and not null.
    case FrameKind::People: {
        json people = json::array();
        const std::vector<std::string> texts = f.Texts();
        for (std::size_t i = 0; i + 1 < texts.size(); i += 2)
            people.push_back({texts[i], texts[i + 1]});
        return json{{"id", id}, {"encoding", f.Encoding()}, {"people", people}};
    }
    case FrameKind::EncapsulatedObject:
        return json{{"id", id},
                    {"encoding", f.Encoding()},
                    {"mime", f.MIMEType()},
                    {"filename", f.FileName()},
                    {"desc", f.Description()},
                    {"data", data()}};
    // Each entry is text first, then time, the order of mutagen's tuples: ["Zwei Ω", 1500]. The
    // member order of the JSON that the tool shows has no bearing here.
    case FrameKind::SyncedLyrics: {
        json texts = json::array();
        for (const FrameV2::TimedText& t : f.SyncedTexts())
            texts.push_back({t.text, t.time});
        return json{{"id", id},
                    {"encoding", f.Encoding()},
                    {"lang", f.Language()},
                    {"format", f.TimeFormat()},
                    {"type", f.ContentType()},
                    {"desc", f.Description()},
                    {"text", texts}};
    }
    // ETCO, SYTC and POSS: the dump cuts the first byte, the time format, from the body, so Data()
    // has to start right after it.
    case FrameKind::TimedTable:
        return json{{"id", id}, {"format", f.TimeFormat()}, {"data", data()}};
    // Nothing is read apart in these kinds, so Data() is compared with the whole body that mutagen
    // renders.
    case FrameKind::BinaryTable:
        return json{{"id", id}, {"data", data()}};
    // mutagen's RVA2 has a single channel, so more than one could not be compared. The check does
    // not end the function, hence the return before channels[0] when there is none; the frame then
    // holds its id alone and fails the comparison as well.
    case FrameKind::VolumeAdjustment: {
        const std::vector<FrameV2::Channel> channels = f.Channels();
        EXPECT_EQ(channels.size(), 1u);
        if (channels.empty())
            return d;
        return json{{"id", id},
                    {"desc", f.Owner()},
                    {"channel", channels[0].type},
                    {"gain", channels[0].adjustment},
                    {"peak", channels[0].peak}};
    }
    // The dump cuts 2 + the length of the description from the body: the method byte, the
    // description and its terminating zero. Data() must hold just the adjustments that follow.
    case FrameKind::Equalisation:
        return json{{"id", id}, {"method", f.Interpolation()}, {"desc", f.Owner()}, {"data", data()}};
    case FrameKind::AudioEncryption:
        return json{{"id", id},
                    {"owner", f.Owner()},
                    {"preview_start", f.PreviewStart()},
                    {"preview_length", f.PreviewLength()},
                    {"data", data()}};
    // Symbol() carries the single byte that mutagen calls method in ENCR and group in GRID and
    // SIGN; only the key differs between these cases.
    case FrameKind::EncryptionMethod:
        return json{{"id", id}, {"owner", f.Owner()}, {"method", f.Symbol()}, {"data", data()}};
    case FrameKind::GroupIdentification:
        return json{{"id", id}, {"owner", f.Owner()}, {"group", f.Symbol()}, {"data", data()}};
    case FrameKind::Signature:
        return json{{"id", id}, {"group", f.Symbol()}, {"sig", data()}};
    case FrameKind::LinkedInformation:
        return json{{"id", id}, {"frameid", f.LinkedID()}, {"url", f.URL()}, {"data", data()}};
    case FrameKind::TermsOfUse:
        return json{{"id", id}, {"encoding", f.Encoding()}, {"lang", f.Language()}, {"text", f.Text()}};
    case FrameKind::Ownership:
        return json{
            {"id", id}, {"encoding", f.Encoding()}, {"price", f.Price()}, {"date", f.Date()}, {"seller", f.Seller()}};
    // Built in two steps because the picture at the end of a COMR is optional.
    case FrameKind::Commercial:
        d = {{"id", id},           {"encoding", f.Encoding()}, {"price", f.Price()},   {"valid_until", f.Date()},
             {"contact", f.URL()}, {"format", f.ReceivedAs()}, {"seller", f.Seller()}, {"desc", f.Description()}};
        // The dump leaves out fields that mutagen gives as None, so mime and logo may appear only
        // if the frame has them. The fixture's second COMR, "USD2", has neither, and empty strings
        // here would make it differ.
        if (!f.MIMEType().empty() || f.DataSize() > 0) {
            d["mime"] = f.MIMEType();
            d["logo"] = data();
        }
        return d;
    case FrameKind::Chapter:
    // Embedded frames go through this same function. Sorted orders the outer frames only, so those
    // inside must come in the order in which mutagen lists them.
    case FrameKind::TableOfContents: {
        json sub = json::array();
        for (const std::shared_ptr<FrameV2>& embedded : *f.EmbeddedFrames())
            sub.push_back(AsMutagenNames(*embedded));
        // The two flags are put back into mutagen's number, 2 for top level and 1 for ordered; the
        // fixture's 3 needs both to be true.
        if (Catalogue::KindOf(id) == FrameKind::TableOfContents)
            return json{{"id", id},
                        {"element_id", f.ElementID()},
                        {"flags", (f.TopLevel() ? 2 : 0) | (f.Ordered() ? 1 : 0)},
                        {"child_element_ids", f.ChildIDs()},
                        {"sub_frames", sub}};
        // The comparison is of dumped text, so times and offsets must print as whole numbers. The
        // unsigned 64-bit type has room for the fixture's offset 0xFFFFFFFF, which has to read
        // 4294967295.
        return json{{"id", id},
                    {"element_id", f.ElementID()},
                    {"start_time", static_cast<std::uint64_t>(f.StartTime())},
                    {"end_time", static_cast<std::uint64_t>(f.EndTime())},
                    {"start_offset", static_cast<std::uint64_t>(f.StartOffset())},
                    {"end_offset", static_cast<std::uint64_t>(f.EndOffset())},
                    {"sub_frames", sub}};
    }
    // A kind added to the fixture needs its own case here. Until then the frame is reported by id,
    // and the bare object returned differs from mutagen's too.
    default:
        ADD_FAILURE() << id << " is of no kind this test knows";
        return d;
    }
}

// mutagen gives a peak in its own float form: compared to four places.
json Rounded(json frame)
{
    // 0.50001 becomes 5000.1, then 5000, then 0.5, so small differences in the last places vanish
    // before the text is compared. Only the frame's own keys are looked at, not those of embedded
    // frames.
    for (const char* name : {"gain", "peak"})
        if (frame.contains(name))
            frame[name] = std::round(frame[name].get<double>() * 10000) / 10000;
    return frame;
}

// Turns frames into sorted strings, so that two lists compare equal whatever order their frames
// come in; json keeps object keys sorted, which settles the order of fields as well. Duplicates
// stay, so a frame listed twice is noticed. Ids in leftOut are dropped at the top level only, not
// inside sub_frames.
std::vector<std::string> Sorted(const json& frames, const std::vector<std::string>& leftOut = {})
{
    std::vector<std::string> out;
    for (const json& f : frames)
        if (std::find(leftOut.begin(), leftOut.end(), f["id"].get<std::string>()) == leftOut.end())
            out.push_back(Rounded(f).dump());
    std::sort(out.begin(), out.end());
    return out;
}

// Brings Kestrel's listing into the same form as mutagen's dump. Both sides of a comparison must
// be given the same leftOut, or the frames dropped from one show up as missing from the other.
std::vector<std::string> Listed(const FramesV2& listing, const std::vector<std::string>& leftOut = {})
{
    json frames = json::array();
    for (const std::shared_ptr<FrameV2>& frame : listing)
        frames.push_back(AsMutagenNames(*frame));
    return Sorted(frames, leftOut);
}

// The parameter is the version after "ID3v2.", 3 or 4, and goes to the fixture script as its
// second argument. Each test has its own directory, so tests that rewrite their file do not meet.
class FrameKindsMutagen : public ::testing::TestWithParam<int> {
protected:
    TempDir dir;
};

TEST_P(FrameKindsMutagen, ListsEveryKindAsMutagenReadsIt)
{
    const std::string path = MutagenTaggedFile(dir, kKindsFixture, {std::to_string(GetParam())});
    const json theirs = MutagenKinds(path);
    ASSERT_EQ(theirs["version"], GetParam());
    // A frame that mutagen does not know is absent from its list of frames, so the comparison
    // below would be of fewer kinds than the fixture means to cover.
    ASSERT_EQ(theirs["unknown"], json::array());
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    // A frame kept raw would also fail the comparison below, but as a long difference of strings;
    // this names its id.
    for (const std::shared_ptr<FrameV2>& frame : *tag.FramesV2())
        EXPECT_TRUE(frame->Parsed()) << frame->ID();
    EXPECT_EQ(Listed(*tag.FramesV2()), Sorted(theirs["frames"]));
}

// Parsing and rendering every frame mutagen wrote gives its bytes back, in
// its version.
TEST_P(FrameKindsMutagen, EveryKindRendersToTheBytesItWasReadFrom)
{
    const std::string path = MutagenTaggedFile(dir, kKindsFixture, {std::to_string(GetParam())});
    const Bytes file = ReadFile(path);
    const id3v2::Tag parsed = id3v2::ParseTag(file);
    // Keeps the loop from passing on a tag that was read only in part. The fixture adds 23 frames
    // in both versions, then 2 more for 2.3 and 7 for 2.4, which gives 25 and 30.
    ASSERT_GE(parsed.frames.size(), 25u);
    std::size_t embedded = 0;
    for (const id3v2::Frame& frame : parsed.frames) {
        SCOPED_TRACE(frame.header.id);
        // Null stands for an id without a layout, so it is checked before it is dereferenced.
        const id3v2::FrameLayout* layout = id3v2::LayoutFor(frame.header.id);
        ASSERT_TRUE(layout);
        const std::optional<id3v2::FrameBody> body = id3v2::ParseBody(*layout, frame.content());
        ASSERT_TRUE(body);
        // The version of the frame itself is passed, so that nothing is converted and each byte
        // can be held against the one read.
        EXPECT_EQ(Hex(id3v2::RenderBody(*layout, *body, frame.major)),
                  Hex(Bytes(frame.content().begin(), frame.content().end())));
        // For frames that embed nothing this loop does not run. Those embedded carry their own
        // layout and body, and are held to the same rule as the frames around them; counting them
        // shows that the loop ran at all.
        for (const id3v2::EmbeddedFrame& sub : id3v2::ParseEmbeddedFrames(body->embedded, frame.major)) {
            ASSERT_TRUE(sub.body) << sub.header.id;
            EXPECT_EQ(Hex(id3v2::RenderBody(*sub.layout, *sub.body, frame.major)),
                      Hex(Bytes(sub.content.begin(), sub.content.end())));
            ++embedded;
        }
        // The embedded frames brought to the version they are in stay as they are.
        if (layout->has(id3v2::Field::EmbeddedFrames)) {
            EXPECT_EQ(Hex(id3v2::EmbeddedFramesFor(body->embedded, frame.major, frame.major)), Hex(body->embedded));
        }
    }
    EXPECT_EQ(embedded, 5u); // four in the first chapter, one in the table of contents
}

// A string with its terminating zero; "" gives the single byte 0. FromText, without the zero,
// serves for fields of fixed length and for strings left unterminated on purpose. The bytes are
// not converted, so callers pass ASCII.
Bytes Latin1(const std::string& text)
{
    return Concat({FromText(text), Bytes{0}});
}

// Bodies mutagen does not write: the forms other writers use, each parsed
// and rendered back to its bytes.
TEST(FrameKinds, BodiesOfOtherWritersRenderToTheirBytes)
{
    // In the first row 0xFC00 is -1024, which at 512 steps to the decibel is -2 dB, with 0 peak
    // bits and so no peak bytes. The second channel has 0x0100, 0.5 dB, and a peak of 12 bits,
    // which takes two bytes. Rendering has to keep the 12 as it was read and not round it to 16.
    const struct Case {
        const char* name;
        const char* id;
        Bytes body;
    } cases[] = {
        // RVA2 of two channels, one without a peak, one with a 12-bit peak.
        {"two channels", "RVA2", Concat({Latin1("album"), {1, 0xFC, 0x00, 0}, {2, 0x01, 0x00, 12, 0x0A, 0xBC}})},
        {"no channels", "RVA2", Latin1("")},
        // OWNE whose seller runs to the end without a terminator.
        {"unterminated seller", "OWNE", Concat({{0}, Latin1("EUR1"), FromText("20260101Seller")})},
        {"UTF-16 seller", "OWNE", Concat({{1}, Latin1("EUR1"), FromText("20260101"), EncodeText(kUtf16, "Ж", true)})},
        // SYLT in UTF-16 with a big-endian mark.
        {"big-endian SYLT", "SYLT",
         Concat({{1},
                 FromText("eng"),
                 {2, 1},
                 Utf16BigEndianWithBom("d"),
                 {0, 0},
                 Utf16BigEndianWithBom("Ж"),
                 {0, 0},
                 BigEndian(1000, 4)})},
        {"empty SYLT", "SYLT", Concat({{0}, FromText("eng"), {2, 1}, Latin1("")})},
        {"CTOC without entries", "CTOC", Concat({Latin1("toc"), {0x02, 0}})},
        {"CHAP with a 2.3 frame", "CHAP", ChapterBody("c", 1, 2, FrameBytes(3, "TIT2", 0, TextBody(kLatin1, "Title")))},
        {"GEOB in UTF-16", "GEOB",
         Concat({{1}, Latin1("a/b"), EncodeText(kUtf16, "f.bin", true), EncodeText(kUtf16, "Ж", true), {1, 2}})},
        {"LINK without data", "LINK", Concat({FromText("TALB"), Latin1("http://x")})},
        {"USER in UTF-8", "USER", Concat({{3}, FromText("deu"), FromText("Ж")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The id alone finds the layout; no version is asked for, and ParseBody takes none either.
        // The version first matters when the body is rendered.
        const id3v2::FrameLayout* layout = id3v2::LayoutFor(c.id);
        ASSERT_TRUE(layout);
        const std::optional<id3v2::FrameBody> body = id3v2::ParseBody(*layout, c.body);
        ASSERT_TRUE(body);
        // All rows are rendered as 2.4, the version that has encoding 3, which the USER row uses.
        EXPECT_EQ(Hex(id3v2::RenderBody(*layout, *body, 4)), Hex(c.body));
    }
}

// A body cut short, or with bytes after its last field, is kept as the file
// holds it: rendering it would lose or invent bytes.
TEST(FrameKinds, BodiesThatDoNotParseStayRaw)
{
    // Rows without a note: the second RVA2 has one byte of a two-byte adjustment, the CHAP one of
    // its four numbers, the first OWNE and the COMR four of the eight digits of a date. The AENC
    // has a preview start but no length, the LINK three letters of a four-letter id. ETCO and SIGN
    // lack even their first byte.
    const std::pair<const char*, Bytes> cases[] = {
        {"RVA2", Concat({Latin1("x"), {1, 0, 0, 16, 0xFF}})}, // a peak of 16 bits in one byte
        {"RVA2", Concat({Latin1("x"), {1, 0}})},
        {"SYLT", Concat({{0}, FromText("eng"), {2, 1}, Latin1("d"), Latin1("text"), {0, 0}})}, // time cut short
        {"SYLT", Concat({{0}, FromText("eng"), {2, 1}, Latin1("d"), FromText("unterminated")})},
        {"SYLT", Concat({{4}, FromText("eng"), {2, 1}, Latin1("d")})}, // no such encoding
        {"CHAP", Concat({Latin1("c"), BigEndian(1, 4)})},
        {"CTOC", Concat({Latin1("toc"), {3, 2}, Latin1("one")})}, // two entries counted, one given
        {"OWNE", Concat({{0}, Latin1("EUR1"), FromText("2026")})},
        {"OWNE", Concat({{0}, Latin1("EUR1"), FromText("20260101"), Latin1("seller"), FromText("junk")})},
        {"AENC", Concat({Latin1("o"), {0, 1}})},
        {"LINK", FromText("TAL")},
        {"ETCO", {}},
        {"SIGN", {}},
        {"COMR", Concat({{0}, Latin1("p"), FromText("2026")})},
    };
    for (const auto& [id, bytes] : cases) {
        SCOPED_TRACE(std::string(id) + " " + Hex(bytes));
        // The layout is dereferenced unchecked, so a new row needs an id that LayoutFor knows.
        EXPECT_FALSE(id3v2::ParseBody(*id3v2::LayoutFor(id), bytes));
    }
}

// Chapters inside chapters are listed one level deep only.
TEST(FrameKinds, EmbeddedFramesAreListedOneLevelDeep)
{
    TempDir dir;
    const std::string path = dir.file("nested.mp3");
    // The builder's tag has a TIT2 as its first frame and the outer chapter as its second, which
    // the positions below rely on; Item counts from 1.
    WriteFile(path, Concat({NestedChapterTag(3, "Outside"), AudioFrames(2)}));
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const std::shared_ptr<FrameV2> outer = tag.FramesV2()->Item(Value(2));
    ASSERT_EQ(outer->ID(), "CHAP");
    const std::shared_ptr<FramesV2> inside = outer->EmbeddedFrames();
    ASSERT_EQ(inside->Count(), 1);
    const std::shared_ptr<FrameV2> inner = inside->Item(Value(1));
    EXPECT_EQ(inner->ID(), "CHAP");
    // The depth limit concerns only the frames inside the inner chapter. Its own fields are still
    // read.
    EXPECT_TRUE(inner->Parsed());
    // A frame that lists nothing inside gives an empty listing, not null. AsMutagenNames relies on
    // this when it loops over *f.EmbeddedFrames(), and the limit also ends its recursion.
    EXPECT_EQ(inner->EmbeddedFrames()->Count(), 0);
    EXPECT_EQ(tag.FramesV2()->Item(Value(1))->EmbeddedFrames()->Count(), 0); // TIT2 embeds nothing
}

// The identity keys of the kinds that a tag may hold several of, and
// removal by the same fields: GEOB by its description listed nothing before.
TEST(FrameKinds, RemovesFramesByTheFieldsOfTheirKeys)
{
    TempDir dir;
    // Version 2.4, because the fixture writes RVA2 and EQU2 only there.
    const std::string path = MutagenTaggedFile(dir, kKindsFixture, {"4"});
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    std::vector<std::string> keys;
    for (const std::shared_ptr<FrameV2>& frame : *tag.FramesV2())
        keys.push_back(Catalogue::IdentityKey(*frame));
    // Keys are built from the id and the fields that set frames of one kind apart. An empty
    // description keeps its place, so "SYLT::eng" has two colons; the group 0x81 is written in
    // decimal, 129; OWNE is its id alone. A count of 1 shows both that the key has this form and
    // that no other frame shares it.
    for (const char* key : {"GEOB:objekt Ω", "GEOB:second", "SYLT:Liedtext Ж:deu", "SYLT::eng", "CHAP:ch1", "CHAP:ch2",
                            "CTOC:toc", "USER:eng", "RVA2:track", "EQU2:eq", "AENC:http://drm.example",
                            "ENCR:http://crypt.example", "GRID:129", "OWNE"})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 1) << key;

    // The result is the number of frames removed. GEOB, SYLT and CHAP each occur twice in the
    // fixture, so 1 also shows that the other one was not matched. SYLT is found by its
    // description alone, without the language that its key has.
    EXPECT_EQ(tag.RemoveFramesV2("GEOB", "objekt Ω"), 1);
    EXPECT_EQ(tag.RemoveFramesV2("SYLT", "Liedtext Ж"), 1);
    EXPECT_EQ(tag.RemoveFramesV2("RVA2", "track"), 1);
    EXPECT_EQ(tag.RemoveFramesV2("CHAP", "ch2"), 1);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    // Read back by mutagen, so the check is of the bytes written and not of what the tag object
    // remembers.
    const json after = MutagenKinds(path);
    std::vector<std::string> left;
    // A chapter has no desc in the dump, so its element id stands in. What should remain is one
    // frame of each pair, "SYLT:" being the one with the empty description; RVA2 had only one and
    // is gone.
    for (const json& f : after["frames"])
        if (f["id"] == "GEOB" || f["id"] == "SYLT" || f["id"] == "RVA2" || f["id"] == "CHAP")
            left.push_back(f["id"].get<std::string>() + ":" + f.value("desc", f.value("element_id", "")));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"CHAP:ch1", "GEOB:second", "SYLT:"}));
}

// A comment let an empty language is written with "XXX", as a new comment
// without one is, and not with three zero bytes.
TEST(FrameKinds, CommentGivenAnEmptyLanguageGetsXXX)
{
    TempDir dir;
    const std::string path = MutagenTaggedFile(
        dir,
        "import sys, mutagen.id3 as m\nt = m.ID3()\nt.add(m.COMM(encoding=0, lang='deu', desc='d', text=['x']))\n"
        "t.save(sys.argv[1], v2_version=3)\n",
        {});
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    const std::shared_ptr<CommentV2> comment = tag.CommentsV2()->Item(Value(1));
    // The comment taken from the tag is edited in place, and the update below writes that change.
    // The getter must give "XXX" at once, before anything is saved.
    comment->Language("");
    EXPECT_EQ(comment->Language(), "XXX");
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    // mutagen prints the language as the file holds it; three zero bytes would show up here as
    // something other than XXX.
    const CommandResult r =
        RunPython("import sys, mutagen.id3 as m\nprint([c.lang for c in m.ID3(sys.argv[1]).getall('COMM')])\n", {path});
    EXPECT_EQ(r.output, "['XXX']\n");
}

// A compressed frame whose inflated size is declared wrongly is read to the
// end of its deflate stream, as mutagen reads it, and the listing says so;
// a stream that ends past the bound is still refused.
TEST(FrameKinds, CompressedFrameWithAWrongInflatedSizeIsReadToItsStreamsEnd)
{
    const Bytes text = TextBody(kLatin1, std::string(3000, 'x') + " end");
    // Both frames below hold this same stream, so the declared size is all that sets them apart:
    // 155 for TIT2, the true length for TALB.
    const Bytes compressed = ZlibCompress(text);
    TempDir dir;
    const std::string path = dir.file("wrong.mp3");
    // In ID3v2.3 the inflated size is four big-endian bytes in front of the deflate stream, which
    // is why it is joined on by hand here.
    WriteFile(path, Concat({ID3v2Builder(3)
                                .frame("TIT2", Concat({BigEndian(155, 4), compressed}), kV23Compressed)
                                .frame("TALB", Concat({BigEndian(text.size(), 4), compressed}), kV23Compressed)
                                .padding(16)
                                .build(),
                            AudioFrames(2)}));
    const Bytes before = ReadFile(path);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    // The " end" after 3000 equal letters shows that the text was neither cut at 155 bytes nor at
    // some later point.
    EXPECT_EQ(tag.GetFrameV2("TIT2").text(), std::string(3000, 'x') + " end");
    const std::shared_ptr<FrameV2> wrong = tag.FramesV2()->Item(Value(1));
    EXPECT_TRUE(wrong->Parsed());
    // The remark has to name the size that was declared. The frame with the right size must have
    // no remark, so the note is not simply given to every compressed frame.
    EXPECT_NE(wrong->Remark().find("155"), std::string::npos) << wrong->Remark();
    EXPECT_EQ(tag.FramesV2()->Item(Value(2))->Remark(), "");
    // Unchanged, the frame is written back as the file holds it.
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    // Byte for byte the same, padding included: the wrong 155 is neither corrected nor the stream
    // packed anew, since no frame was changed.
    EXPECT_EQ(ReadFile(path), before);

    // A bomb declared small still stops at the bound.
    const std::string bombPath = dir.file("bomb.mp3");
    // 80 << 20 is 83,886,080 zeros, 80 MiB, behind a declared size of 10. Since a wrong size alone
    // no longer stops the reading, only the bound keeps this from being inflated whole.
    WriteFile(bombPath,
              Concat({ID3v2Builder(3)
                          .frame("TIT2", Concat({BigEndian(10, 4), ZlibCompressedZeros(std::size_t{80} << 20)}),
                                 kV23Compressed)
                          .build(),
                      AudioFrames(2)}));
    ID3Tag bomb;
    // The tag as a whole is still read; the frame that is refused stays in the listing, unparsed.
    ASSERT_EQ(bomb.GetID3v2Tag(bombPath), 2);
    EXPECT_FALSE(bomb.FramesV2()->Item(Value(1))->Parsed());
}

TEST(FrameKinds, PeerFileWithAWrongInflatedSizeReadsItsPicture)
{
    std::string folder;
    // The folder is filled in for the message of the skip, so a run without the peer files says
    // where they were looked for.
    const std::vector<std::string> files = PeerFiles(&folder);
    const auto found = std::find_if(files.begin(), files.end(), [](const std::string& f) {
        return f.ends_with("taglib/compressed_id3_frame_invalid.mp3");
    });
    if (found == files.end())
        GTEST_SKIP() << "no taglib/compressed_id3_frame_invalid.mp3 in the peer files at " << folder;
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(*found), 2);
    const std::shared_ptr<FrameV2> picture = tag.FramesV2()->Item(Value(1));
    ASSERT_EQ(picture->ID(), "APIC");
    // A whole BMP: "BM", then its own size, little-endian.
    const ByteString bmp = picture->Data();
    // The size field takes bytes 2 to 5, so six bytes must be there before they are indexed.
    ASSERT_GE(bmp.size(), 6u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // The picture's own header vouches for its length: 86414 is the bytes 8E 51 01 00, or 142 + 81
    // * 256 + 1 * 65536. Had the data been cut at the wrong declared size, the header would still
    // say this but the next check would fail.
    EXPECT_EQ(bmp[2] | bmp[3] << 8 | bmp[4] << 16 | bmp[5] << 24, 86414);
    EXPECT_EQ(picture->DataSize(), 86414);
    EXPECT_NE(picture->Remark(), "");
    // The picture list is a second way to the same frame and must give the data in full too.
    EXPECT_EQ(tag.PicturesV2()->Item(Value(1))->Bytes().size(), 86414u);
}

// show --json gives the fields of the other kinds by name, a chapter with
// the frames it embeds.
TEST(FrameKinds, ShowJsonListsTheFieldsOfEveryKind)
{
    TempDir dir;
    const std::string path = MutagenTaggedFile(dir, kKindsFixture, {"4"});
    const ToolResult r = RunTool({"show", "--json", path});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the output up to the first line break is parsed, as that holds the whole JSON document.
    const json frames = json::parse(r.out.substr(0, r.out.find('\n')))["id3v2"]["frames"];
    // Finds a frame by its id and one text field, so the test does not depend on the order of
    // frames. A missing key counts as "", which matches none of the values asked for. The key must
    // name a text field, as value() throws on another type.
    const auto frame = [&](const std::string& id, const char* key, const std::string& value) {
        for (const json& f : frames)
            if (f["id"] == id && f.value(key, "") == value)
                return f;
        ADD_FAILURE() << "no " << id << " with " << key << " " << value;
        return json::object();
    };
    const json geob = frame("GEOB", "description", "objekt Ω");
    EXPECT_EQ(geob["file_name"], "dätei Ж.bin");
    // Three bytes repeated 20 times by the fixture.
    EXPECT_EQ(geob["data_size"], 60);
    // Index 1 is the second entry of the fixture, so the order of the entries is checked along
    // with their fields.
    EXPECT_EQ(frame("SYLT", "description", "Liedtext Ж")["synced_texts"][1],
              json({{"time", 1500}, {"text", "Zwei Ω"}}));
    const json rva2 = frame("RVA2", "identification", "track");
    EXPECT_EQ(rva2["channels"][0]["adjustment_db"], -2.5);
    const json chapter = frame("CHAP", "element_id", "ch1");
    EXPECT_EQ(chapter["end_ms"], 312340);
    // The embedded frames keep the fixture's order, TIT2, TIT3, WXXX, APIC, so index 3 below is
    // the picture, with 2 * 80 = 160 bytes of data.
    ASSERT_EQ(chapter["frames"].size(), 4u);
    EXPECT_EQ(chapter["frames"][0]["text"], json::array({"Kapitel Ж"}));
    EXPECT_EQ(chapter["frames"][3]["data_size"], 160);
    const json toc = frame("CTOC", "element_id", "toc");
    EXPECT_EQ(toc["child_ids"], json::array({"ch1", "ch2"}));
    EXPECT_EQ(toc["top_level"], true);
}

// The suffix makes the test names end in ID3v2_3 and ID3v2_4 rather than in an index.
INSTANTIATE_TEST_SUITE_P(Versions, FrameKindsMutagen, ::testing::Values(3, 4),
                         [](const auto& info) { return "ID3v2_" + std::to_string(info.param); });

// The encodings of ID3v2.3 in every frame, embedded ones too.
void ExpectOnlyV23Encodings(const json& frames)
{
    // 2.3 has encodings 0 and 1 only; 2 and 3 came with 2.4. Frames without text have no encoding
    // and are passed over, and the message is cut to 120 characters because picture data in hex
    // would fill the log.
    for (const json& f : frames) {
        if (f.contains("encoding")) {
            EXPECT_LE(f["encoding"].get<int>(), 1) << f.dump().substr(0, 120);
        }
        if (f.contains("sub_frames"))
            ExpectOnlyV23Encodings(f["sub_frames"]);
    }
}

// UTF-8 and UTF-16BE become UTF-16, the encoding 2.3 has.
json InV23Encodings(json frames)
{
    // Works on a copy, so the dump taken before the conversion stays as it was. Encoding 3 becomes
    // 1, while 0 stays 0: Latin-1 text is expected to come through unchanged, also in the frames
    // of a chapter.
    for (json& f : frames) {
        if (f.contains("encoding") && f["encoding"].get<int>() > 1)
            f["encoding"] = 1;
        if (f.contains("sub_frames"))
            f["sub_frames"] = InV23Encodings(f["sub_frames"]);
    }
    return frames;
}

// One direction of conversion. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct KindConversion {
    const char* name;
    int from;
    int to;
    // Frames without a form in the target version, and the people lists,
    // which change form (tested with the conversion of text frames).
    std::vector<std::string> leftOut;
};

class FrameKindsConversion : public ::testing::TestWithParam<KindConversion> {
protected:
    TempDir dir;
};

// Each kind converted reads in mutagen as it was, every text in an encoding
// of the version written, the frames of chapters with headers of that
// version (their picture is larger than a syncsafe byte holds).
TEST_P(FrameKindsConversion, EveryKindReadsInMutagenAfterConversion)
{
    const KindConversion& c = GetParam();
    const std::string path = MutagenTaggedFile(dir, kKindsFixture, {std::to_string(c.from)});
    // Taken before the update, which writes to this same path and leaves no copy of the source
    // version.
    const json before = MutagenKinds(path);
    ID3Tag tag;
    ASSERT_EQ(tag.GetID3v2Tag(path), 2);
    // Sets the version that the next update writes; the file itself changes only with
    // UpdateID3v2Tag.
    tag.UpdateVersionV2(c.to);
    ASSERT_EQ(tag.UpdateID3v2Tag(path), 0);
    // Sizes above 127 differ between the versions: 160 is 00 A0 as a plain number in 2.3 and 01 20
    // as a syncsafe one in 2.4. An embedded picture whose header kept the old form would be read
    // with the wrong length here.
    const json after = MutagenKinds(path);
    ASSERT_EQ(after["version"], c.to);
    EXPECT_EQ(after["unknown"], json::array());
    if (c.to == 3)
        ExpectOnlyV23Encodings(after["frames"]);
    // Only the way to 2.3 changes encodings. Towards 2.4 the UTF-16 of the source is valid as it
    // stands, so the fields are expected exactly as they were, encoding included.
    const json expected = c.to == 3 ? InV23Encodings(before["frames"]) : before["frames"];
    EXPECT_EQ(Sorted(after["frames"], c.leftOut), Sorted(expected, c.leftOut));
    // And Kestrel reads what it wrote as mutagen does.
    ID3Tag back;
    // A new tag object, so the listing comes from the written file and not from state left by the
    // conversion.
    ASSERT_EQ(back.GetID3v2Tag(path), 2);
    EXPECT_EQ(Listed(*back.FramesV2(), c.leftOut), Sorted(after["frames"], c.leftOut));
}

// The ids left out are those of both versions, because the same list filters the frames before and
// after: IPLS is in the 2.3 file and TIPL in the 2.4 one made from it. A kind that gains a form in
// the target version should leave its list, or its conversion goes unchecked.
INSTANTIATE_TEST_SUITE_P(
    Versions, FrameKindsConversion,
    ::testing::Values(KindConversion{"v23_to_v24", 3, 4, {"RVAD", "IPLS", "TIPL"}},
                      KindConversion{
                          "v24_to_v23", 4, 3, {"RVA2", "EQU2", "SEEK", "ASPI", "SIGN", "TIPL", "TMCL", "IPLS"}}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace kestrel::test
