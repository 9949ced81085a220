#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup frames
/// @{

/// Byte data: one element per byte, exactly as a file holds it.
using ByteString = std::vector<std::uint8_t>;

/// A piece of frame data: nothing, a text (UTF-8), a number or byte data.
/// A value never changes in place, so copies share their byte data: a
/// picture held by a frame record, its item and a rollback copy of the
/// record is in memory once.
class KESTREL_API Value {
public:
    /// What a value holds.
    enum class Kind {
        Empty,  ///< nothing (a new value, a frame the tag lacks)
        Text,   ///< UTF-8 text
        Number, ///< a number (a play count, a picture type)
        Bytes   ///< byte data (a picture, a PRIV frame's data)
    };

    /// An empty value.
    Value() = default;
    /// A text, UTF-8.
    Value(std::string text) : data_(std::move(text)) {}
    /// A text, UTF-8; a null pointer is the empty text.
    Value(const char* text) : data_(std::string(text ? text : "")) {}
    /// A number.
    Value(double number) : data_(number) {}
    /// A whole number, held as a double.
    Value(int number) : data_(static_cast<double>(number)) {}
    /// Byte data, shared by the copies of the value.
    Value(ByteString bytes) : data_(std::make_shared<const ByteString>(std::move(bytes))) {}

    /// What the value holds.
    Kind kind() const noexcept { return static_cast<Kind>(data_.index()); }

    /// Text form: numbers in shortest decimal (integers without a point),
    /// bytes decoded as ISO-8859-1 (one character per byte).
    std::string text() const;
    /// The number. Throws kestrel::Error 13 (type mismatch) when the value
    /// holds another kind.
    double number() const;
    /// The byte data, alive as long as the value (or a copy of it). Throws
    /// kestrel::Error 13 (type mismatch) when the value holds another kind.
    const ByteString& bytes() const;

    /// True when the text form is empty; the number 0 is not empty.
    bool empty() const;

    /// Equal kinds and equal contents.
    friend KESTREL_API bool operator==(const Value& a, const Value& b);

private:
    using SharedBytes = std::shared_ptr<const ByteString>;
    /// The byte data; none (empty) in a value that was moved from.
    const ByteString& storedBytes() const;

    std::variant<std::monostate, std::string, double, SharedBytes> data_;
};

/// @}

} // namespace kestrel
