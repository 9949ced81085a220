/*
 * Exercises the late-bound layer of the library, in which scripts reach objects by ProgID, member
 * name or dispatch id, and checks it against the C++ classes beneath it. CreateObject supplies an
 * ID3Tag object, from which the tests obtain collections, pictures, chapters and enumerators, pass
 * arguments as Variants and compare the results with direct C++ calls. FailureOf turns an expected
 * Error into a number and text that can be compared. ExpectSlots holds the type description
 * against literal tables, and a last test writes tags to a file and reads them back, also through
 * mutagen.
 */
#include <kestrel/Automation.h>
#include <kestrel/kestrel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/MemberTable.h"
#include "support/Fixtures.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel {
namespace automation {
// Test messages show variants as the layer describes them.
void PrintTo(const Variant& value, std::ostream* out)
{
    *out << value.Describe();
}
} // namespace automation

namespace {

using automation::CallKind;
using automation::ClassInfo;
using automation::Enumerator;
using automation::MemberInfo;
using automation::ObjectRef;
using automation::Variant;
using automation::VarType;
using test::TempDir;

// Short names for the call kinds keep the member tables below to one row each. Kinds combine with
// |, as in kMethod | kGet, for a caller that accepts either a method or a property get.
constexpr CallKind kMethod = CallKind::Method;
constexpr CallKind kGet = CallKind::PropertyGet;
constexpr CallKind kLet = CallKind::PropertyLet;
constexpr CallKind kSet = CallKind::PropertySet;

// Outcome of one call, reduced to values that can be compared. A call that returns normally leaves
// number at 0, so a test that expects an error also fails when nothing was thrown.
struct Failure {
    // Holds what Error::number() gave, such as kTypeMismatch or kOverflow.
    std::int32_t number = 0; // 0: no error
    // Holds a copy of what(), so the text outlives the exception. Most tests look for a fragment
    // of it, while the tests on passed-through failures compare it whole.
    std::string description;
};

// Runs the call and reports the Error it throws. Only Error is caught: another exception type
// passes through to GoogleTest and fails the test, which is how a standard library exception that
// the automation layer let out untranslated would show up.
template <class F> Failure FailureOf(F&& call)
{
    try {
        call();
    } catch (const Error& e) {
        return {e.number(), e.what()};
    }
    // Reached only when the call returned, which gives number 0 and an empty description.
    return {};
}

// Finds a class description by its exact, case-sensitive name. The result refers to an element of
// the type library's own class list, so it is valid only as long as that list is. A name that is
// not found throws with the name in the message, which spares callers a null check.
const ClassInfo& ClassNamed(const std::string& name)
{
    for (const ClassInfo& cls : automation::TypeLibrary().classes) {
        if (cls.name == name)
            return cls;
    }
    throw std::runtime_error("no class " + name);
}

// An MP3 file with an ID3v1 trailer written by mutagen.
std::string Mp3WithTrailer(const TempDir& dir)
{
    // The file lives in the caller's temporary directory, so the returned path can be used only
    // while that TempDir exists.
    const std::string file = dir.file("trailer.mp3");
    test::MakeMp3(file);
    // mutagen's v1=2 creates the ID3v1 trailer even though the file has none yet. The same save
    // also writes an ID3v2 tag, so the last Python line deletes that one and keeps the trailer.
    // The genre is given as the reference '(17)', which ends up in the trailer as genre number 17,
    // Rock.
    const auto r = test::RunPython("import sys\n"
                                   "from mutagen.id3 import ID3, TIT2, TPE1, TRCK, TCON\n"
                                   "t = ID3()\n"
                                   "t.add(TIT2(encoding=0, text='Old title'))\n"
                                   "t.add(TPE1(encoding=0, text='Old artist'))\n"
                                   "t.add(TRCK(encoding=0, text='3'))\n"
                                   "t.add(TCON(encoding=0, text='(17)'))\n"
                                   "t.save(sys.argv[1], v1=2, v2_version=3)\n"
                                   "ID3(sys.argv[1]).delete(sys.argv[1], delete_v1=False, delete_v2=True)\n",
                                   {file});
    // Throws instead of using ASSERT, because GoogleTest's ASSERT macros need a function that
    // returns void. The exception still stops the calling test before it reads a file without a
    // trailer.
    if (r.status != 0)
        throw std::runtime_error("mutagen could not tag " + file);
    return file;
}

// ---- Variant ----

TEST(AutomationVariant, ConvertsAsAScriptDoes)
{
    // Needed only as the source value of the rows that convert an object to a text or a number.
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    // One conversion per row. Whole-number targets round half to even before the range is checked:
    // "2.5" becomes 2, 3.5 becomes 4 and 254.5 becomes 254, while 255.5 becomes 256 and overflows
    // a byte. Likewise -0.5 becomes 0 and fits, but -0.6 becomes -1 and does not. True counts as
    // -1, which is why it fits a Long and overflows a Byte.
    struct Case {
        const char* name;
        // The rows build this from C++ values of different types, so the constructor picks the
        // source type: Variant(0) is a Long, Variant(0.25) a Double and Variant(std::uint8_t{7}) a
        // Byte.
        Variant from;
        VarType to;
        Variant expected; // ignored when error is set
        // 0 means that the conversion has to succeed; otherwise this is the number of the Error it
        // has to throw. kTypeMismatch marks a value with no reading in the target type, kOverflow
        // a number that was understood but does not fit.
        std::int32_t error;
    } cases[] = {
        {"empty is zero", Variant(), VarType::Long, Variant(0), 0},
        {"empty is the empty text", Variant(), VarType::Text, Variant(""), 0},
        {"empty is false", Variant(), VarType::Flag, Variant(false), 0},
        {"empty is no bytes", Variant(), VarType::Bytes, Variant(ByteString{}), 0},
        {"empty is no object", Variant(), VarType::Object, {}, kTypeMismatch},
        {"true is -1", Variant(true), VarType::Long, Variant(-1), 0},
        {"true as double", Variant(true), VarType::Double, Variant(-1.0), 0},
        {"true as text", Variant(true), VarType::Text, Variant("True"), 0},
        {"false as text", Variant(false), VarType::Text, Variant("False"), 0},
        {"true does not fit a byte", Variant(true), VarType::Byte, {}, kOverflow},
        {"numeric text to long", Variant("42"), VarType::Long, Variant(42), 0},
        {"numeric text with blanks", Variant(" \t3.5 "), VarType::Double, Variant(3.5), 0},
        {"signed numeric text", Variant("+7"), VarType::Byte, Variant(std::uint8_t{7}), 0},
        {"exponent text", Variant("-1.5e2"), VarType::Long, Variant(-150), 0},
        {"half rounds to even, down", Variant("2.5"), VarType::Long, Variant(2), 0},
        {"half rounds to even, up", Variant(3.5), VarType::Long, Variant(4), 0},
        {"text too large for a byte", Variant("300"), VarType::Byte, {}, kOverflow},
        {"negative to byte", Variant(-1), VarType::Byte, {}, kOverflow},
        {"double too large for a long", Variant(3e9), VarType::Long, {}, kOverflow},
        {"text beyond a double", Variant("1e400"), VarType::Double, {}, kOverflow},
        {"tiny text is zero", Variant("1e-400"), VarType::Double, Variant(0.0), 0},
        {"long digits beyond a double", Variant(std::string(400, '9')), VarType::Double, {}, kOverflow},
        {"word is no number", Variant("abc"), VarType::Long, {}, kTypeMismatch},
        {"empty text is no number", Variant(""), VarType::Double, {}, kTypeMismatch},
        {"two signs are no number", Variant("+-1"), VarType::Long, {}, kTypeMismatch},
        {"inf is no number", Variant("inf"), VarType::Double, {}, kTypeMismatch},
        {"digits then garbage", Variant("12abc"), VarType::Long, {}, kTypeMismatch},
        {"flag word, any case", Variant("tRUE"), VarType::Flag, Variant(true), 0},
        {"numeric text as flag", Variant("0"), VarType::Flag, Variant(false), 0},
        {"nonzero number is true", Variant(0.25), VarType::Flag, Variant(true), 0},
        {"other word is no flag", Variant("yes"), VarType::Flag, {}, kTypeMismatch},
        {"long as text", Variant(-12), VarType::Text, Variant("-12"), 0},
        {"byte as text", Variant(std::uint8_t{255}), VarType::Text, Variant("255"), 0},
        {"whole double as text", Variant(128.0), VarType::Text, Variant("128"), 0},
        {"fraction as text", Variant(2.5), VarType::Text, Variant("2.5"), 0},
        {"byte to long", Variant(std::uint8_t{200}), VarType::Long, Variant(200), 0},
        {"bytes as ISO-8859-1 text", Variant(ByteString{'a', 0xE9}), VarType::Text, Variant("a\xC3\xA9"), 0},
        {"text as ISO-8859-1 bytes", Variant("a\xC3\xA9"), VarType::Bytes, Variant(ByteString{'a', 0xE9}), 0},
        {"text beyond ISO-8859-1 as bytes", Variant("\xE2\x82\xAC"), VarType::Bytes, Variant(ByteString{'?'}), 0},
        {"bytes are no number", Variant(ByteString{'1'}), VarType::Long, {}, kTypeMismatch},
        {"bytes are no flag", Variant(ByteString{'1'}), VarType::Flag, {}, kTypeMismatch},
        {"number is no bytes", Variant(1), VarType::Bytes, {}, kTypeMismatch},
        {"flag is no bytes", Variant(true), VarType::Bytes, {}, kTypeMismatch},
        {"object is no text", Variant(tag), VarType::Text, {}, kTypeMismatch},
        {"object is no number", Variant(tag), VarType::Double, {}, kTypeMismatch},
        {"text is no object", Variant("Kestrel.ID3Tag"), VarType::Object, {}, kTypeMismatch},
        {"nothing stays nothing", Variant::Nothing(), VarType::Object, Variant::Nothing(), 0},
        {"any keeps the value", Variant("7"), VarType::Any, Variant("7"), 0},
        // The edges of the integer types.
        {"0 fits a byte", Variant(0), VarType::Byte, Variant(std::uint8_t{0}), 0},
        {"255 fits a byte", Variant(255), VarType::Byte, Variant(std::uint8_t{255}), 0},
        {"255.5 rounds past a byte", Variant(255.5), VarType::Byte, {}, kOverflow},
        {"254.5 rounds to even", Variant("254.5"), VarType::Byte, Variant(std::uint8_t{254}), 0},
        {"-0.5 rounds to zero", Variant(-0.5), VarType::Byte, Variant(std::uint8_t{0}), 0},
        {"-0.6 rounds below a byte", Variant(-0.6), VarType::Byte, {}, kOverflow},
        {"long beyond a byte", Variant(256), VarType::Byte, {}, kOverflow},
        {"largest long as text", Variant("2147483647"), VarType::Long, Variant(2147483647), 0},
        {"text just beyond a long", Variant("2147483648"), VarType::Long, {}, kOverflow},
        {"smallest long", Variant(-2147483648.0), VarType::Long, Variant(-2147483647 - 1), 0},
        {"smallest long less a half", Variant(-2147483648.5), VarType::Long, Variant(-2147483647 - 1), 0},
        {"largest long plus a half", Variant(2147483647.5), VarType::Long, {}, kOverflow},
        {"text just below a long", Variant("-2147483649"), VarType::Long, {}, kOverflow},
        {"smallest long as text", Variant(-2147483647 - 1), VarType::Text, Variant("-2147483648"), 0},
        {"numeric text too large for a flag", Variant("1e400"), VarType::Flag, {}, kOverflow},
        {"tiny text of many zeros is zero", Variant("0." + std::string(400, '0') + "1"), VarType::Double, Variant(0.0),
         0},
        {"negative tiny text is zero", Variant("-1e-400"), VarType::Long, Variant(0), 0},
        {"point without digits is no number", Variant("."), VarType::Double, {}, kTypeMismatch},
        {"exponent without digits is no number", Variant("1e"), VarType::Double, {}, kTypeMismatch},
    };
    // At the edges of a Long the rounding decides the outcome: -2147483648.5 rounds to the even
    // -2147483648 and fits, whereas 2147483647.5 rounds to 2147483648 and overflows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The expectations sit inside the lambda because the converted value exists only when
        // ConvertTo returns. If a row expects an error and none is thrown, nothing is checked
        // here, and the comparison of numbers after the call reports the difference.
        const Failure failure = FailureOf([&] {
            const Variant converted = c.from.ConvertTo(c.to);
            if (!c.error) {
                // The type is compared on its own so that a result with the right number in the
                // wrong type, such as a Long where a Byte was asked for, is reported as a type
                // difference.
                EXPECT_EQ(converted.type(), c.expected.type()) << converted.Describe();
                EXPECT_EQ(converted, c.expected) << converted.Describe();
            }
        });
        EXPECT_EQ(failure.number, c.error) << failure.description;
    }
}

