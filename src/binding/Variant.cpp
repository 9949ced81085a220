/*
 * Implements the conversions between the variant's types and the texts of the errors they raise.
 * ConvertTo picks a To... method by target type; those methods return a held value of that type
 * directly and otherwise go through NumberOf, IntegerOf or a text conversion. What cannot be
 * converted ends in Mismatch, and a number outside an integer type's range in Overflow. Both
 * describe the value through Describe, which therefore must not fail with a mismatch itself.
 */
#include <kestrel/Automation.h>

#include <limits>

#include "binding/ScriptNumber.h"
#include "core/Latin1.h"

namespace kestrel::automation {

namespace {

[[noreturn]] void Mismatch(const Variant& from, VarType to)
{
    throw Error(kTypeMismatch, "Type mismatch: cannot convert " + from.Describe() + " to " + std::string(TypeName(to)));
}

[[noreturn]] void Overflow(const Variant& from, VarType to)
{
    throw Error(kOverflow, "Overflow: " + from.Describe() + " does not fit in a " + std::string(TypeName(to)));
}

// The number that a variant stands for where a number is wanted.
double NumberOf(const Variant& value, VarType wanted)
{
    switch (value.type()) {
    case VarType::Empty:
        return 0.0;
    case VarType::Flag:
        // True counts as -1, so it converts to the Long -1, but to a Byte it raises the overflow
        // error.
        return value.ToFlag() ? -1.0 : 0.0;
    case VarType::Byte:
    case VarType::Long:
    case VarType::Double:
        return value.ToDouble();
    case VarType::Text:
        // Text without a number leaves the switch for the mismatch below; a number too large for a
        // double raises overflow inside ParseNumber.
        if (const auto number = script::ParseNumber(value.ToText()))
            return *number;
        break;
    default:
        break;
    }
    Mismatch(value, wanted);
}

std::int64_t IntegerOf(const Variant& value, VarType wanted, std::int64_t low, std::int64_t high)
{
    // Rounding comes before the range check, half to even: for a Byte, 2.5 gives 2, 254.5 gives
    // 254, and 255.5 becomes 256 and overflows.
    const auto integer = script::RoundInto(NumberOf(value, wanted), low, high);
    if (!integer)
        Overflow(value, wanted);
    return *integer;
}

} // namespace

Variant Variant::FromValue(const Value& value)
{
    switch (value.kind()) {
    case Value::Kind::Empty:
        return {};
    case Value::Kind::Text:
        return Variant(value.text());
    case Value::Kind::Number:
        return Variant(value.number());
    case Value::Kind::Bytes:
        return Variant(value.bytes());
    }
    return {};
}

VarType Variant::type() const noexcept
{
    // In the order of the alternatives of data_.
    constexpr VarType kTypes[] = {VarType::Empty,  VarType::Flag, VarType::Byte,  VarType::Long,
                                  VarType::Double, VarType::Text, VarType::Bytes, VarType::Object};
    // Indexed by the active alternative, so the array must be changed together with the
    // alternatives of data_.
    return kTypes[data_.index()];
}

bool Variant::IsNothing() const noexcept
{
    // Nothing is an object variant that holds a null reference; an Empty variant is not Nothing.
    const ObjectRef* object = std::get_if<ObjectRef>(&data_);
    return object && !*object;
}

bool Variant::ToFlag() const
{
    switch (type()) {
    case VarType::Flag:
        return std::get<std::int16_t>(data_) != 0;
    case VarType::Text:
        // The words True and False are tried first, then the text is read as a number: "2" is
        // true, "0" is false, and text that is neither is a mismatch.
        if (const auto flag = script::ParseFlagWord(std::get<std::string>(data_)))
            return *flag;
        break;
    case VarType::Bytes:
    case VarType::Object:
        Mismatch(*this, VarType::Flag);
    default:
        break;
    }
    return NumberOf(*this, VarType::Flag) != 0.0;
}

std::uint8_t Variant::ToByte() const
{
    if (const auto* byte = std::get_if<std::uint8_t>(&data_))
        return *byte;
    return static_cast<std::uint8_t>(IntegerOf(*this, VarType::Byte, 0, 255));
}

std::int32_t Variant::ToLong() const
{
    if (const auto* number = std::get_if<std::int32_t>(&data_))
        return *number;
    return static_cast<std::int32_t>(IntegerOf(*this, VarType::Long, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

double Variant::ToDouble() const
{
    switch (type()) {
    case VarType::Byte:
        return std::get<std::uint8_t>(data_);
    case VarType::Long:
        return std::get<std::int32_t>(data_);
    case VarType::Double:
        return std::get<double>(data_);
    default:
        return NumberOf(*this, VarType::Double);
    }
}

std::string Variant::ToText() const
{
    switch (type()) {
    case VarType::Empty:
        return {};
    case VarType::Flag:
        return ToFlag() ? "True" : "False";
    case VarType::Byte:
        return std::to_string(std::get<std::uint8_t>(data_));
    case VarType::Long:
        return std::to_string(std::get<std::int32_t>(data_));
    case VarType::Double:
        return Value(std::get<double>(data_)).text();
    case VarType::Text:
        return std::get<std::string>(data_);
    case VarType::Bytes: {
        const ByteString& bytes = std::get<ByteString>(data_);
        // One character per byte, encoded as UTF-8: the byte 0xE9 becomes the two bytes C3 A9.
        // ToBytes does the reverse.
        return latin1::ToUtf8(std::string(bytes.begin(), bytes.end()));
    }
    default:
        Mismatch(*this, VarType::Text);
    }
}

ByteString Variant::ToBytes() const
{
    switch (type()) {
    case VarType::Empty:
        return {};
    case VarType::Text: {
        // Byte data held as text has one character per byte (ISO-8859-1).
        const std::string bytes = latin1::FromUtf8(std::get<std::string>(data_));
        return ByteString(bytes.begin(), bytes.end());
    }
    case VarType::Bytes:
        return std::get<ByteString>(data_);
    default:
        Mismatch(*this, VarType::Bytes);
    }
}

ObjectRef Variant::ToObject() const
{
    if (const ObjectRef* object = std::get_if<ObjectRef>(&data_))
        return *object;
    // An Empty variant ends here too; it is not taken as Nothing.
    Mismatch(*this, VarType::Object);
}

Value Variant::ToValue() const
{
    switch (type()) {
    case VarType::Empty:
        return {};
    case VarType::Text:
        return Value(std::get<std::string>(data_));
    case VarType::Bytes:
        return Value(std::get<ByteString>(data_));
    case VarType::Object:
        throw Error(kTypeMismatch, "Type mismatch: cannot convert " + Describe() + " to a text, number or byte data");
    default:
        // Flag, Byte, Long and Double all become a number, so a true flag arrives as -1.
        return Value(ToDouble());
    }
}

Variant Variant::ConvertTo(VarType target) const
{
    switch (target) {
    case VarType::Empty:
        return {};
    case VarType::Flag:
        return Variant(ToFlag());
    case VarType::Byte:
        return Variant(ToByte());
    case VarType::Long:
        return Variant(ToLong());
    case VarType::Double:
        return Variant(ToDouble());
    case VarType::Text:
        return Variant(ToText());
    case VarType::Bytes:
        return Variant(ToBytes());
    case VarType::Object:
        return Variant(ToObject());
    case VarType::Any:
        break;
    }
    return *this;
}

std::string Variant::Describe() const
{
    constexpr std::size_t kShownText = 40;
    switch (type()) {
    case VarType::Empty:
        return "Empty";
    case VarType::Text: {
        const std::string& text = std::get<std::string>(data_);
        if (text.size() <= kShownText)
            return "Text \"" + text + "\"";
        // The limit counts bytes, not characters. If a two-byte character fills bytes 39 and 40,
        // text[40] is a continuation byte, so cut moves back to 39 and the whole character is
        // dropped.
        std::size_t cut = kShownText;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut; // not inside a UTF-8 sequence
        return "Text \"" + text.substr(0, cut) + "...\"";
    }
    case VarType::Bytes:
        return "Bytes (" + std::to_string(std::get<ByteString>(data_).size()) + " bytes)";
    case VarType::Object: {
        const ObjectRef& object = std::get<ObjectRef>(data_);
        return object ? object->Class().name + " object" : "Nothing";
    }
    default:
        // Only Flag, Byte, Long and Double get here, and ToText converts these without a mismatch.
        // An object must not, because ToText would call Mismatch, which calls Describe again.
        return std::string(TypeName(type())) + " " + ToText();
    }
}

bool operator==(const Variant& a, const Variant& b)
{
    if (a.type() == VarType::Object && b.type() == VarType::Object) {
        const ObjectRef& x = std::get<ObjectRef>(a.data_);
        const ObjectRef& y = std::get<ObjectRef>(b.data_);
        // Separate wrappers can stand for one object, so Is decides and not the pointers. Two
        // Nothings are equal; Nothing and an object are not.
        return x && y ? x->Is(*y) : !x && !y;
    }
    // Variants of different types are unequal without any conversion: a Byte 1 does not equal a
    // Long 1.
    return a.data_ == b.data_;
}

} // namespace kestrel::automation
