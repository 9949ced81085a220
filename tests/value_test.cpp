/*
 * Checks how a Value turns into text, compares and copies, and how text passes between ISO-8859-1
 * and UTF-8. Most tests walk a table of named rows, so a new case is a new row. The two subjects
 * meet in byte data, whose text form is each byte read as a Latin-1 character and written as
 * UTF-8. The Latin-1 tests lean on one another: the public fit test is held against a round trip
 * through the internal conversions and the repair.
 */
#include <kestrel/Error.h>
#include <kestrel/Latin1.h>
#include <kestrel/Value.h>

#include <gtest/gtest.h>

#include <taglib/tstring.h>

#include "core/Latin1.h"

using kestrel::ByteString;
using kestrel::Value;

TEST(Value, TextFormOfEachKind)
{
    struct Case {
        const char* name;
        Value value;
        // Expected as UTF-8, so the single byte 0xE9 shows up here as the two bytes C3 A9.
        std::string text;
        // Emptiness follows the content, not the kind: empty text and zero bytes count as empty,
        // while the number 0 does not, since its text is "0".
        bool empty;
    } cases[] = {
        {"empty", Value(), "", true},
        {"text", Value("abc"), "abc", false},
        {"empty text", Value(""), "", true},
        {"integer", Value(42), "42", false},
        {"zero is not empty", Value(0.0), "0", false},
        {"negative", Value(-7.0), "-7", false},
        {"fraction", Value(2.5), "2.5", false},
        {"bytes as latin1", Value(ByteString{'a', 0xE9}), "a\xC3\xA9", false},
        {"no bytes", Value(ByteString{}), "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.text(), c.text);
        EXPECT_EQ(c.value.empty(), c.empty);
    }
}

TEST(Value, WrongKindIsTypeMismatch)
{
    // Caught by hand because EXPECT_THROW checks only the type of the exception, and the error
    // number matters here.
    try {
        (void)Value("12").number();
        // Reached if text that looks like a number were converted instead of refused.
        FAIL() << "no error";
    } catch (const kestrel::Error& e) {
        EXPECT_EQ(e.number(), kestrel::kTypeMismatch);
    }
    EXPECT_THROW((void)Value(1).bytes(), kestrel::Error);
}

TEST(Value, EqualityComparesKindAndContent)
{
    EXPECT_EQ(Value("1"), Value("1"));
    EXPECT_NE(Value("1"), Value(1));
    // Both are empty() and give "" as text, yet they differ in kind.
    EXPECT_NE(Value(), Value(""));
    EXPECT_EQ(Value(ByteString{1, 2}), Value(ByteString{1, 2}));
}

// Copies share their byte data; giving one of them a new value leaves the
// others as they were, and a value moved from holds no bytes.
TEST(Value, CopiesOfByteDataStayApart)
{
    Value original(ByteString{1, 2, 3});
    const Value copy = original;
    original = Value(ByteString{9});
    EXPECT_EQ(copy.bytes(), (ByteString{1, 2, 3}));
    EXPECT_EQ(original.bytes(), (ByteString{9}));

    Value moved = copy;
    const Value target = std::move(moved);
    EXPECT_EQ(target.bytes(), (ByteString{1, 2, 3}));
    // No throw here: the moved-from value is still of the bytes kind, whereas bytes() on a number
    // throws.
    EXPECT_TRUE(moved.bytes().empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(moved.text(), "");
    EXPECT_NE(moved, target);
}

TEST(Latin1, EveryByteIsOneCodePointAndSurvivesTheRoundTrip)
{
    struct Case {
        const char* name;
        // A std::string, so that a row can hold a NUL; such a row must pass its length, or the
        // literal would end at the NUL.
        std::string latin1;
        std::string utf8;
    } cases[] = {
        {"ASCII", "Song 7", "Song 7"},
        {"highest one-byte", "\x7F", "\x7F"},
        {"lowest two-byte", "\x80", "\xC2\x80"},
        {"e acute", "caf\xE9", "caf\xC3\xA9"},
        {"y diaeresis", "\xFF", "\xC3\xBF"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kestrel::latin1::ToUtf8(c.latin1), c.utf8);
    }
    std::string every;
    for (int b = 0; b < 256; ++b)
        every.push_back(static_cast<char>(b));
    // TagLib's own conversion is the independent reference for all 256 byte values, NUL included.
    EXPECT_EQ(kestrel::latin1::ToUtf8(every), TagLib::String(every, TagLib::String::Latin1).to8Bit(true));
    EXPECT_EQ(kestrel::latin1::FromUtf8(kestrel::latin1::ToUtf8(every)), every);
}

TEST(Latin1, TextThatIsNotUtf8KeepsItsBytesAsLatin1Characters)
{
    struct Case {
        const char* name;
        std::string text;
        // Only the bytes outside valid sequences are widened, one by one: the overlong C0 AF
        // becomes C3 80 C2 AF, while in FF C3 A9 the valid C3 A9 stays as it is.
        std::string repaired;
    } cases[] = {
        {"valid text stands", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        {"latin-1 byte", "Caf\xE9", "Caf\xC3\xA9"},
        {"lone continuation byte", "a\x80", "a\xC2\x80"},
        {"overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"sequence cut at the end", "x\xE2\x82", "x\xC3\xA2\xC2\x82"},
        {"valid after invalid", "\xFF\xC3\xA9", "\xC3\xBF\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kestrel::latin1::RepairUtf8(c.text), c.repaired);
        // TagLib reads the repaired text whole.
        EXPECT_EQ(TagLib::String(kestrel::latin1::RepairUtf8(c.text), TagLib::String::UTF8).to8Bit(true), c.repaired);
    }
    // Each stray byte counts as the Latin-1 character of its value, so 0xE9 and 0xFF come back
    // unchanged.
    EXPECT_EQ(kestrel::latin1::FromUtf8("Caf\xE9 \xFF"), "Caf\xE9 \xFF");
    EXPECT_TRUE(kestrel::latin1::Fits("Caf\xE9"));
}

// The public test of a text for ISO-8859-1: true exactly when the text goes
// into 8 bits and comes back as it was (repaired where it was not UTF-8).
TEST(Latin1, FitsWhenTheTextSurvivesEightBits)
{
    struct Case {
        const char* name;
        std::string text;
        bool fits;
    } cases[] = {
        {"empty", "", true},
        {"ASCII", "http://example.com/?a=1", true},
        {"e acute", "Caf\xC3\xA9", true},
        {"last of ISO-8859-1 (U+00FF)", "\xC3\xBF", true},
        {"first beyond it (U+0100)", "\xC4\x80", false},
        {"euro sign", "5 \xE2\x82\xAC", false},
        {"outside the BMP", "\xF0\x9F\x8E\xB5", false},
        {"a byte that is no UTF-8", "Caf\xE9", true},
        {"no UTF-8, then a euro sign", "\xFF\xE2\x82\xAC", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kestrel::FitsLatin1(c.text), c.fits);
        // Compared with the repaired text, not the given one: "Caf\xE9" returns as C3 A9, which
        // differs from its input though nothing was lost. A euro sign has no 8-bit form, so its
        // round trip cannot match.
        const bool survives =
            kestrel::latin1::ToUtf8(kestrel::latin1::FromUtf8(c.text)) == kestrel::latin1::RepairUtf8(c.text);
        EXPECT_EQ(survives, c.fits);
    }
}