// A failed conversion has to tell a script author what was converted and into what. The message is
// therefore checked for the source type with its quoted value and for the name of the target type.
TEST(AutomationVariant, TypeMismatchNamesBothSides)
{
    const Failure failure = FailureOf([] { (void)Variant("abc").ToLong(); });
    EXPECT_EQ(failure.number, kTypeMismatch);
    EXPECT_NE(failure.description.find("Text \"abc\""), std::string::npos) << failure.description;
    EXPECT_NE(failure.description.find("Long"), std::string::npos) << failure.description;

    // A long text is shortened, never inside a UTF-8 sequence.
    std::string accents = "a";
    // The leading "a" puts the two-byte accents at odd offsets, 1, 3, 5 and so on. A cut after 40
    // bytes would split the accent at offsets 39 and 40, so the expected text stops after 39
    // bytes, which are the "a" and 19 whole accents. The full text has 61 bytes.
    for (int i = 0; i < 30; ++i)
        accents += "\xC3\xA9";
    const Failure cut = FailureOf([&] { (void)Variant(accents).ToLong(); });
    EXPECT_NE(cut.description.find("Text \"" + accents.substr(0, 39) + "...\" to Long"), std::string::npos)
        << cut.description;
}

// Value is the library's own, narrower value type, so the crossing does not keep each type. A Flag
// arrives as the number -1 and a Byte as a plain number, while text, bytes and the empty value
// keep their form. An object has no counterpart there and gives a type mismatch.
TEST(AutomationVariant, CrossesToAndFromValue)
{
    EXPECT_EQ(Variant(true).ToValue(), Value(-1));
    EXPECT_EQ(Variant(std::uint8_t{9}).ToValue(), Value(9));
    EXPECT_EQ(Variant("x").ToValue(), Value("x"));
    EXPECT_EQ(Variant(ByteString{1, 2}).ToValue(), Value(ByteString{1, 2}));
    EXPECT_EQ(Variant().ToValue(), Value());
    EXPECT_EQ(FailureOf([] { (void)Variant(CreateObject("Kestrel.ID3Tag")).ToValue(); }).number, kTypeMismatch);

    EXPECT_EQ(Variant::FromValue(Value()), Variant());
    EXPECT_EQ(Variant::FromValue(Value("t")), Variant("t"));
    // A fractional number has to come back as a Double with its fraction intact, not rounded to a
    // Long.
    EXPECT_EQ(Variant::FromValue(Value(2.5)), Variant(2.5));
    EXPECT_EQ(Variant::FromValue(Value(ByteString{7})), Variant(ByteString{7}));
}

// Variants that hold objects are equal when the objects behind their references are the same. Code
// that compares two ObjectRef pointers directly gets a different answer, because reading one
// property twice yields two references.
TEST(AutomationVariant, ObjectsCompareByTheObjectTheyReferTo)
{
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    const Variant first = tag->Get("CommentsV2");
    const Variant second = tag->Get("CommentsV2");
    EXPECT_NE(first.ToObject(), second.ToObject()); // two references ...
    EXPECT_EQ(first, second);                       // ... to one collection
    // The two collections are both empty, so equality that went by content would wrongly find them
    // equal. They belong to different tag objects and must differ.
    EXPECT_NE(first, Variant(CreateObject("Kestrel.ID3Tag")->Get("CommentsV2")));
    EXPECT_EQ(Variant::Nothing(), Variant(nullptr));
    EXPECT_TRUE(Variant::Nothing().IsNothing());
    EXPECT_FALSE(Variant().IsNothing());
    // Empty is a variant without a value, Nothing is an object reference that refers to no object.
    // The conversion table depends on the difference: Nothing converts to Object, Empty does not.
    EXPECT_NE(Variant(), Variant::Nothing());
}

// ---- Class factory ----

TEST(AutomationFactory, CreatesID3TagByItsProgID)
{
    // ProgIDs are matched without regard to case, so all three spellings have to reach the same
    // class.
    for (const char* progId : {"Kestrel.ID3Tag", "kestrel.id3tag", "KESTREL.ID3TAG"}) {
        SCOPED_TRACE(progId);
        const ObjectRef tag = CreateObject(progId);
        // The reference is dereferenced next, so a null result has to end the test here.
        ASSERT_TRUE(tag);
        EXPECT_EQ(tag->Class().name, "ID3Tag");
        // As gives access to the C++ object behind the reference. A non-null result shows that the
        // object really is an ID3Tag and not merely described as one.
        EXPECT_TRUE(tag->As<ID3Tag>());
    }
    // Each creation is a new object.
    EXPECT_FALSE(CreateObject("Kestrel.ID3Tag")->Is(*CreateObject("Kestrel.ID3Tag")));
}

// There are two reasons for a refusal under one error number. A class that is described but
// obtained only through other objects says that its objects are handed out, and a name that
// matches no class says "no such class". The match needs the "Kestrel." prefix and does not trim
// blanks, so both "ID3Tag" and a ProgID with a trailing blank are refused.
TEST(AutomationFactory, RefusesEveryOtherName)
{
    struct Case {
        const char* progId;
        // A fragment of the expected message that tells the two reasons for refusal apart.
        const char* says;
    } cases[] = {
        {"Kestrel.PicturesV2", "PicturesV2 objects are handed out"},
        {"Kestrel.PictureV2", "PictureV2 objects are handed out"},
        {"Kestrel.CommentsV2", "CommentsV2 objects are handed out"},
        {"kestrel.commentv2", "CommentV2 objects are handed out"},
        {"Kestrel.Picture", "Picture objects are handed out"},
        {"Kestrel.Enumerator", "Enumerator objects are handed out"},
        {"Kestrel.Tag", "no such class"},
        {"ID3Tag", "no such class"},
        {"Kestrel.ID3Tag ", "no such class"},
        {"", "no such class"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progId);
        const Failure failure = FailureOf([&] { (void)CreateObject(c.progId); });
        EXPECT_EQ(failure.number, automation::kCannotCreateObject);
        EXPECT_NE(failure.description.find(c.says), std::string::npos) << failure.description;
        // The message has to mention the one ProgID that can be created, whichever reason applies,
        // so that the caller learns what to use instead.
        EXPECT_NE(failure.description.find("Kestrel.ID3Tag"), std::string::npos) << failure.description;
    }
}

