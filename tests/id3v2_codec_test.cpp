// The ID3v2 codec on byte spans: each wire structure parsed and rendered,
// and the tag walk over the real-world forms of tags.
#include <gtest/gtest.h>

#include <kestrel/Error.h>

#include <memory>

#include "id3v2/Compression.h"
#include "id3v2/ExtendedHeader.h"
#include "id3v2/FrameBody.h"
#include "id3v2/FrameHeader.h"
#include "id3v2/FrameLayout.h"
#include "id3v2/Tag.h"
#include "id3v2/TagHeader.h"
#include "id3v2/TextEncoding.h"
#include "id3v2/Unsynchronisation.h"
#include "id3v2/FrameTable.h"
#include "support/ID3v2Builders.h"

namespace kestrel::test {
namespace {

using id3v2::HeaderForm;

// std::span has no equality operator, so the viewed bytes are copied into an owned vector that
// EXPECT_EQ can compare by value and print. The copy also makes spans and ByteString results
// comparable with the Bytes literals of the tables.
Bytes Span(std::span<const std::uint8_t> bytes)
{
    return Bytes(bytes.begin(), bytes.end());
}

// The bytes stay with the test's case table, which outlives the tag.
id3v2::Tag Parse(const Bytes& bytes)
{
    return id3v2::ParseTag(bytes);
}

// Three outcomes are told apart: a header that can be used, one that begins like a tag but breaks
// a rule, and no tag at all. Only the first has a size and can be rendered back.
TEST(TagHeaderCodec, FormsOfTheTenBytes)
{
    // completeSize counts the ten header bytes on top of the stored size, so 1000 gives 1010. With
    // the footer flag 0x10 another ten are added: 100 + 10 + 10 = 120. The size 00 00 01 80 is
    // invalid because its last byte has the top bit set, which a syncsafe byte must leave clear.
    // Four bytes that start with "ID3" are too few for a header and count as None, not as Invalid.
    struct Case {
        const char* name;
        Bytes bytes;
        HeaderForm form;
        std::uint64_t completeSize;
    } cases[] = {
        {"2.3", Concat({FromText("ID3"), {3, 0, 0}, SynchSafe(1000)}), HeaderForm::Valid, 1010},
        {"2.2", Concat({FromText("ID3"), {2, 0, 0}, SynchSafe(5)}), HeaderForm::Valid, 15},
        {"2.4 with footer", Concat({FromText("ID3"), {4, 0, 0x10}, SynchSafe(100)}), HeaderForm::Valid, 120},
        {"major version 5", Concat({FromText("ID3"), {5, 0, 0}, SynchSafe(10)}), HeaderForm::Invalid, 0},
        {"major version 1", Concat({FromText("ID3"), {1, 0, 0}, SynchSafe(10)}), HeaderForm::Invalid, 0},
        {"revision 0xFF", Concat({FromText("ID3"), {3, 0xFF, 0}, SynchSafe(10)}), HeaderForm::Invalid, 0},
        {"size not syncsafe", Concat({FromText("ID3"), {3, 0, 0}, {0, 0, 0x01, 0x80}}), HeaderForm::Invalid, 0},
        {"no tag", Concat({FromText("TAG"), {3, 0, 0}, SynchSafe(10)}), HeaderForm::None, 0},
        {"cut short", FromText("ID3\x03"), HeaderForm::None, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const id3v2::ParsedHeader parsed = id3v2::ParseTagHeader(c.bytes);
        EXPECT_EQ(parsed.form, c.form);
        // The remaining checks need the parsed fields, which have an expected value for valid
        // headers only.
        if (c.form != HeaderForm::Valid)
            continue;
        EXPECT_EQ(parsed.header.completeSize(), c.completeSize);
        // RenderTagHeader writes through a bare pointer, so the caller has to provide room for all
        // ten bytes beforehand.
        Bytes rendered(10);
        id3v2::RenderTagHeader(parsed.header, rendered.data());
        EXPECT_EQ(rendered, c.bytes);
    }
    Bytes footer(10);
    // The header is built by hand as major version, revision, flags and size. The footer repeats
    // these fields after its own three-letter mark.
    id3v2::RenderFooter(id3v2::TagHeader{4, 0, 0x10, 100}, footer.data());
    EXPECT_TRUE(id3v2::IsFooter(footer));
    // IsFooter has looked at the mark, so the comparison starts behind it, at offset 3, and covers
    // version, flags and the syncsafe size.
    EXPECT_EQ(Bytes(footer.begin() + 3, footer.end()), Concat({{4, 0, 0x10}, SynchSafe(100)}));
}

// The result is the number of bytes to skip before the first frame, and the two versions count it
// differently. In 2.3 the stored size leaves out its own four bytes; in 2.4 it is syncsafe and
// includes them.
TEST(ExtendedHeaderCodec, LengthByVersion)
{
    // For 2.3 a stored 6 means 4 + 6 = 10 bytes, and 10 with the CRC means 14. For 2.4 a stored 6
    // is already the whole length. A 2.4 size of 2 could not even cover the size field, 0x86 has
    // its top bit set, and 600 runs past the ten bytes given, so these three yield no length.
    struct Case {
        const char* name;
        std::uint8_t major;
        Bytes body;
        std::optional<std::size_t> length;
    } cases[] = {
        {"2.3 without CRC", 3, Concat({BigEndian(6, 4), Bytes(6, 0), FromText("TIT2")}), 10},
        {"2.3 with CRC", 3, Concat({BigEndian(10, 4), {0x80, 0}, Bytes(8, 0), FromText("TIT2")}), 14},
        {"2.3 size past the tag", 3, Concat({BigEndian(600, 4), Bytes(6, 0)}), std::nullopt},
        {"2.4", 4, Concat({SynchSafe(6), {1, 0}, FromText("TIT2")}), 6},
        {"2.4 size below its own", 4, Concat({SynchSafe(2), {1, 0}, FromText("TIT2")}), std::nullopt},
        {"2.4 size not syncsafe", 4, Concat({{0, 0, 0, 0x86}, {1, 0}, FromText("TIT2")}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are optionals, so one comparison covers the lengths as well as the refusals.
        EXPECT_EQ(id3v2::ExtendedHeaderLength(c.body, c.major), c.length);
    }
}

// Unsynchronisation puts a zero after an 0xFF wherever the next byte could complete an MPEG sync
// pattern or be mistaken for an inserted zero. Each pair is checked in both directions, so a
// change to one function that the other doesn't follow shows up here.
TEST(UnsynchronisationCodec, PairsRoundTrip)
{
    // A real FF 00 has to become FF 00 00, or the reader would drop the zero that belongs to the
    // data. An 0xFF at the end gets a zero too, since the byte that will follow it is not known.
    // FF 7F stays as it is, because 7F lacks the three top bits of a sync pattern.
    struct Case {
        const char* name;
        Bytes plain;
        Bytes unsynchronised;
    } cases[] = {
        {"sync pattern", {0xFF, 0xE0, 0x01}, {0xFF, 0x00, 0xE0, 0x01}},
        {"0xFF before zero", {0xFF, 0x00}, {0xFF, 0x00, 0x00}},
        {"0xFF last", {0x01, 0xFF}, {0x01, 0xFF, 0x00}},
        {"harmless 0xFF", {0xFF, 0x7F}, {0xFF, 0x7F}},
        {"nothing to do", {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Span(id3v2::Unsynchronise(c.plain)), c.unsynchronised);
        EXPECT_EQ(Span(id3v2::Resynchronise(c.unsynchronised)), c.plain);
    }
}

// The second argument of Inflate is the size that the frame declares. It serves as an upper bound
// on the output, not as an exact length.
TEST(CompressionCodec, InflatesWithinItsBounds)
{
    const Bytes text = FromText(std::string(2000, 'a'));
    const Bytes compressed = ZlibCompress(text);
    EXPECT_EQ(Span(*id3v2::Inflate(compressed, text.size())), text);
    // Shorter than declared is what the data holds; longer is refused.
    EXPECT_EQ(Span(*id3v2::Inflate(compressed, text.size() + 10)), text);
    // One byte less than the stream holds, 1999 for 2000, yields no result rather than a shortened
    // text.
    EXPECT_FALSE(id3v2::Inflate(compressed, text.size() - 1));
    EXPECT_FALSE(id3v2::Inflate(FromText("not zlib at all"), 100));
    // A bomb: 64 MB declared for a few hundred bytes is never inflated.
    const Bytes bomb = ZlibCompressedZeros(std::size_t{64} << 20);
    // This secures the premise of the next check: the declared size does exceed the limit that
    // follows from the compressed size. Without it, a raised limit could let the refusal below
    // come from some other cause.
    EXPECT_GT(std::size_t{64} << 20, id3v2::InflateLimit(bomb.size()));
    EXPECT_FALSE(id3v2::Inflate(bomb, std::size_t{64} << 20));
}

// A 2.2 header has a three-letter id, a three-byte size and no flags. Later versions have four
// letters, four size bytes and two flag bytes. The size form is passed separately from the version
// because some 2.4 tags store plain sizes.
TEST(FrameHeaderCodec, LayoutsOfEachVersion)
{
    // The size 300 shows the two forms: plain it is 00 00 01 2C, syncsafe it is 00 00 02 2C, as 2
    // * 128 + 44 = 300. The flag bytes are read big-endian, so 80 40 becomes 0x8040.
    struct Case {
        const char* name;
        std::uint8_t major;
        id3v2::SizeForm form;
        Bytes bytes;
        std::string id;
        std::uint32_t size;
        std::uint16_t flags;
    } cases[] = {
        {"2.2", 2, id3v2::SizeForm::Plain, Concat({FromText("TT2"), BigEndian(300, 3)}), "TT2", 300, 0},
        {"2.3", 3, id3v2::SizeForm::Plain, Concat({FromText("TIT2"), BigEndian(300, 4), {0x80, 0x40}}), "TIT2", 300,
         0x8040},
        {"2.4", 4, id3v2::SizeForm::SyncSafe, Concat({FromText("TIT2"), SynchSafe(300), {0x40, 0x09}}), "TIT2", 300,
         0x4009},
        {"2.4 with plain sizes", 4, id3v2::SizeForm::Plain, Concat({FromText("TIT2"), BigEndian(300, 4), {0, 0}}),
         "TIT2", 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<id3v2::FrameHeader> header = id3v2::ParseFrameHeader(c.bytes, c.major, c.form);
        // A fatal check, because the lines below dereference the optional.
        ASSERT_TRUE(header);
        EXPECT_EQ(header->id, c.id);
        EXPECT_EQ(header->size, c.size);
        EXPECT_EQ(header->flags, c.flags);
        // RenderFrameHeader is told the version but no size form, so it can reproduce the input
        // only where the case uses the form that belongs to its version. The 2.4 case with plain
        // sizes is therefore parsed but not compared after rendering.
        if (c.form == id3v2::SizeFormOf(c.major)) {
            EXPECT_EQ(Span(*id3v2::RenderFrameHeader(*header, c.major)), c.bytes);
        }
    }
    // 200 is 0xC8, whose top bit is set, so it can't be a syncsafe size and the header is refused
    // instead of being read as a wrong number.
    EXPECT_FALSE(
        id3v2::ParseFrameHeader(Concat({FromText("TIT2"), BigEndian(200, 4), {0, 0}}), 4, id3v2::SizeForm::SyncSafe));

    // The same bits mean different things in the two versions, so FlagsOf needs the version. In
    // 2.3, 0x80 is compression, 0x40 encryption and 0x20 grouping. They bring four bytes of
    // decompressed size, one encryption byte and one group byte, which makes the six extra bytes.
    const id3v2::FrameFlags v23 = id3v2::FlagsOf(0x00E0, 3);
    EXPECT_TRUE(v23.compressed && v23.encrypted && v23.grouped && v23.lengthField);
    EXPECT_EQ(id3v2::ExtraHeaderBytes(v23), 6u);
    // 0x0B is 8 + 2 + 1: compression, unsynchronisation and the data length indicator. In 2.4 only
    // the indicator adds bytes here, its four syncsafe ones; compression by itself adds none.
    const id3v2::FrameFlags v24 = id3v2::FlagsOf(0x000B, 4);
    EXPECT_TRUE(v24.compressed && v24.unsynchronised && v24.dataLengthIndicator && !v24.encrypted);
    EXPECT_EQ(id3v2::ExtraHeaderBytes(v24), 4u);

    // A three-letter id of 2.2 that was padded with a space or a zero to fill four bytes is
    // accepted. Punctuation and lower-case letters are not.
    EXPECT_TRUE(id3v2::IsValidFrameID(FromText("TSA ")));
    EXPECT_TRUE(id3v2::IsValidFrameID(Bytes{'T', 'T', '2', 0}));
    EXPECT_FALSE(id3v2::IsValidFrameID(FromText("T+LB")));
    EXPECT_FALSE(id3v2::IsValidFrameID(FromText("tit2")));
    EXPECT_EQ(id3v2::TrimmedFrameID("TSA "), "TSA");
    // A 2.2 id is mapped to the id of the same frame in 2.3. An empty string means that there is
    // no counterpart, as for CRM.
    EXPECT_EQ(id3v2::V23FrameID("TSA"), "TSOA");
    EXPECT_EQ(id3v2::V23FrameID("PIC"), "APIC");
    EXPECT_EQ(id3v2::V23FrameID("CRM"), "");
}

// DecodeText returns a string and has no way to report failure. What can't be decoded becomes
// U+FFFD, EF BF BD in UTF-8, and the readable characters around it are kept.
TEST(TextEncodingCodec, DecodesEveryFormAndNeverFails)
{
    // Without a byte order mark, 16 04 is read as little-endian U+0416. The pair D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A high surrogate followed by 0041 costs only
    // itself, and the A survives. The expected string of that case is split before the A, because
    // a hex escape would otherwise take the letter in as another digit.
    struct Case {
        const char* name;
        std::uint8_t encoding;
        Bytes bytes;
        std::string utf8;
    } cases[] = {
        {"ISO-8859-1", id3v2::kLatin1, {'c', 0xE9}, "cé"},
        {"UTF-16 little-endian mark", id3v2::kUtf16, {0xFF, 0xFE, 0x16, 0x04}, "Ж"},
        {"UTF-16 big-endian mark", id3v2::kUtf16, {0xFE, 0xFF, 0x04, 0x16}, "Ж"},
        {"UTF-16 without mark", id3v2::kUtf16, {0x16, 0x04}, "Ж"},
        {"UTF-16BE", id3v2::kUtf16BE, {0x04, 0x16}, "Ж"},
        {"UTF-16 pair", id3v2::kUtf16BE, {0xD8, 0x3D, 0xDE, 0x00}, "😀"},
        {"UTF-8", id3v2::kUtf8, FromText("日本"), "日本"},
        {"lone surrogate",
         id3v2::kUtf16BE,
         {0xD8, 0x3D, 0x00, 0x41},
         "\xEF\xBF\xBD"
         "A"},
        {"odd byte count", id3v2::kUtf16BE, {0x00, 0x41, 0x00}, "A\xEF\xBF\xBD"},
        {"bad UTF-8", id3v2::kUtf8, {'a', 0xC3}, "a\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(id3v2::DecodeText(c.bytes, c.encoding), c.utf8);
    }
    for (const std::uint8_t encoding : {id3v2::kLatin1, id3v2::kUtf16, id3v2::kUtf16BE, id3v2::kUtf8}) {
        // Cast to int, since a std::uint8_t would be printed as a character.
        SCOPED_TRACE(int(encoding));
        // ISO-8859-1 has neither the Cyrillic letter nor the emoji, so its round trip uses the
        // part of the text that it can hold.
        const std::string text = encoding == id3v2::kLatin1 ? "Déjà vu" : "Déjà vu Ж 😀";
        EXPECT_EQ(id3v2::DecodeText(id3v2::EncodeText(text, encoding), encoding), text);
    }
    // A character outside ISO-8859-1 is replaced by a single question mark, so encoding loses it
    // but doesn't fail.
    EXPECT_EQ(Span(id3v2::EncodeText("Ж", id3v2::kLatin1)), FromText("?"));
    // A two-byte terminator only counts on a code-unit boundary.
    const Bytes split = {0x41, 0x00, 0x00, 0x42, 0x00, 0x00};
    // The code units are 4100, 0042 and 0000. The zeros at offsets 1 and 2 belong to two different
    // units, so the search has to go on to offset 4; a bytewise search would stop at 1 and cut the
    // string in half.
    EXPECT_EQ(id3v2::FindTerminator(split, 0, id3v2::kUtf16BE), 4u);
}

// One frame body together with the id that selects its layout. The check receives the parsed body
// and looks at the fields that this layout fills.
struct BodyCase {
    const char* name;
    const char* id;
    Bytes bytes;
    std::function<void(const id3v2::FrameBody&)> check;
};

// Each body is parsed, checked field by field and rendered again to the very same bytes, so parser
// and renderer have to agree on every terminator and optional part.
TEST(FrameBodyCodec, EachLayoutParsesAndRendersItsBytes)
{
    // The leading zero in many bodies is the encoding byte for ISO-8859-1. A text list separates
    // its values with a terminator but has none after the last. The 2.2 picture stores a fixed
    // three-letter format where APIC has a terminated MIME type. A missing play counter is an
    // empty optional, not zero, so that rendering doesn't add one.
    const BodyCase cases[] = {
        {"text list", "TPE1", Concat({{0}, FromText("One"), {0}, FromText("Two")}),
         [](const id3v2::FrameBody& b) {
             EXPECT_EQ(b.texts, (std::vector<std::string>{"One", "Two"}));
         }},
        {"user text without description", "TXXX", Concat({{0}, {0}, FromText("value")}),
         [](const id3v2::FrameBody& b) {
             EXPECT_EQ(b.description, "");
             EXPECT_EQ(b.texts, std::vector<std::string>{"value"});
         }},
        {"comment", "COMM", CommentBody(kUtf16, "eng", "desc", "Ж text"),
         [](const id3v2::FrameBody& b) {
             EXPECT_EQ(b.language, "eng");
             EXPECT_EQ(b.description, "desc");
             EXPECT_EQ(b.texts, std::vector<std::string>{"Ж text"});
         }},
        {"picture", "APIC", PictureBody(kLatin1, "image/png", 3, "front", {0x89, 0x50}),
         [](const id3v2::FrameBody& b) {
             EXPECT_EQ(b.mimeType, "image/png");
             EXPECT_EQ(b.pictureType, 3);
             EXPECT_EQ(b.description, "front");
             EXPECT_EQ(b.data, (ByteString{0x89, 0x50}));
         }},
        {"2.2 picture", "PIC", Concat({{0}, FromText("JPG"), {3}, FromText("d"), {0}, {0xFF, 0xD8}}),
         [](const id3v2::FrameBody& b) {
             EXPECT_EQ(b.mimeType, "JPG");
             EXPECT_EQ(b.data, (ByteString{0xFF, 0xD8}));
         }},
        {"url", "WOAR", FromText("http://a.example/"),
         [](const id3v2::FrameBody& b) { EXPECT_EQ(b.url, "http://a.example/"); }},
        {"unique file identifier", "UFID", Concat({FromText("owner"), {0}, FromText("abc")}),
         [](const id3v2::FrameBody& b) {
             EXPECT_EQ(b.owner, "owner");
             EXPECT_EQ(b.data, (ByteString{'a', 'b', 'c'}));
         }},
        {"play counter", "PCNT", BigEndian(0x1234, 4),
         [](const id3v2::FrameBody& b) { EXPECT_EQ(b.counter, 0x1234u); }},
        {"popularimeter without counter", "POPM", Concat({FromText("a@b"), {0}, {196}}),
         [](const id3v2::FrameBody& b) {
             EXPECT_EQ(b.owner, "a@b");
             EXPECT_EQ(b.rating, 196);
             EXPECT_FALSE(b.counter);
         }},
        {"popularimeter with counter", "POPM", Concat({FromText("a@b"), {0}, {196}, BigEndian(7, 4)}),
         [](const id3v2::FrameBody& b) { EXPECT_EQ(b.counter, 7u); }},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        const id3v2::FrameLayout* layout = id3v2::LayoutFor(c.id);
        // LayoutFor returns a null pointer for ids without a known layout, and the layout is
        // dereferenced next.
        ASSERT_TRUE(layout);
        const std::optional<id3v2::FrameBody> body = id3v2::ParseBody(*layout, c.bytes);
        ASSERT_TRUE(body);
        c.check(*body);
        EXPECT_EQ(Span(id3v2::RenderBody(*layout, *body, 4)), c.bytes);
    }
}

// A body that breaks its layout yields no FrameBody at all, not a partly filled one.
TEST(FrameBodyCodec, WhatDoesNotParseIsRefused)
{
    // The encoding byte has to be 0 to 3, so 4 and 255 are refused, as is an empty body that lacks
    // even this byte. The COMM body ends after two of the three language letters, and the APIC
    // body ends where the picture type should stand.
    const std::pair<const char*, Bytes> cases[] = {
        {"TIT2", Concat({{4}, FromText("encoding 4")})},
        {"TIT2", Concat({{0xFF}, FromText("encoding 255")})},
        {"TIT2", {}},
        {"COMM", {0, 'e', 'n'}},
        {"APIC", Concat({{0}, FromText("image/png"), {0}})},
    };
    for (const auto& [id, bytes] : cases) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(id3v2::ParseBody(*id3v2::LayoutFor(id), bytes));
    }
    // Kinds that are kept as the file holds them.
    EXPECT_FALSE(id3v2::LayoutFor("RGAD"));
    EXPECT_FALSE(id3v2::LayoutFor("NCON"));
}

// A UTF-16 string of an odd number of bytes (cut in the middle of a code
// unit) cannot be written back as read: the terminator after it would fall
// out of step. Whatever is rendered must parse and render again the same.
TEST(FrameBodyCodec, StringsCutInACodeUnitRenderStably)
{
    // In the first case one byte is left after the mark FF FE, half a code unit. In the second,
    // the zeros after 'a' lie in two different units, 61 00 and 00 FF, and so form no terminator.
    // The others put the stray byte into a comment, a text list, a link description and a picture
    // description.
    const std::pair<const char*, Bytes> cases[] = {
        {"TXXX", {1, 0xFF, 0xFE, 'a'}},
        {"TXXX", {1, 0xFF, 0xFE, 'a', 0, 0, 0xFF, 0xFE, 'b'}},
        {"COMM", {2, 'e', 'n', 'g', 0, 'a', 'b'}},
        {"TPE1", {1, 0xFF, 0xFE, 'a', 0, 'b'}},
        {"WXXX", {1, 0xFE, 0xFF, 0, 'a', 'b', 'h', 't'}},
        {"APIC", {1, 'i', 0, 3, 0xFF, 0xFE, 'x'}},
    };
    for (const auto& [id, bytes] : cases) {
        SCOPED_TRACE(id);
        const id3v2::FrameLayout& layout = *id3v2::LayoutFor(id);
        const std::optional<id3v2::FrameBody> body = id3v2::ParseBody(layout, bytes);
        ASSERT_TRUE(body);
        for (const std::uint8_t major : {3, 4}) {
            const ByteString rendered = id3v2::RenderBody(layout, *body, major);
            const std::optional<id3v2::FrameBody> again = id3v2::ParseBody(layout, rendered);
            ASSERT_TRUE(again);
            // The rendering is compared with its own second pass and not with the input, which may
            // change once. After that the bytes must stay fixed in both versions.
            EXPECT_EQ(id3v2::RenderBody(layout, *again, major), rendered) << int(major);
        }
    }
}

// UTF-8 exists as a frame encoding only since 2.4. For 2.3 the same body is written as UTF-16,
// with encoding byte 1 in place of 3. The body itself keeps its encoding, which is why the second
// rendering can still use UTF-8.
TEST(FrameBodyCodec, VersionGetsAnEncodingItCanWrite)
{
    id3v2::FrameBody body;
    body.encoding = id3v2::kUtf8;
    body.texts = {"Ж"};
    const id3v2::FrameLayout& layout = *id3v2::LayoutFor("TIT2");
    EXPECT_EQ(Span(id3v2::RenderBody(layout, body, 3)), Concat({{1}, EncodeText(kUtf16, "Ж")}));
    EXPECT_EQ(Span(id3v2::RenderBody(layout, body, 4)), Concat({{3}, FromText("Ж")}));
}

// The walk has to give the expected ids in file order even where a tag breaks the standard. A
// frame whose content can't be had is still listed, so that it isn't lost when the tag is written
// again.
TEST(TagWalk, RealWorldFormsOfTags)
{
    const Bytes title = TextBody(kLatin1, "Title");
    // A mistaken extended header flag makes "TIT2" the size, 0x54495432, far past the tag, so the
    // walk starts at the frame instead. The 2.4 frame with a plain size has a body of 1 + 199 =
    // 200 bytes, and 200 is no syncsafe number. In ISO-8859-1 "ÿÿ" is FF FF, which
    // unsynchronisation must alter, so the content proves that it was undone.
    struct Case {
        const char* name;
        Bytes tag;
        std::vector<std::string> ids;
        std::function<void(const id3v2::Tag&)> check;
    } cases[] = {
        {"zero padding",
         ID3v2Builder(3).frame("TIT2", title).padding(50).build(),
         {"TIT2"},
         [](const id3v2::Tag& t) { EXPECT_EQ(t.padding, 50u); }},
        {"0xFF padding",
         ID3v2Builder(3).frame("TIT2", title).raw(Repeat(0xFF, 40)).build(),
         {"TIT2"},
         [](const id3v2::Tag& t) { EXPECT_EQ(t.padding, 40u); }},
        {"junk after the last frame",
         ID3v2Builder(3).frame("TIT2", title).raw(FromText("junk junk junk")).build(),
         {"TIT2"},
         nullptr},
        {"size-0 frame kept",
         ID3v2Builder(3).frame("TPE1", {}).frame("TIT2", title).build(),
         {"TPE1", "TIT2"},
         nullptr},
        {"frame past the tag ends the walk",
         ID3v2Builder(3).frame("TIT2", title).frameWithSize("TPE1", title, 500).build(),
         {"TIT2"},
         [](const id3v2::Tag& t) { EXPECT_TRUE(t.truncated); }},
        {"broken id walked over",
         ID3v2Builder(4).frame("TPE1", title).frame("T+LB", title).frame("TIT2", title).build(),
         {"TPE1", "T+LB", "TIT2"},
         nullptr},
        {"2.2 ids padded into 2.3",
         ID3v2Builder(3).frame("TSA ", title).frame("TIT2", title).build(),
         {"TSA ", "TIT2"},
         nullptr},
        {"2.3 extended header",
         ID3v2Builder(3).headerFlags(0x40).raw(Concat({BigEndian(6, 4), Bytes(6, 0)})).frame("TIT2", title).build(),
         {"TIT2"},
         nullptr},
        {"2.4 extended header",
         ID3v2Builder(4).headerFlags(0x40).raw(Concat({SynchSafe(6), {1, 0}})).frame("TIT2", title).build(),
         {"TIT2"},
         nullptr},
        {"extended header flag set by mistake",
         ID3v2Builder(3).headerFlags(0x40).frame("TIT2", title).build(),
         {"TIT2"},
         nullptr},
        {"2.3 unsynchronised as a whole",
         ID3v2Builder(3).frame("TIT2", TextBody(kLatin1, "ÿÿ")).unsynchronised().build(),
         {"TIT2"},
         [](const id3v2::Tag& t) { EXPECT_EQ(Span(t.frames[0].content()), TextBody(kLatin1, "ÿÿ")); }},
        {"2.4 frame unsynchronised",
         ID3v2Builder(4).frame("TIT2", Unsynchronise(TextBody(kLatin1, "ÿÿ")), kV24Unsynchronised).build(),
         {"TIT2"},
         [](const id3v2::Tag& t) { EXPECT_EQ(Span(t.frames[0].content()), TextBody(kLatin1, "ÿÿ")); }},
        {"compressed 2.3 frame",
         ID3v2Builder(3).compressedFrame("TALB", title).build(),
         {"TALB"},
         [&](const id3v2::Tag& t) { EXPECT_EQ(Span(t.frames[0].content()), title); }},
        {"compressed 2.4 frame",
         ID3v2Builder(4).compressedFrame("TALB", title).build(),
         {"TALB"},
         [&](const id3v2::Tag& t) { EXPECT_EQ(Span(t.frames[0].content()), title); }},
        {"compressed frame of bad data",
         ID3v2Builder(3).frame("TALB", Concat({BigEndian(5, 4), title}), kV23Compressed).build(),
         {"TALB"},
         [](const id3v2::Tag& t) { EXPECT_FALSE(t.frames[0].readable); }},
        {"data length indicator past the frame",
         ID3v2Builder(4).frame("TIT2", Concat({SynchSafe(5000), title}), kV24DataLength).frame("TPE1", title).build(),
         {"TIT2", "TPE1"},
         nullptr},
        {"encrypted frame",
         ID3v2Builder(3).frame("TENC", Concat({{0x80}, title}), 0x0040).build(),
         {"TENC"},
         [](const id3v2::Tag& t) { EXPECT_FALSE(t.frames[0].readable); }},
        {"2.4 frames with plain sizes",
         ID3v2Builder(4)
             .raw(Concat({FromText("TIT2"), BigEndian(200, 4), {0, 0}, TextBody(kLatin1, std::string(199, 'x'))}))
             .frame("TPE1", title)
             .build(),
         {"TIT2", "TPE1"},
         nullptr},
        {"2.2 tag",
         ID3v2Builder(2).frame("TT2", title).frame("TYE", TextBody(kLatin1, "1999")).build(),
         {"TT2", "TYE"},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const id3v2::Tag tag = Parse(c.tag);
        // Even the damaged tags here have a valid header; the damage lies in what follows it.
        ASSERT_TRUE(tag.valid());
        std::vector<std::string> ids;
        for (const id3v2::Frame& frame : tag.frames)
            ids.push_back(frame.header.id);
        EXPECT_EQ(ids, c.ids);
        // Cases whose ids say everything have a null check, and calling an empty std::function
        // would throw.
        if (c.check)
            c.check(tag);
    }
}

// The raw bytes of a frame include its header, so a tag can be put together again from them
// without interpreting a frame. The compressed one is copied as it is, and the unknown XKST keeps
// its flags.
TEST(TagWalk, RenderedFramesParseBackByteForByte)
{
    const Bytes built = ID3v2Builder(4)
                            .frame("TIT2", TextBody(kUtf8, "日本"))
                            .compressedFrame("TALB", TextBody(kLatin1, "Album"))
                            .frame("XKST", FromText("opaque"), 0x4000)
                            .padding(30)
                            .build();
    const id3v2::Tag tag = Parse(built);
    // These spans view the bytes of the built tag, which therefore has to live until the rendering
    // is done.
    std::vector<std::span<const std::uint8_t>> raws;
    for (const id3v2::Frame& frame : tag.frames)
        raws.push_back(frame.raw);
    const ByteString rendered = id3v2::RenderTag(4, raws, tag.padding);
    EXPECT_EQ(Bytes(rendered.begin(), rendered.end()), built);
    const id3v2::Tag again = id3v2::ParseTag(rendered);
    // The loop below indexes both lists, so a difference in length has to end the test first.
    ASSERT_EQ(again.frames.size(), tag.frames.size());
    for (std::size_t i = 0; i < tag.frames.size(); ++i)
        EXPECT_EQ(Span(again.frames[i].raw), Span(tag.frames[i].raw));
}

// The loop builds eleven frames more than the limit. The walk must keep exactly kMaxFrames of them
// and report the excess in tooManyFrames.
TEST(TagWalk, StopsAtTheFrameLimit)
{
    Bytes frames;
    // The smallest useful frame: ten header bytes and a body of two, the encoding byte and one
    // letter.
    const Bytes one = Concat({FromText("TIT2"), BigEndian(2, 4), {0, 0}, {0, 'x'}});
    for (std::size_t i = 0; i <= id3v2::kMaxFrames + 10; ++i)
        frames.insert(frames.end(), one.begin(), one.end());
    // The built tag is a temporary that ends with this statement, so only the flag and the number
    // of frames are looked at afterwards, not their bytes.
    const id3v2::Tag tag = Parse(ID3v2Builder(3).raw(frames).build());
    EXPECT_TRUE(tag.tooManyFrames);
    EXPECT_EQ(tag.frames.size(), id3v2::kMaxFrames);
}

TEST(TagWalk, RenderRefusesATagLargerThanTheFormat)
{
    // Four syncsafe bytes hold 28 bits, at most 268435455. The padding alone is one more than
    // that, so no frames are needed to pass the limit.
    const std::vector<std::span<const std::uint8_t>> none;
    EXPECT_THROW(id3v2::RenderTag(3, none, std::size_t{1} << 28), Error);
}

} // namespace
} // namespace kestrel::test