// Checks the identifiers in two ways: for form and uniqueness over the whole library, and for
// their literal values in the classes listed below. The first check covers a newly added class
// without any change here.
TEST(AutomationFactory, EveryClassAndInterfaceHasItsOwnFixedIdentifier)
{
    // Registry form with braces and upper-case hexadecimal digits. An identifier in lower case
    // would fail, although it denotes the same GUID.
    const std::regex uuid("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    const auto& library = automation::TypeLibrary();
    // Starts with the library's own identifier, so the class and interface identifiers must differ
    // from that as well as from one another.
    std::set<std::string> seen{library.libid};
    EXPECT_TRUE(std::regex_match(library.libid, uuid)) << library.libid;
    for (const ClassInfo& cls : library.classes) {
        SCOPED_TRACE(cls.name);
        EXPECT_TRUE(std::regex_match(cls.clsid, uuid)) << cls.clsid;
        EXPECT_TRUE(std::regex_match(cls.iface.iid, uuid)) << cls.iface.iid;
        // insert reports false in second when the identifier is already in the set, so a duplicate
        // fails at the class that repeats it.
        EXPECT_TRUE(seen.insert(cls.clsid).second);
        EXPECT_TRUE(seen.insert(cls.iface.iid).second);
        EXPECT_EQ(cls.iface.name, "_" + cls.name);
        // ID3Tag is the only creatable class, and only a creatable class has a ProgID. Making a
        // second class creatable means changing both of these expectations, as well as the count
        // of noncreatable classes in the type library text test.
        EXPECT_EQ(cls.creatable, cls.name == "ID3Tag");
        EXPECT_EQ(cls.progId, cls.creatable ? "Kestrel.ID3Tag" : "");
    }
    // Clients store these: they never change.
    EXPECT_EQ(ClassNamed("ID3Tag").clsid, "{5022671F-AB1F-4DB2-8EF2-8C71B8001044}");
    EXPECT_EQ(ClassNamed("ID3Tag").iface.iid, "{58BEEC56-191F-4B74-AD1F-BBE24287D255}");
    // Literal copies, so an identifier changed by accident in the library no longer matches. A
    // described class without a row here, such as ChaptersV2, is checked above for form and
    // uniqueness only.
    const struct {
        const char* name;
        const char* clsid;
        const char* iid;
    } fixed[] = {
        {"CommentsV2", "{222AA84B-D514-43E2-A28A-666E3F1D3260}", "{FCD62978-0111-4A32-8874-10D246AE377A}"},
        {"CommentV2", "{08898E39-1D11-41C2-ACFD-D327F5DF8EA1}", "{371AB7AE-1D2E-45C2-83D8-8955292E9E1C}"},
        {"PicturesV2", "{0AD70FB2-14D0-46BC-B625-E8AA1D3DAC9B}", "{80B07BB4-AEBF-4A4B-9034-52A1E1544D8C}"},
        {"PictureV2", "{DACBA521-13C8-4FB2-97BA-96B221AD4749}", "{21D26D04-931B-47D9-9525-84ABC17AFB68}"},
        {"FramesV2", "{42EABDB4-8641-434D-BF16-E201A1CF94FF}", "{A66D212A-0D1D-4951-87B8-7DDBADDFD605}"},
        {"FrameV2", "{62F552A0-2235-4E59-A018-945AA97EF469}", "{F5E98A8D-9154-4CA9-B0A3-54B25A6781D9}"},
    };
    for (const auto& f : fixed) {
        EXPECT_EQ(ClassNamed(f.name).clsid, f.clsid) << f.name;
        EXPECT_EQ(ClassNamed(f.name).iface.iid, f.iid) << f.name;
    }
    EXPECT_EQ(library.libid, "{6FEBF1CF-636D-4474-A742-F951E72AF6E5}");
}

// ---- Invoking members ----

TEST(AutomationInvoke, NamesAreCaseInsensitive)
{
    // Let, Get and Call are shorthands for Invoke with a fixed call kind. The test mixes them with
    // Invoke under different spellings, so a value written through one path has to be visible
    // through the other.
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    tag->Let("titlev1", "First");
    EXPECT_EQ(tag->Get("TITLEV1"), Variant("First"));
    tag->Invoke("TiTlEv1", kLet, {"Second"});
    EXPECT_EQ(tag->Invoke("titleV1", kGet), Variant("Second"));
    EXPECT_EQ(tag->Call("getgenrefrombyte", {std::uint8_t{17}}), Variant("Rock"));
}

TEST(AutomationInvoke, DispatchIdsReachTheMembersOfThatName)
{
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    // A name alone is ambiguous for a property, because its get and its let are separate members
    // with separate ids. IdOfName therefore needs the kind as well: TitleV1 is 15 for reading and
    // 16 for writing.
    EXPECT_EQ(tag->IdOfName("TitleV1", kGet), 15);
    EXPECT_EQ(tag->IdOfName("titlev1", kLet), 16);
    EXPECT_EQ(tag->IdOfName("CommentsV2", kSet), 53);
    // Writes through the id of the let, then reads both through the id of the get and by name. The
    // three paths have to reach the same stored title.
    tag->Invoke(16, kLet, {"By id"});
    EXPECT_EQ(tag->Invoke(15, kGet), Variant("By id"));
    EXPECT_EQ(tag->Get("TitleV1"), Variant("By id"));
    EXPECT_EQ(tag->Invoke(13, kMethod, {std::uint8_t{0}}), Variant("Blues"));
    // A script that reads passes both kinds and reaches whichever the member is.
    EXPECT_EQ(tag->Invoke(15, kMethod | kGet), Variant("By id"));
    // The same combined kind as in the line above, now on a method: the member's own kind decides
    // which of the two applies.
    EXPECT_EQ(tag->Invoke("GetGenreFromByte", kMethod | kGet, {std::uint8_t{1}}), Variant("Classic Rock"));
}

// Arguments are converted to the declared parameter type before the member runs, by the same rules
// as Variant::ConvertTo. So 17.4 is rounded to the genre byte 17, and true becomes the text "True"
// when it is assigned to a year.
TEST(AutomationInvoke, ConvertsArgumentsToTheirParameterTypes)
{
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    tag->Let("TrackV1", "7"); // numeric text where a byte is wanted
    EXPECT_EQ(tag->Get("TrackV1"), Variant(std::uint8_t{7}));
    tag->Let("GenreV1", 17.4);
    EXPECT_EQ(tag->Get("GenreV1"), Variant(std::uint8_t{17}));
    tag->Let("TitleV1", 42); // a number where a text is wanted
    EXPECT_EQ(tag->Get("TitleV1"), Variant("42"));
    tag->Let("YearV1", true);
    EXPECT_EQ(tag->Get("YearV1"), Variant("True"));
    EXPECT_EQ(tag->Call("GetGenreFromByte", {"17"}), Variant("Rock"));
    // Read through the C++ class, to show that the converted byte reached the object itself and is
    // not held in the reference.
    EXPECT_EQ(tag->As<ID3Tag>()->TrackV1(), 7);
}

TEST(AutomationInvoke, ResultsHaveTheDescribedTypes)
{
    // Every property get without parameters on a fresh object of each class
    // that the tag object hands out.
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    // The collections start out empty. A picture, a comment and a chapter are added so that those
    // classes have an object to inspect, and the image has to be a real one because Picture
    // decodes it.
    TempDir dir;
    const std::string image = dir.file("cover.png");
    test::MakeImage(image, 4, 2);
    const ObjectRef pictures = tag->Get("PicturesV2").ToObject();
    const ObjectRef comments = tag->Get("CommentsV2").ToObject();
    const ObjectRef picture = pictures->Call("Add", {image}).ToObject();
    comments->Call("Add", {"c"});
    const ObjectRef comment = comments->Call("Item", {1}).ToObject();
    const ObjectRef decoded = picture->Get("Picture").ToObject();
    // The decoded image is one of the objects walked below, so the test cannot go on without it.
    ASSERT_TRUE(decoded);
    const ObjectRef chapters = tag->Get("ChaptersV2").ToObject();
    const ObjectRef chapter = chapters->Call("Add", {0, 1000, "Intro"}).ToObject();
    int checked = 0;
    for (const ObjectRef& object : {tag, pictures, comments, picture, comment, decoded, chapters, chapter}) {
        for (const MemberInfo& member : object->Class().iface.members) {
            // Only members that can be read without arguments are invoked, so the walk changes
            // nothing and needs no knowledge of what each member takes.
            if (member.kind != kGet || !member.params.empty())
                continue;
            SCOPED_TRACE(object->Class().name + "." + member.name);
            // Invoked by id, because a name may stand for both a get and a let.
            const Variant result = object->Invoke(member.dispId, kGet);
            EXPECT_EQ(result.type(), member.result) << result.Describe();
            // An object property may be Nothing, which has the type Object but no class to
            // compare.
            if (member.result == VarType::Object && !result.IsNothing()) {
                EXPECT_EQ(result.ToObject()->Class().name, member.resultClass);
            }
            ++checked;
        }
    }
    // The first two terms are the 41 gets of ID3Tag. The rest follow the order of the loop: 2 for
    // pictures, 2 for comments, 6 for the picture, 3 for the comment, 4 for the decoded image, 3
    // for chapters and 10 for the chapter, 71 together. The sum keeps the loop from passing
    // without checking anything, and it must be raised when one of these classes gains a get
    // without parameters.
    EXPECT_EQ(checked, 39 + 2 + 2 + 2 + 6 + 3 + 4 + 3 + 10);
    EXPECT_EQ(decoded->Get("Width"), Variant(4));
    EXPECT_EQ(decoded->Get("Height"), Variant(2));
}

// An omitted optional argument has to behave like its default passed explicitly. The second
// parameter of GetID3v1Tag is left out, given as false and given as true in turn.
TEST(AutomationInvoke, OptionalParametersMayBeOmitted)
{
    TempDir dir;
    const std::string file = Mp3WithTrailer(dir);
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    EXPECT_EQ(tag->Call("GetID3v1Tag", {file}), Variant(2));
    EXPECT_EQ(tag->Get("TitleV1"), Variant("Old title"));
    EXPECT_EQ(tag->Call("GetID3v1Tag", {file, false}), Variant(2));
    ID3Tag direct;
    // The expected result comes from a second, directly used ID3Tag, so the test fixes only that
    // both paths agree and not which number the file yields when MP3 information is requested.
    EXPECT_EQ(tag->Call("GetID3v1Tag", {file, true}), Variant(direct.GetID3v1Tag(file, true)));

    const ObjectRef comments = tag->Get("CommentsV2").ToObject();
    // Add of a comments collection returns the text of the comment, not the new object, so the
    // object has to be fetched through Item. Add of a pictures collection returns the object
    // itself.
    EXPECT_EQ(comments->Call("Add", {"Only text"}), Variant("Only text"));
    const ObjectRef comment = comments->Call("Item", {1}).ToObject();
    EXPECT_EQ(comment->Get("Description"), Variant(""));
    EXPECT_EQ(comment->Get("Comment"), Variant("Only text"));
}

// Each row makes one call that must be refused, and names both the error number and a part of the
// message. Three things are told apart: a member that does not exist, a member called in a way it
// does not support or with too many arguments, and an argument that is missing or cannot be
// converted.
TEST(AutomationInvoke, RefusesWhatTheMemberDoesNotTake)
{
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    const ObjectRef comments = tag->Get("CommentsV2").ToObject();
    struct Case {
        const char* name;
        // Stored as a function so that nothing is called while the table is built; the loop runs
        // it inside FailureOf. The lambdas capture by reference, so tag and comments have to
        // outlive the table.
        std::function<void()> call;
        std::int32_t number;
        // The messages name the class, the member and, where one is at fault, the parameter. The
        // fragments fix that wording, so a renamed parameter such as NewTrackV1 also shows up
        // here.
        const char* says;
    } cases[] = {
        {"unknown name", [&] { tag->Get("Title"); }, automation::kMemberNotFound, "ID3Tag has no member named Title"},
        {"unknown method", [&] { tag->Call("Save", {"x.mp3"}); }, automation::kMemberNotFound, "Save"},
        {"unknown dispatch id", [&] { tag->Invoke(999, kGet); }, automation::kMemberNotFound, "dispatch id 999"},
        {"no default member", [&] { tag->Invoke("", kGet); }, automation::kMemberNotFound, "default member"},
        {"no enumerator", [&] { tag->NewEnum(); }, automation::kMemberNotFound, "enumerator"},
        {"let of a read-only property", [&] { tag->Let("TagPresentV1", true); }, automation::kWrongArgumentsOrKind,
         "ID3Tag.TagPresentV1 is a property get, not a property let"},
        {"let by the get's id", [&] { tag->Invoke(15, kLet, {"x"}); }, automation::kWrongArgumentsOrKind,
         "property get, not a property let"},
        {"set of a text property", [&] { tag->Set("TitleV1", Variant::Nothing()); }, automation::kWrongArgumentsOrKind,
         "property get or property let, not a property set"},
        {"let of an object property", [&] { tag->Let("PicturesV2", "x"); }, automation::kWrongArgumentsOrKind,
         "PicturesV2 is a property get or property set, not a property let"},
        {"property called as method", [&] { tag->Call("TitleV1"); }, automation::kWrongArgumentsOrKind, "not a method"},
        {"method read as property", [&] { tag->Get("GetMP3Info", {"x"}); }, automation::kWrongArgumentsOrKind,
         "is a method, not a property get"},
        {"missing required", [&] { tag->Call("GetID3v1Tag"); }, automation::kArgumentNotOptional,
         "Argument not optional: FileName of ID3Tag.GetID3v1Tag (method)"},
        {"missing second required", [&] { tag->Call("SetFrameV2", {"TIT2"}); }, automation::kArgumentNotOptional,
         "Value of ID3Tag.SetFrameV2"},
        {"missing item index", [&] { comments->Call("Item"); }, automation::kArgumentNotOptional, "vntIndexKey"},
        {"too many arguments",
         [&] {
             tag->Call("GetMP3Info", {"a", "b"});
         },
         automation::kWrongArgumentsOrKind, "takes 1, not 2"},
        {"argument of a get", [&] { tag->Get("TitleV1", {1}); }, automation::kWrongArgumentsOrKind, "takes 0"},
        {"argument that is no number", [&] { tag->Let("TrackV1", "seven"); }, kTypeMismatch,
         "(argument NewTrackV1 of ID3Tag.TrackV1 (property let))"},
        {"argument too large", [&] { tag->Let("GenreV1", 256); }, kOverflow, "argument NewGenreV1"},
        {"object where a text is wanted", [&] { tag->Call("GetMP3Info", {comments}); }, kTypeMismatch,
         "argument FileName"},
        {"object of another class", [&] { tag->Set("PicturesV2", comments); }, kTypeMismatch,
         "a PicturesV2 object was expected, not a CommentsV2 object"},
        {"object as an index", [&] { comments->Call("Item", {comments}); }, kTypeMismatch,
         "cannot convert CommentsV2 object to a text, number or byte data"},
        {"text where an object is wanted", [&] { tag->Set("CommentsV2", "comments"); }, kTypeMismatch,
         "argument newCommentsV2"},
    };
    // A dispatch id stands for one accessor and not for the property. Id 15 is the get of TitleV1,
    // so invoking it as a let is refused, although the property can be written through id 16.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Failure failure = FailureOf(c.call);
        EXPECT_EQ(failure.number, c.number) << failure.description;
        EXPECT_NE(failure.description.find(c.says), std::string::npos) << failure.description;
    }
    // Nothing of the above changed the object.
    EXPECT_EQ(tag->Get("TrackV1"), Variant(std::uint8_t{0}));
    // 256 was offered to this property in the table. It must be refused as a whole and not stored
    // in part, so the genre is still 0.
    EXPECT_EQ(tag->Get("GenreV1"), Variant(std::uint8_t{0}));
    EXPECT_EQ(tag->Get("TitleV1"), Variant(""));
}

// Runs the same failing operation twice, once through the automation layer and once on the C++
// class, and requires the same number and description. The layer may therefore not reword errors
// that come from the library, unlike the errors it raises itself about members and arguments.
TEST(AutomationInvoke, UnderlyingFailuresKeepTheirNumberAndDescription)
{
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    const ObjectRef comments = tag->Get("CommentsV2").ToObject();
    const ObjectRef pictures = tag->Get("PicturesV2").ToObject();
    // The same collection that comments refers to, reached in C++, so both calls fail on an object
    // in the same state.
    const std::shared_ptr<CommentsV2> direct = tag->As<ID3Tag>()->CommentsV2();
    TempDir dir;
    // Only the path is formed. The file is never created, which is what makes the update fail.
    const std::string missing = dir.file("missing.mp3");
    struct Case {
        const char* name;
        std::function<void()> lateBound;
        // The direct C++ equivalent of lateBound. It is null for the row on Skip, which is checked
        // against a fixed number instead.
        std::function<void()> early;
    } cases[] = {
        {"item out of range", [&] { comments->Call("Item", {1}); }, [&] { direct->Item(Value(1)); }},
        {"item by text", [&] { comments->Call("Item", {"first"}); }, [&] { direct->Item(Value("first")); }},
        {"remove out of range", [&] { pictures->Call("Remove", {0}); },
         [&] { tag->As<ID3Tag>()->PicturesV2()->Remove(Value(0)); }},
        {"default member out of range", [&] { comments->Invoke("", kMethod | kGet, {3}); },
         [&] { direct->Item(Value(3)); }},
        {"negative skip", [&] { comments->NewEnum()->Skip(-1); }, nullptr},
        {"update of a missing file", [&] { tag->Call("UpdateID3v2Tag", {missing}); },
         [&] { ID3Tag().UpdateID3v2Tag(missing); }},
        {"frame number beyond a long", [&] { tag->Call("GetFrameV2", {"99999999999"}); },
         [&] { ID3Tag().GetFrameV2("99999999999"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Failure late = FailureOf(c.lateBound);
        // Without this check, two calls that both succeed would yield equal Failures and the row
        // would pass.
        EXPECT_NE(late.number, 0);
        if (c.early) {
            const Failure early = FailureOf(c.early);
            EXPECT_EQ(late.number, early.number);
            EXPECT_EQ(late.description, early.description);
        } else {
            EXPECT_EQ(late.number, kInvalidArgument);
        }
    }
    // The comparison above shows only that both paths agree. These lines fix the numbers
    // themselves: an index outside the collection and an index of an unusable type are different
    // errors.
    EXPECT_EQ(FailureOf([&] { comments->Call("Item", {1}); }).number, kIndexOutOfRange);
    EXPECT_EQ(FailureOf([&] { comments->Call("Item", {"first"}); }).number, kInvalidArgument);
    const Failure update = FailureOf([&] { tag->Call("UpdateID3v2Tag", {missing}); });
    EXPECT_EQ(update.number, kFileNotFound) << update.description;
    EXPECT_NE(update.description.find(missing), std::string::npos) << update.description;
    // The frame name is text, but one made of digits is read as a number. 99999999999 exceeds the
    // largest Long, 2147483647, so the result is an overflow and not an unknown frame.
    EXPECT_EQ(FailureOf([&] { tag->Call("GetFrameV2", {"99999999999"}); }).number, kOverflow);
}

// Failures that are not the library's own still reach the client as an
// error with a number and a description.
TEST(AutomationInvoke, OtherFailuresBecomeNumberedErrors)
{
    // An enumerator source that fails on demand, which makes it possible to throw a chosen
    // exception from inside a member invoked through the automation layer.
    struct FailingSource final : Enumerator::Source {
        // Throws the exception under test. It has to be set before the enumerator reads an item,
        // because calling an empty std::function throws std::bad_function_call instead.
        std::function<void()> fail;
        // One item is enough to make Next go on to Item. With a count of 0 the walk would be at
        // its end and fail would not be called.
        std::int32_t Count() const override { return 1; }
        Variant Item(std::int32_t) const override
        {
            fail();
            // Satisfies the return type; not reached as long as fail throws, as it does in each
            // row.
            return {};
        }
    };
    struct Case {
        const char* name;
        std::function<void()> fail;
        std::int32_t number;
        const char* description;
    } cases[] = {
        {"library error", [] { throw Error(kDeviceIOError, "song.mp3: read error"); }, kDeviceIOError,
         "song.mp3: read error"},
        {"out of memory", [] { throw std::bad_alloc(); }, automation::kOutOfMemory, "Out of memory"},
        {"standard library failure", [] { throw std::out_of_range("vector index 3"); }, automation::kAutomationError,
         "Automation error: vector index 3"},
    };
    // An Error passes through unchanged, std::bad_alloc gets its own number and a fixed text, and
    // another standard exception is reported under the general automation error with its what()
    // appended: "vector index 3" becomes "Automation error: vector index 3".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto source = std::make_shared<FailingSource>();
        source->fail = c.fail;
        // Wrap puts the C++ enumerator behind an ObjectRef, the form in which a client would hold
        // it. Calling Next on the enumerator directly would bypass the translation that is tested
        // here.
        const ObjectRef walk = automation::binding::Wrap(std::make_shared<Enumerator>(source));
        const Failure failure = FailureOf([&] { walk->Call("Next"); });
        EXPECT_EQ(failure.number, c.number);
        // Compared whole, unlike in the tests above, because the prefix and the absence of any
        // addition are part of what is checked.
        EXPECT_EQ(failure.description, c.description);
    }
}

// ---- Collections ----

TEST(AutomationCollections, ItemIsTheDefaultMember)
{
    // Item can be reached in four ways: by its name, by the empty name that stands for the default
    // member, by kDispIdValue, and by its own id 2 from the slot table. Each has to return the
    // same comment object, which the comparison of variants decides by identity.
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    const ObjectRef comments = tag->Get("CommentsV2").ToObject();
    comments->Call("Add", {"one"});
    comments->Call("Add", {"two"});
    const Variant byName = comments->Call("Item", {2});
    EXPECT_EQ(comments->Invoke("", kMethod | kGet, {2}), byName);
    EXPECT_EQ(comments->Invoke(automation::kDispIdValue, kMethod, {2}), byName);
    // The index parameter is declared as Any, so the byte is passed on without conversion and the
    // collection has to accept it as an index just as it does a Long.
    EXPECT_EQ(comments->Invoke(2, kMethod, {std::uint8_t{2}}), byName);
    EXPECT_EQ(byName.ToObject()->Get("Comment"), Variant("two"));

    TempDir dir;
    const std::string image = dir.file("front.jpg");
    test::MakeImage(image);
    const ObjectRef pictures = tag->Get("PicturesV2").ToObject();
    pictures->Call("Add", {image, "Front"});
    EXPECT_EQ(pictures->Invoke(automation::kDispIdValue, kMethod, {1}).ToObject()->Get("Description"),
              Variant("Front"));
}

// Collects the comment texts from the enumerator's current position to its end. The enumerator
// stays at the end afterwards, so a second call gives an empty list unless Reset comes first or
// the collection has grown.
std::vector<std::string> Comments(Enumerator& enumerator)
{
    std::vector<std::string> texts;
    Variant item;
    while (enumerator.Next(item))
        texts.push_back(item.ToObject()->Get("Comment").ToText());
    return texts;
}

// Follows one collection through a series of walks. The steps build on each other: the contents go
// from a, b, c to b, c, d and finally b, c, d, e, and each expectation depends on where the
// earlier calls left the enumerator.
TEST(AutomationCollections, NewEnumWalksTheItemsInOrder)
{
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    const ObjectRef comments = tag->Get("CommentsV2").ToObject();
    for (const char* text : {"a", "b", "c"})
        comments->Call("Add", {text});
    using Texts = std::vector<std::string>;

    const std::shared_ptr<Enumerator> walk = comments->NewEnum();
    EXPECT_EQ(Comments(*walk), (Texts{"a", "b", "c"}));
    // The walk stands at its end after the line above, so without Reset the skip would find
    // nothing to pass over.
    walk->Reset();
    EXPECT_TRUE(walk->Skip(1));
    // The clone takes over the position after "a" and moves independently from then on. Both can
    // therefore read "b" and "c", although the first is already exhausted when the second starts.
    const std::shared_ptr<Enumerator> clone = walk->Clone();
    EXPECT_EQ(Comments(*walk), (Texts{"b", "c"}));
    EXPECT_EQ(Comments(*clone), (Texts{"b", "c"}));
    walk->Reset();
    // Only three items are left to skip, so the result is false and the walk stops at the end.
    EXPECT_FALSE(walk->Skip(4));
    EXPECT_EQ(Comments(*walk), Texts{});

    // The enumerator reads the collection as it is now.
    walk->Reset();
    // Changes the collection after the enumerator was made and reset. Removing "a" and adding "d"
    // has to show in the next walk, so the enumerator may not work on a copy of the items taken at
    // its creation.
    comments->Call("Remove", {1});
    comments->Call("Add", {"d"});
    EXPECT_EQ(Comments(*walk), (Texts{"b", "c", "d"}));

    // Late-bound, by name and by the enumerator's dispatch id.
    const ObjectRef late = comments->Get("NewEnum").ToObject();
    EXPECT_EQ(late->Class().name, "Enumerator");
    EXPECT_EQ(late->Call("Next").ToObject()->Get("Comment"), Variant("b"));
    // Passes over "c", so the next item is "d".
    EXPECT_EQ(late->Call("Skip", {1}), Variant(true));
    EXPECT_EQ(late->Call("Next").ToObject()->Get("Comment"), Variant("d"));
    // Late-bound, Next returns the item itself and has no separate flag for the end. The end is
    // shown by an Empty variant, which a client can tell from an item because items are objects.
    EXPECT_TRUE(late->Call("Next").IsEmpty());
    late->Call("Reset");
    const ObjectRef lateClone = late->Call("Clone").ToObject();
    EXPECT_EQ(lateClone->Call("Next").ToObject()->Get("Comment"), Variant("b"));
    const ObjectRef byId = comments->Invoke(automation::kDispIdNewEnum, kGet).ToObject();
    EXPECT_EQ(byId->Call("Next").ToObject()->Get("Comment"), Variant("b"));

    // The items are the collection's own objects.
    Variant first;
    // The item is dereferenced in the next line, so a failed read has to end the test.
    ASSERT_TRUE(comments->NewEnum()->Next(first));
    EXPECT_TRUE(first.ToObject()->Is(*comments->Call("Item", {1}).ToObject()));

    // Skipping past the end stops at the end, so items added later are seen.
    const std::shared_ptr<Enumerator> past = comments->NewEnum();
    // Three items are present, so the position stops at 3 and does not move on to 10. The comment
    // added next becomes the fourth item and is still found. Had the position run past the end,
    // "e" would have been missed.
    EXPECT_FALSE(past->Skip(10));
    comments->Call("Add", {"e"});
    EXPECT_EQ(Comments(*past), Texts{"e"});
}

// The same enumeration for the other kind of collection. Each picture's description is its file
// name, which makes the order of the walk visible.
TEST(AutomationCollections, PicturesEnumerateToo)
{
    TempDir dir;
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    const ObjectRef pictures = tag->Get("PicturesV2").ToObject();
    for (const char* name : {"a.png", "b.png"}) {
        test::MakeImage(dir.file(name));
        pictures->Call("Add", {dir.file(name), name});
    }
    std::vector<std::string> seen;
    const auto walk = pictures->NewEnum();
    // The loop has no step expression, because Next both fetches the item and advances.
    for (Variant item; walk->Next(item);)
        seen.push_back(item.ToObject()->Get("Description").ToText());
    EXPECT_EQ(seen, (std::vector<std::string>{"a.png", "b.png"}));
}

// Wrapping an object must not copy it. The test changes values through automation references and
// reads them through the C++ object, and it compares identities on both sides. Is compares the
// objects behind two references, whereas comparing the results of As compares the C++ pointers.
TEST(AutomationCollections, HandedOutObjectsAreTheTagObjectsOwn)
{
    TempDir dir;
    const std::string image = dir.file("cover.png");
    test::MakeImage(image, 6, 4);
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    // Shared ownership of the object behind tag, so the C++ side stays valid independently of the
    // automation reference.
    const std::shared_ptr<ID3Tag> cpp = tag->As<ID3Tag>();
    ASSERT_TRUE(cpp);

    const ObjectRef pictures = tag->Get("PicturesV2").ToObject();
    EXPECT_TRUE(pictures->Is(*tag->Get("PicturesV2").ToObject()));
    // As returns the very pointer that the C++ property returns, so no second collection exists
    // behind the reference.
    EXPECT_EQ(pictures->As<PicturesV2>(), cpp->PicturesV2());

    const ObjectRef picture = pictures->Call("Add", {image, "Front"}).ToObject();
    EXPECT_EQ(tag->Get("PicturesV2").ToObject()->Get("Count"), Variant(1));
    EXPECT_EQ(cpp->PicturesV2()->Count(), 1);
    // Written through the picture that Add returned and read through the collection, which shows
    // that Add hands out the stored item and not a copy of it.
    picture->Let("Description", "Back");
    EXPECT_EQ(cpp->PicturesV2()->Item(Value(1))->Description(), "Back");
    EXPECT_TRUE(picture->Is(*pictures->Call("Item", {1}).ToObject()));
    EXPECT_EQ(picture->As<PictureV2>(), cpp->PicturesV2()->Item(Value(1)));
    EXPECT_EQ(picture->Get("Bytes"), Variant(test::ReadFile(image)));
    // The size is cast because a Variant holds whole numbers as a 32-bit Long, not as a size_t.
    EXPECT_EQ(picture->Get("Size"), Variant(static_cast<std::int32_t>(test::ReadFile(image).size())));
    EXPECT_EQ(picture->Get("MIMEType"), Variant("image/png"));

    // Picture decoded from a file is kept: the same object on every read.
    const ObjectRef decoded = picture->Get("Picture").ToObject();
    // A second read must not decode the image anew into another object, because a client may
    // compare the two results or hold on to one of them.
    EXPECT_TRUE(decoded->Is(*picture->Get("Picture").ToObject()));
    // The decoded image is held as const, so As finds it only when asked for const Picture. The
    // request for a modifiable Picture in the next line gives null instead of casting the const
    // away.
    EXPECT_EQ(decoded->As<const Picture>(), cpp->PicturesV2()->Item(Value(1))->Picture());
    EXPECT_FALSE(decoded->As<Picture>()); // the image is not to be changed
    EXPECT_EQ(decoded->Get("Width"), Variant(6));
    // Pixels holds one byte per channel for each pixel, with no padding between rows. For this
    // image of 6 by 4 pixels, three channels would make 3 * 6 * 4 = 72 bytes.
    EXPECT_EQ(decoded->Get("Channels").ToLong() * 6 * 4,
              static_cast<std::int32_t>(decoded->Get("Pixels").ToBytes().size()));

    // Change of a missing file gives Nothing and changes nothing.
    EXPECT_TRUE(picture->Call("Change", {dir.file("missing.png")}).IsNothing());
    // A Change that fails leaves the picture as it was, so the description set earlier is still
    // there.
    EXPECT_EQ(picture->Get("Description"), Variant("Back"));

    const ObjectRef comments = tag->Get("CommentsV2").ToObject();
    comments->Call("Add", {"Text", "Desc"});
    comments->Call("Item", {1}).ToObject()->Let("Comment", "Changed");
    EXPECT_EQ(cpp->CommentsV2()->Item(Value(1))->Comment(), "Changed");
    // Cleared through the reference and counted in C++. The collection object stays the same and
    // only loses its items.
    comments->Call("Clear");
    EXPECT_EQ(cpp->CommentsV2()->Count(), 0);
    // Asking for a class that the object does not have gives null and not an error, so callers of
    // As have to test the result.
    EXPECT_EQ(pictures->As<CommentsV2>(), nullptr);
}

// Setting a collection property replaces the contents and not the collection. References to the
// tag's own collection that were taken earlier therefore remain valid and show the new items.
TEST(AutomationCollections, PropertySetTakesTheItemsOfAnotherCollection)
{
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    const ObjectRef other = CreateObject("Kestrel.ID3Tag");
    const ObjectRef own = tag->Get("CommentsV2").ToObject();
    // An item that the assignment must drop. The count of 2 checked below would be 3 if the new
    // items were merely appended.
    own->Call("Add", {"old"});
    const ObjectRef theirs = other->Get("CommentsV2").ToObject();
    theirs->Call("Add", {"one", "d1"});
    theirs->Call("Add", {"two", "d2"});

    tag->Set("CommentsV2", theirs);
    // The property still yields the original collection object, and not the one that was assigned.
    EXPECT_TRUE(tag->Get("CommentsV2").ToObject()->Is(*own));
    ASSERT_EQ(own->Get("Count"), Variant(2));
    EXPECT_EQ(own->Call("Item", {2}).ToObject()->Get("Description"), Variant("d2"));
    // The items are copies, so a later change to a comment of one tag does not reach the other
    // tag.
    EXPECT_FALSE(own->Call("Item", {1}).ToObject()->Is(*theirs->Call("Item", {1}).ToObject()));

    // Id 53 is the property set of CommentsV2. Nothing stands for no collection and empties the
    // tag's own one, while the collection assigned before keeps its two items.
    tag->Invoke(53, kSet, {Variant::Nothing()});
    EXPECT_EQ(own->Get("Count"), Variant(0));
    EXPECT_EQ(theirs->Get("Count"), Variant(2));

    // The same for pictures, set by name.
    TempDir dir;
    const std::string image = dir.file("back.png");
    test::MakeImage(image);
    const ObjectRef ownPictures = tag->Get("PicturesV2").ToObject();
    const ObjectRef theirPictures = other->Get("PicturesV2").ToObject();
    theirPictures->Call("Add", {image, "Back"});
    tag->Set("PicturesV2", theirPictures);
    EXPECT_TRUE(tag->Get("PicturesV2").ToObject()->Is(*ownPictures));
    ASSERT_EQ(ownPictures->Get("Count"), Variant(1));
    const ObjectRef copied = ownPictures->Call("Item", {1}).ToObject();
    // As with comments, the picture is copied with its description and bytes and becomes a
    // separate object.
    EXPECT_FALSE(copied->Is(*theirPictures->Call("Item", {1}).ToObject()));
    EXPECT_EQ(copied->Get("Description"), Variant("Back"));
    EXPECT_EQ(copied->Get("Bytes"), Variant(test::ReadFile(image)));
}

// ---- Type description ----

struct Slot {
    // Expected dispatch id. In the tables it equals the row's position counted from 1.
    automation::DispId id;
    const char* name;
    // Exactly one kind per row. A property that can be read and written takes two rows with
    // different ids.
    CallKind kind;
    const char* params; // name:type, "&" for by reference, "?" for optional
    // VarType::Empty stands for a member that returns nothing, such as a property let or Clear.
    VarType result;
    // Class of the returned object. The default fits the rows whose result is not an object, so
    // those leave it out.
    const char* resultClass = "";
};

// Writes a member's parameters in the notation of the tables, so that a whole signature is
// compared as one string. A by-reference optional text reads "&?Description:Text", with "&" before
// "?", and an object parameter adds its class, as in "newPicturesV2:Object(PicturesV2)". The
// tables have to keep exactly this order and the ", " between parameters.
std::string ParamsText(const MemberInfo& member)
{
    std::string out;
    for (const automation::ParamInfo& p : member.params) {
        if (!out.empty())
            out += ", ";
        out += std::string(p.byRef ? "&" : "") + (p.optional ? "?" : "") + p.name + ":" +
               std::string(automation::TypeName(p.type)) + (p.className.empty() ? "" : "(" + p.className + ")");
    }
    return out;
}

// Compares a class description with its table row by row, by position. A member inserted in the
// middle therefore fails in each row after it as well, which is intended: the order determines the
// ids that clients use.
void ExpectSlots(const std::string& className, const std::vector<Slot>& slots)
{
    const ClassInfo& cls = ClassNamed(className);
    const auto& members = cls.iface.members;
    // Stops before the loop when the sizes differ, since members[i] could otherwise be read past
    // its end. ASSERT leaves only this function, so the calling test goes on to its next table.
    ASSERT_EQ(members.size(), slots.size()) << className;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const Slot& s = slots[i];
        const MemberInfo& m = members[i];
        SCOPED_TRACE(className + "." + s.name);
        EXPECT_EQ(m.dispId, s.id);
        EXPECT_EQ(m.name, s.name);
        EXPECT_EQ(m.kind, s.kind);
        EXPECT_EQ(ParamsText(m), s.params);
        EXPECT_EQ(m.result, s.result);
        EXPECT_EQ(m.resultClass, s.resultClass);
        // Being the default member is tied to the name Item, and being the enumerator to NewEnum.
        // Any other member that carries one of these marks fails here.
        EXPECT_EQ(m.isDefault, m.name == "Item");
        EXPECT_EQ(m.isEnumerator, m.name == "NewEnum");
    }
}

// The full interface of the tag object as clients see it. Ids follow from position, so a new
// member belongs at the end: inserting a row in between would renumber those after it and break
// clients that have stored ids. Later additions to a family, such as GetRatingV2, accordingly
// stand apart from the older V2 members.
TEST(AutomationTypeLibrary, ID3TagMembersFollowTheInterfaceTable)
{
    // Signatures shared by several rows are named once, which keeps the table readable and makes
    // rows with the same parameters recognisable.
    const char* file = "&FileName:Text";
    const char* lyricsKey = "&?Description:Text, &?Language:Text";
    const char* lrcAndKey = "&LRC:Text, &?Description:Text, &?Language:Text";
    const char* fileAndInfo = "&FileName:Text, &?IncludeMP3Info:Flag";
    // One-letter names for the result types, used only in the last column of the tables.
    const VarType L = VarType::Long, T = VarType::Text, F = VarType::Flag, B = VarType::Byte, D = VarType::Double;
    ExpectSlots("ID3Tag", {
                              {1, "GetFrameV2", kMethod, "FrameName:Text", VarType::Any},
                              {2, "SetFrameV2", kMethod, "&FrameName:Text, &Value:Any", L},
                              {3, "UpdateID3v2Tag", kMethod, file, L},
                              {4, "UpdateID3v1Tag", kMethod, file, L},
                              {5, "GetID3v1Tag", kMethod, fileAndInfo, L},
                              {6, "RemoveID3v1Tag", kMethod, file, L},
                              {7, "RemoveID3v2Tag", kMethod, file, L},
                              {8, "RemoveID3v1v2Tag", kMethod, file, L},
                              {9, "GetID3v2Tag", kMethod, fileAndInfo, L},
                              {10, "GetID3v1v2Tag", kMethod, fileAndInfo, L},
                              {11, "GetMP3Info", kMethod, file, L},
                              {12, "UpdateID3v1v2Tag", kMethod, file, L},
                              {13, "GetGenreFromByte", kMethod, "&GenreIndex:Byte", T},
                              {14, "TagPresentV1", kGet, "", F},
                              {15, "TitleV1", kGet, "", T},
                              {16, "TitleV1", kLet, "NewTitleV1:Text", VarType::Empty},
                              {17, "ArtistV1", kGet, "", T},
                              {18, "ArtistV1", kLet, "NewArtistV1:Text", VarType::Empty},
                              {19, "AlbumV1", kGet, "", T},
                              {20, "AlbumV1", kLet, "NewAlbumV1:Text", VarType::Empty},
                              {21, "YearV1", kGet, "", T},
                              {22, "YearV1", kLet, "NewYearV1:Text", VarType::Empty},
                              {23, "CommentsV1", kGet, "", T},
                              {24, "CommentsV1", kLet, "NewCommentsV1:Text", VarType::Empty},
                              {25, "TrackV1", kGet, "", B},
                              {26, "TrackV1", kLet, "NewTrackV1:Byte", VarType::Empty},
                              {27, "GenreV1", kGet, "", B},
                              {28, "GenreV1", kLet, "NewGenreV1:Byte", VarType::Empty},
                              {29, "FileSize", kGet, "", L},
                              {30, "Length", kGet, "", D},
                              {31, "Layer", kGet, "", T},
                              {32, "Version", kGet, "", T},
                              {33, "Encoding", kGet, "", T},
                              {34, "Audio", kGet, "", D},
                              {35, "CRCProtection", kGet, "", F},
                              {36, "Copyrighted", kGet, "", F},
                              {37, "Original", kGet, "", F},
                              {38, "Emphasis", kGet, "", T},
                              {39, "ChannelMode", kGet, "", T},
                              {40, "GenreList", kGet, "", T},
                              {41, "TagPresentV2", kGet, "", F},
                              {42, "TempoV2", kGet, "", T},
                              {43, "TempoV2", kLet, "newTempoV2:Text", VarType::Empty},
                              {44, "MoodV2", kGet, "", T},
                              {45, "MoodV2", kLet, "newMoodV2:Text", VarType::Empty},
                              {46, "SituationV2", kGet, "", T},
                              {47, "SituationV2", kLet, "newSituationV2:Text", VarType::Empty},
                              {48, "PreferenceV2", kGet, "", T},
                              {49, "PreferenceV2", kLet, "newPreferenceV2:Text", VarType::Empty},
                              {50, "PicturesV2", kGet, "", VarType::Object, "PicturesV2"},
                              {51, "PicturesV2", kSet, "newPicturesV2:Object(PicturesV2)", VarType::Empty},
                              {52, "CommentsV2", kGet, "", VarType::Object, "CommentsV2"},
                              {53, "CommentsV2", kSet, "newCommentsV2:Object(CommentsV2)", VarType::Empty},
                              {54, "LengthMs", kGet, "", D},
                              {55, "Encoder", kGet, "", T},
                              {56, "FramesV2", kGet, "", VarType::Object, "FramesV2"},
                              {57, "GetUserTextV2", kMethod, "&Description:Text", T},
                              {58, "SetUserTextV2", kMethod, "&Description:Text, &Text:Text", L},
                              {59, "GetUserURLV2", kMethod, "&Description:Text", T},
                              {60, "SetUserURLV2", kMethod, "&Description:Text, &URL:Text", L},
                              {61, "GetLyricsV2", kMethod, "&?Description:Text, &?Language:Text", T},
                              {62, "SetLyricsV2", kMethod, "&Lyrics:Text, &?Description:Text, &?Language:Text", L},
                              {63, "TagVersionV2", kGet, "", L},
                              {64, "UpdateVersionV2", kGet, "", L},
                              {65, "UpdateVersionV2", kLet, "NewVersion:Long", VarType::Empty},
                              {66, "DroppedFramesV2", kGet, "", T},
                              {67, "RemoveFramesV2", kMethod, "&ID:Text, &?Key:Text", L},
                              {68, "AddFrameV2", kMethod, "&ID:Text, &Body:Bytes", L},
                              {69, "MP3FilesOnly", kGet, "", F},
                              {70, "MP3FilesOnly", kLet, "NewMP3FilesOnly:Flag", VarType::Empty},
                              {71, "PendingCopy", kGet, "", T},
                              {72, "ClearGenreV1", kMethod, "", VarType::Empty},
                              {73, "DroppedByUpdateV2", kMethod, file, T},
                              {74, "LastWriteV2", kGet, "", T},
                              {75, "TruncatedV2", kGet, "", F},
                              {76, "GetRatingV2", kMethod, "&?Email:Text", L},
                              {77, "GetRatingCountV2", kMethod, "&?Email:Text", VarType::Double},
                              {78, "SetRatingV2", kMethod, "&?Email:Text, &?Rating:Long, &?Count:Double", L},
                              {79, "GetPlayCountV2", kMethod, "", VarType::Double},
                              {80, "SetPlayCountV2", kMethod, "Count:Double", L},
                              {81, "ChaptersV2", kGet, "", VarType::Object, "ChaptersV2"},
                              {82, "GetSyncedLyricsLRCV2", kMethod, lyricsKey, T},
                              {83, "SetSyncedLyricsLRCV2", kMethod, lrcAndKey, L},
                              {84, "GetID3v1v2TagFromBytes", kMethod, "&FileBytes:Bytes, &?IncludeMP3Info:Flag", L},
                              {85, "UpdatedFileBytes", kMethod, "&FileBytes:Bytes, &?UpdateV1:Flag", VarType::Bytes},
                              {86, "InPlaceWritesV2", kGet, "", F},
                              {87, "InPlaceWritesV2", kLet, "NewInPlaceWritesV2:Flag", VarType::Empty},
                              {88, "LazyPicturesV2", kGet, "", F},
                              {89, "LazyPicturesV2", kLet, "NewLazyPicturesV2:Flag", VarType::Empty},
                              {90, "ReadCodePageV2", kGet, "", T},
                              {91, "ReadCodePageV2", kLet, "NewReadCodePageV2:Text", VarType::Empty},
                          });
}

// Checks the numbering rule for each described class, including those that have no slot table
// here. Ids equal the position plus one, and a repeated name is permitted only as two neighbouring
// accessors of different kinds. A third member of the same name would fail, because it could not
// also be adjacent to the first.
TEST(AutomationTypeLibrary, DispatchIdsRunWithoutGapsAndPairsAreConsecutive)
{
    for (const ClassInfo& cls : automation::TypeLibrary().classes) {
        SCOPED_TRACE(cls.name);
        const auto& members = cls.iface.members;
        for (std::size_t i = 0; i < members.size(); ++i) {
            EXPECT_EQ(members[i].dispId, static_cast<automation::DispId>(i + 1)) << members[i].name;
            // A name that occurs twice is a property pair in adjacent slots.
            for (std::size_t j = i + 1; j < members.size(); ++j) {
                if (members[j].name == members[i].name) {
                    EXPECT_EQ(j, i + 1) << members[i].name;
                    EXPECT_NE(members[i].kind, members[j].kind);
                }
            }
        }
    }
}

// The order differs between classes that look alike, so rows must not be copied from one table to
// another. CommentsV2 has Clear as 4 and Remove as 5, while PicturesV2 has them the other way
// round.
TEST(AutomationTypeLibrary, CollectionMembersFollowTheirSlotTables)
{
    const VarType L = VarType::Long, T = VarType::Text, E = VarType::Empty, O = VarType::Object;
    ExpectSlots("CommentsV2", {
                                  {1, "Add", kMethod, "&Comment:Text, &?Description:Text, &?Language:Text", T},
                                  {2, "Item", kMethod, "&vntIndexKey:Any", O, "CommentV2"},
                                  {3, "Count", kGet, "", L},
                                  {4, "Clear", kMethod, "", E},
                                  {5, "Remove", kMethod, "&vntIndexKey:Any", E},
                                  {6, "NewEnum", kGet, "", O, "Enumerator"},
                              });
    // Here the let comes before the get in each pair, the reverse of ID3Tag.
    ExpectSlots("CommentV2", {
                                 {1, "Description", kLet, "sDescription:Text", E},
                                 {2, "Description", kGet, "", T},
                                 {3, "Comment", kLet, "sComment:Text", E},
                                 {4, "Comment", kGet, "", T},
                                 {5, "Language", kLet, "NewLanguage:Text", E},
                                 {6, "Language", kGet, "", T},
                             });
    // AddBytes stands after NewEnum and not beside Add, so the ids of the earlier members stay as
    // they are.
    ExpectSlots("PicturesV2",
                {
                    {1, "Add", kMethod, "&FileName:Text, &?Description:Text, &?PictureType:Byte", O, "PictureV2"},
                    {2, "Item", kMethod, "&vntIndexKey:Any", O, "PictureV2"},
                    {3, "Count", kGet, "", L},
                    {4, "Remove", kMethod, "&vntIndexKey:Any", E},
                    {5, "Clear", kMethod, "", E},
                    {6, "NewEnum", kGet, "", O, "Enumerator"},
                    {7, "AddBytes", kMethod, "&Data:Bytes, &?MIMEType:Text, &?Description:Text, &?PictureType:Byte", O,
                     "PictureV2"},
                });
    // The pairs are not uniform within this class: Description has its let first, PictureType its
    // get first. MIMEType has a get only, so a client can read it but not assign it.
    ExpectSlots("PictureV2", {
                                 {1, "Picture", kGet, "", O, "Picture"},
                                 {2, "Change", kMethod, "&FileName:Text, &?Description:Text", O, "PictureV2"},
                                 {3, "Bytes", kGet, "", VarType::Bytes},
                                 {4, "Size", kGet, "", L},
                                 {5, "Description", kLet, "sDescription:Text", E},
                                 {6, "Description", kGet, "", T},
                                 {7, "MIMEType", kGet, "", T},
                                 {8, "PictureType", kGet, "", VarType::Byte},
                                 {9, "PictureType", kLet, "NewPictureType:Byte", E},
                             });
}

// Times and offsets are declared as Double, although callers may pass whole numbers, which are
// then converted. The two times of Add are required, while title and element id may be omitted.
TEST(AutomationTypeLibrary, ChapterMembersFollowTheirSlotTables)
{
    const VarType L = VarType::Long, T = VarType::Text, O = VarType::Object, F = VarType::Flag, D = VarType::Double,
                  E = VarType::Empty;
    ExpectSlots("ChaptersV2", {
                                  {1, "Add", kMethod,
                                   "StartTime:Double, EndTime:Double, &?Title:Text, &?ElementID:Text", O, "ChapterV2"},
                                  {2, "Item", kMethod, "&vntIndexKey:Any", O, "ChapterV2"},
                                  {3, "Count", kGet, "", L},
                                  {4, "Remove", kMethod, "&vntIndexKey:Any", E},
                                  {5, "Clear", kMethod, "", E},
                                  {6, "NewEnum", kGet, "", O, "Enumerator"},
                                  {7, "Move", kMethod, "&From:Any, &To:Any", E},
                                  {8, "TableOfContents", kGet, "", O, "TableOfContentsV2"},
                              });
    // ElementID, PictureBytes and PictureMIMEType have no let. The element id can be given only
    // when the chapter is added, and the picture is replaced through SetPicture, which takes the
    // data and its type together.
    ExpectSlots("ChapterV2", {
                                 {1, "ElementID", kGet, "", T},
                                 {2, "StartTime", kGet, "", D},
                                 {3, "StartTime", kLet, "NewStartTime:Double", E},
                                 {4, "EndTime", kGet, "", D},
                                 {5, "EndTime", kLet, "NewEndTime:Double", E},
                                 {6, "StartOffset", kGet, "", D},
                                 {7, "StartOffset", kLet, "NewStartOffset:Double", E},
                                 {8, "EndOffset", kGet, "", D},
                                 {9, "EndOffset", kLet, "NewEndOffset:Double", E},
                                 {10, "Title", kGet, "", T},
                                 {11, "Title", kLet, "&NewTitle:Text", E},
                                 {12, "Subtitle", kGet, "", T},
                                 {13, "Subtitle", kLet, "&NewSubtitle:Text", E},
                                 {14, "URL", kGet, "", T},
                                 {15, "URL", kLet, "&NewURL:Text", E},
                                 {16, "PictureBytes", kGet, "", VarType::Bytes},
                                 {17, "PictureMIMEType", kGet, "", T},
                                 {18, "SetPicture", kMethod, "&Data:Bytes, &?MIMEType:Text", E},
                             });
    ExpectSlots("TableOfContentsV2", {
                                         {1, "ElementID", kGet, "", T},
                                         {2, "TopLevel", kGet, "", F},
                                         {3, "TopLevel", kLet, "NewTopLevel:Flag", E},
                                         {4, "Ordered", kGet, "", F},
                                         {5, "Ordered", kLet, "NewOrdered:Flag", E},
                                     });
}

// Chapters made, moved and written through the automation layer read back
// by the library in that order, with the table of contents made for them.
TEST(AutomationChapters, AddMoveAndWriteByName)
{
    // Starts from bare audio frames without a tag, so the chapters read back at the end can only
    // have come from the update.
    TempDir dir;
    const std::string path = dir.file("song.mp3");
    test::WriteFile(path, test::AudioFrames(2));
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    const ObjectRef chapters = tag->Get("ChaptersV2").ToObject();
    chapters->Call("Add", {0, 1000, "One"});
    // The fourth argument sets the element id. It identifies the chapter after the move and the
    // reading, independently of its title, which is changed in the next step.
    const ObjectRef two = chapters->Call("Add", {1000, 2000, "Two", "second"}).ToObject();
    two->Let("Title", "Zwei");
    // Moves the chapter at position 2 to position 1, so "second" now precedes "One" although it
    // starts later. The file has to keep this order and not sort the chapters by time.
    chapters->Call("Move", {2, 1});
    // A chapter that would end at 1 before it starts at 5 is refused and not added, so the file
    // read below has two chapters and not three.
    EXPECT_EQ(FailureOf([&] { chapters->Call("Add", {5, 1}); }).number, kInvalidArgument);
    ASSERT_EQ(tag->Call("UpdateID3v2Tag", {path}), Variant(0));
    ID3Tag read;
    // A separate C++ object reads the file, so the values cannot come from the memory of the
    // object that wrote them.
    ASSERT_EQ(read.GetID3v2Tag(path), 2);
    ASSERT_EQ(read.ChaptersV2()->Count(), 2);
    EXPECT_EQ(read.ChaptersV2()->Item(Value(1))->ElementID(), "second");
    EXPECT_EQ(read.ChaptersV2()->Item(Value(1))->Title(), "Zwei");
    // No table of contents was made explicitly in this test. The property yields one all the same,
    // and it is marked as top level.
    EXPECT_TRUE(chapters->Get("TableOfContents").ToObject()->Get("TopLevel").ToFlag());
}

TEST(AutomationTypeLibrary, FrameListingMembersFollowTheirSlotTables)
{
    const VarType L = VarType::Long, T = VarType::Text, O = VarType::Object, F = VarType::Flag;
    // Item has id 1 here and not 2 as in the other collections, because there is no Add before it.
    // The listing also has no Remove and no Clear, so a client can read the frames through it but
    // not change them.
    ExpectSlots("FramesV2", {
                                {1, "Item", kMethod, "&vntIndexKey:Any", O, "FrameV2"},
                                {2, "Count", kGet, "", L},
                                {3, "NewEnum", kGet, "", O, "Enumerator"},
                            });
    // The class has no let at all. TextItem is a method because it takes an index; the other
    // members are gets without parameters.
    ExpectSlots("FrameV2", {
                               {1, "ID", kGet, "", T},
                               {2, "Size", kGet, "", L},
                               {3, "Parsed", kGet, "", F},
                               {4, "Encoding", kGet, "", L},
                               {5, "Description", kGet, "", T},
                               {6, "Language", kGet, "", T},
                               {7, "Text", kGet, "", T},
                               {8, "TextCount", kGet, "", L},
                               {9, "TextItem", kMethod, "Index:Long", T},
                               {10, "URL", kGet, "", T},
                               {11, "Owner", kGet, "", T},
                               {12, "Email", kGet, "", T},
                               {13, "Rating", kGet, "", L},
                               {14, "Counter", kGet, "", VarType::Double},
                               {15, "MIMEType", kGet, "", T},
                               {16, "PictureType", kGet, "", L},
                               {17, "Data", kGet, "", VarType::Bytes},
                               {18, "Body", kGet, "", VarType::Bytes},
                               {19, "DataSize", kGet, "", L},
                               {20, "FileName", kGet, "", T},
                               {21, "TimeFormat", kGet, "", L},
                               {22, "ContentType", kGet, "", L},
                               {23, "Symbol", kGet, "", L},
                               {24, "LinkedID", kGet, "", T},
                               {25, "Price", kGet, "", T},
                               {26, "Date", kGet, "", T},
                               {27, "ReceivedAs", kGet, "", L},
                               {28, "Seller", kGet, "", T},
                               {29, "Interpolation", kGet, "", L},
                               {30, "PreviewStart", kGet, "", L},
                               {31, "PreviewLength", kGet, "", L},
                               {32, "ElementID", kGet, "", T},
                               {33, "StartTime", kGet, "", VarType::Double},
                               {34, "EndTime", kGet, "", VarType::Double},
                               {35, "StartOffset", kGet, "", VarType::Double},
                               {36, "EndOffset", kGet, "", VarType::Double},
                               {37, "TopLevel", kGet, "", F},
                               {38, "Ordered", kGet, "", F},
                               {39, "Remark", kGet, "", T},
                               {40, "Identifier", kGet, "", T},
                           });
}

// Defaults are part of what clients see in the type description, so they have to match the
// defaults of the C++ members. Position 1 is the second parameter, the first optional one in each
// of the members looked at here.
TEST(AutomationTypeLibrary, OptionalParametersDefaultAsTheCppMembersDo)
{
    for (const char* name : {"GetID3v1Tag", "GetID3v2Tag", "GetID3v1v2Tag"}) {
        const auto& members = ClassNamed("ID3Tag").iface.members;
        const auto it =
            std::find_if(members.begin(), members.end(), [&](const MemberInfo& m) { return m.name == name; });
        // The iterator is dereferenced next, so a missing method has to end the test here.
        ASSERT_NE(it, members.end());
        EXPECT_EQ(it->params.at(1).defaultValue, Variant(false)) << name;
    }
    // Member 0 is Add in both collections, and its parameter 1 is the description. at throws when
    // a member or parameter is missing, which fails the test instead of reading past the end.
    for (const char* cls : {"CommentsV2", "PicturesV2"})
        EXPECT_EQ(ClassNamed(cls).iface.members.at(0).params.at(1).defaultValue, Variant("")) << cls;
    // Member 1 of PictureV2 is Change, whose description is optional in the same way.
    EXPECT_EQ(ClassNamed("PictureV2").iface.members.at(1).params.at(1).defaultValue, Variant(""));
}

TEST(AutomationTypeLibrary, LateBoundGetsAgreeWithTheCppClass)
{
    TempDir dir;
    const std::string file = Mp3WithTrailer(dir);
    // Two objects read the same file, one directly and one through the automation layer, and are
    // then compared get by get. MP3 information is requested too, so that the audio properties are
    // filled from the file.
    ID3Tag cpp;
    cpp.GetID3v1Tag(file, true);
    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    tag->Call("GetID3v1Tag", {file, true});
    // One direct call for each get that does not return an object, 37 in number. The entries are
    // matched by position and carry no names, so a new property has to be entered at the place
    // that its dispatch id gives it. Out of order, each later entry would be compared with the
    // wrong member.
    const std::function<Variant(ID3Tag&)> direct[] = {
        [](ID3Tag& t) { return Variant(t.TagPresentV1()); },    [](ID3Tag& t) { return Variant(t.TitleV1()); },
        [](ID3Tag& t) { return Variant(t.ArtistV1()); },        [](ID3Tag& t) { return Variant(t.AlbumV1()); },
        [](ID3Tag& t) { return Variant(t.YearV1()); },          [](ID3Tag& t) { return Variant(t.CommentsV1()); },
        [](ID3Tag& t) { return Variant(t.TrackV1()); },         [](ID3Tag& t) { return Variant(t.GenreV1()); },
        [](ID3Tag& t) { return Variant(t.FileSize()); },        [](ID3Tag& t) { return Variant(t.Length()); },
        [](ID3Tag& t) { return Variant(t.Layer()); },           [](ID3Tag& t) { return Variant(t.Version()); },
        [](ID3Tag& t) { return Variant(t.Encoding()); },        [](ID3Tag& t) { return Variant(t.Audio()); },
        [](ID3Tag& t) { return Variant(t.CRCProtection()); },   [](ID3Tag& t) { return Variant(t.Copyrighted()); },
        [](ID3Tag& t) { return Variant(t.Original()); },        [](ID3Tag& t) { return Variant(t.Emphasis()); },
        [](ID3Tag& t) { return Variant(t.ChannelMode()); },     [](ID3Tag& t) { return Variant(t.GenreList()); },
        [](ID3Tag& t) { return Variant(t.TagPresentV2()); },    [](ID3Tag& t) { return Variant(t.TempoV2()); },
        [](ID3Tag& t) { return Variant(t.MoodV2()); },          [](ID3Tag& t) { return Variant(t.SituationV2()); },
        [](ID3Tag& t) { return Variant(t.PreferenceV2()); },    [](ID3Tag& t) { return Variant(t.LengthMs()); },
        [](ID3Tag& t) { return Variant(t.Encoder()); },         [](ID3Tag& t) { return Variant(t.TagVersionV2()); },
        [](ID3Tag& t) { return Variant(t.UpdateVersionV2()); }, [](ID3Tag& t) { return Variant(t.DroppedFramesV2()); },
        [](ID3Tag& t) { return Variant(t.MP3FilesOnly()); },    [](ID3Tag& t) { return Variant(t.PendingCopy()); },
        [](ID3Tag& t) { return Variant(t.LastWriteV2()); },     [](ID3Tag& t) { return Variant(t.TruncatedV2()); },
        [](ID3Tag& t) { return Variant(t.InPlaceWritesV2()); }, [](ID3Tag& t) { return Variant(t.LazyPicturesV2()); },
        [](ID3Tag& t) { return Variant(t.ReadCodePageV2()); },
    };
    // The text and value gets of the interface, in dispatch id order.
    std::size_t next = 0;
    for (const MemberInfo& member : tag->Class().iface.members) {
        // Properties that return objects are left out. A Variant holding an object is compared by
        // identity, and two separate tags own separate collections.
        if (member.kind != kGet || member.result == VarType::Object)
            continue;
        SCOPED_TRACE(member.name);
        // Stops before the array is read past its end, which would happen once the interface has a
        // get that the list above does not.
        ASSERT_LT(next, std::size(direct));
        EXPECT_EQ(tag->Invoke(member.dispId, kGet), direct[next++](cpp));
    }
    // The opposite case: an entry left over means that the interface has lost a get which the list
    // still expects.
    EXPECT_EQ(next, std::size(direct));
    EXPECT_EQ(tag->Get("TitleV1"), Variant("Old title"));
    // A Flag that is true converts to -1, the value scripts expect for True, and not to the C++
    // value 1.
    EXPECT_EQ(tag->Get("TagPresentV1").ToLong(), -1);
}

// Checks the printed type library in two ways. The loops derive what must appear from the
// description itself and so cover new members without a change here, while the literal lines fix
// the exact notation for each kind of member.
TEST(AutomationTypeLibrary, TextShowsEveryMemberOfEveryClass)
{
    const std::string text = TypeLibraryText();
    // The first occurrence of "library " has to be the one that names Kestrel, so no other library
    // statement may precede it.
    EXPECT_EQ(text.find("library Kestrel"), text.find("library "));
    for (const ClassInfo& cls : automation::TypeLibrary().classes) {
        SCOPED_TRACE(cls.name);
        EXPECT_NE(text.find("interface " + cls.iface.name + " : IDispatch {"), std::string::npos);
        EXPECT_NE(text.find("coclass " + cls.name + " {"), std::string::npos);
        // Drops the braces: position 0 is the opening one, and the 36 characters after it are the
        // 32 digits and 4 hyphens of the identifier.
        EXPECT_NE(text.find(cls.clsid.substr(1, 36)), std::string::npos);
        EXPECT_NE(text.find(cls.iface.iid.substr(1, 36)), std::string::npos);
        for (const MemberInfo& m : cls.iface.members) {
            // The closing bracket after the id keeps id(1) from matching id(10). Whatever
            // attributes follow, such as propget or hidden, are passed over up to the closing
            // square bracket, and the opening parenthesis after the name keeps a longer name from
            // matching.
            const std::regex line("\\[id\\(" + std::to_string(m.dispId) + "\\)[^\\]]*\\] HRESULT " + m.name + "\\(");
            EXPECT_TRUE(std::regex_search(text, line)) << m.name;
        }
    }
    // One full line for each notation. By-reference parameters print as [in, out] pointers, a Flag
    // as VARIANT_BOOL with its false default as 0, and a Byte as unsigned char. A property let
    // prints as propput and a property set as propputref. A member without a result, such as
    // Clear, has no retval parameter.
    for (const char* expected : {
             "[id(5)] HRESULT GetID3v1Tag([in, out] BSTR* FileName, [in, out, optional, defaultvalue(0)] "
             "VARIANT_BOOL* IncludeMP3Info, [out, retval] long* result);",
             "[id(1)] HRESULT GetFrameV2([in] BSTR FrameName, [out, retval] VARIANT* result);",
             "[id(16), propput] HRESULT TitleV1([in] BSTR NewTitleV1);",
             "[id(25), propget] HRESULT TrackV1([out, retval] unsigned char* result);",
             "[id(51), propputref] HRESULT PicturesV2([in] _PicturesV2* newPicturesV2);",
             "[id(2), default] HRESULT Item([in, out] VARIANT* vntIndexKey, [out, retval] _CommentV2** result);",
             "[id(6), propget, hidden, newenum] HRESULT NewEnum([out, retval] _Enumerator** result);",
             "[id(3), propget] HRESULT Bytes([out, retval] SAFEARRAY(unsigned char)* result);",
             "[id(4)] HRESULT Clear();",
             "// ProgID Kestrel.ID3Tag",
         }) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    std::size_t noncreatable = 0;
    // The search resumes one character after the last hit, so each occurrence is counted once and
    // the loop ends when find returns npos.
    for (std::size_t at = text.find("noncreatable"); at != std::string::npos; at = text.find("noncreatable", at + 1))
        ++noncreatable;
    // One mark for each class except ID3Tag, the only one that a client can create.
    EXPECT_EQ(noncreatable, automation::TypeLibrary().classes.size() - 1);
}

// ---- A whole session, late-bound only ----

TEST(AutomationSession, ReadChangeUpdateAndReadBack)
{
    // Goes through the calls a script would make: read an untagged file, fill in both tags, write
    // them, and read them back with a new object. A Python reader then checks the file, so an
    // error that writing and reading share cannot hide.
    TempDir dir;
    const std::string song = dir.file("song.mp3");
    test::MakeMp3(song);
    const std::string cover = dir.file("cover.png");
    test::MakeImage(cover, 8, 8, "blue");
    // Measured before any tag is written, for the comparison of sizes at the end.
    const auto audioSize = test::ReadFile(song).size();

    const ObjectRef tag = CreateObject("Kestrel.ID3Tag");
    EXPECT_EQ(tag->Call("GetID3v1v2Tag", {song}), Variant(1)); // neither tag yet
    EXPECT_EQ(tag->Get("TagPresentV1"), Variant(false));
    // The surrounding blanks are deliberate. The title has to come back without them, both from
    // the library and from mutagen.
    tag->Let("TitleV1", "  Late title  ");
    tag->Let("ArtistV1", "Late artist");
    tag->Let("AlbumV1", "Late album");
    // A number for a text property and, two lines below, a text for a byte property: both depend
    // on the conversion of arguments.
    tag->Let("YearV1", 2024);
    tag->Let("CommentsV1", "v1 note");
    tag->Let("TrackV1", "9");
    tag->Let("GenreV1", 17);
    tag->Let("TempoV2", "Fast");
    // TIT2 is the title frame of ID3v2 and independent of TitleV1. The two titles differ, so a
    // mix-up of the tags would show when they are read back.
    EXPECT_EQ(tag->Call("SetFrameV2", {"TIT2", "Late title v2"}), Variant(0));
    const ObjectRef comments = tag->Get("CommentsV2").ToObject();
    EXPECT_EQ(comments->Call("Add", {"Fine song", "Note"}), Variant("Fine song"));
    const ObjectRef pictures = tag->Get("PicturesV2").ToObject();
    pictures->Call("Add", {cover, "Front"});
    EXPECT_EQ(tag->Call("UpdateID3v1v2Tag", {song}), Variant(0));

    // A new object, so whatever it reports was read from the file and not kept from the writing.
    const ObjectRef fresh = CreateObject("Kestrel.ID3Tag");
    EXPECT_EQ(fresh->Call("GetID3v1v2Tag", {song}), Variant(2));
    EXPECT_EQ(fresh->Get("TagPresentV1").ToLong(), -1);
    EXPECT_EQ(fresh->Get("TagPresentV2"), Variant(true));
    EXPECT_EQ(fresh->Get("TitleV1"), Variant("Late title"));
    EXPECT_EQ(fresh->Get("ArtistV1"), Variant("Late artist"));
    EXPECT_EQ(fresh->Get("AlbumV1"), Variant("Late album"));
    EXPECT_EQ(fresh->Get("YearV1"), Variant("2024"));
    EXPECT_EQ(fresh->Get("CommentsV1"), Variant("v1 note"));
    EXPECT_EQ(fresh->Get("TrackV1"), Variant(std::uint8_t{9}));
    EXPECT_EQ(fresh->Get("GenreV1"), Variant(std::uint8_t{17}));
    // The result of one call is passed straight on as the argument of another, as a script would
    // do, without a conversion in between.
    EXPECT_EQ(fresh->Call("GetGenreFromByte", {fresh->Get("GenreV1")}), Variant("Rock"));
    EXPECT_EQ(fresh->Get("TempoV2"), Variant("Fast"));
    // GetFrameV2 is declared to return Any, so the value is converted to text before it is
    // compared.
    EXPECT_EQ(fresh->Call("GetFrameV2", {"TIT2"}).ToText(), "Late title v2");
    const ObjectRef readComments = fresh->Get("CommentsV2").ToObject();
    // The count is asserted because the next line fetches item 1, which would throw on an empty
    // collection.
    ASSERT_EQ(readComments->Get("Count"), Variant(1));
    const ObjectRef comment = readComments->Call("Item", {1}).ToObject();
    EXPECT_EQ(comment->Get("Comment"), Variant("Fine song"));
    EXPECT_EQ(comment->Get("Description"), Variant("Note"));
    const ObjectRef readPictures = fresh->Get("PicturesV2").ToObject();
    ASSERT_EQ(readPictures->Get("Count"), Variant(1));
    const ObjectRef picture = readPictures->Call("Item", {1}).ToObject();
    // The picture must come back byte for byte, as the image file itself and not as a newly
    // encoded version.
    EXPECT_EQ(picture->Get("Bytes"), Variant(test::ReadFile(cover)));
    EXPECT_EQ(picture->Get("Description"), Variant("Front"));
    EXPECT_EQ(picture->Get("MIMEType"), Variant("image/png"));
    EXPECT_EQ(picture->Get("Picture").ToObject()->Get("Width"), Variant(8));

    // An independent reader sees the same file, audio included.
    const auto seen =
        test::RunPython("import sys\n"
                        "from mutagen.id3 import ID3, ParseID3v1\n"
                        "from mutagen.mp3 import MP3\n"
                        "p = sys.argv[1]\n"
                        "t = ID3(p)\n"
                        "print(t['TIT2'].text[0])\n"
                        "print(t.getall('COMM:Note:eng')[0].text[0] if t.getall('COMM:Note:eng') else\n"
                        "      [c.text[0] for c in t.getall('COMM') if c.desc == 'Note'][0])\n"
                        "a = t.getall('APIC')[0]\n"
                        "print(a.mime, a.desc, len(a.data))\n"
                        "v1 = ParseID3v1(open(p, 'rb').read()[-128:])\n"
                        "print(v1['TIT2'].text[0], v1['TPE1'].text[0], v1['TRCK'].text[0], v1['TCON'].genres[0])\n"
                        "print(round(MP3(p).info.length))\n",
                        {song});
    // If the script failed, its output is an error text and comparing it with the expected lines
    // would only obscure the cause, so the test stops and shows it.
    ASSERT_EQ(seen.status, 0) << seen.output;
    // One line for each print of the script: the ID3v2 title, the comment described as "Note", the
    // picture's type, description and size, the fields of the ID3v1 trailer taken from the last
    // 128 bytes, and the length in seconds. The last shows that mutagen still finds the audio and
    // measures 2 seconds after rounding.
    EXPECT_EQ(seen.output, "Late title v2\nFine song\nimage/png Front " + std::to_string(test::ReadFile(cover).size()) +
                               "\nLate title Late artist 9 Rock\n2\n");
    // An ID3v1 trailer takes exactly 128 bytes, so the file must have grown by more than that: the
    // rest is the ID3v2 tag with the picture.
    EXPECT_GT(test::ReadFile(song).size(), audioSize + 128);
}

} // namespace
} // namespace kestrel
