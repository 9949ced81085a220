#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// Byte data: one element per byte, exactly as a file holds it.
using ByteString = std::vector<std::uint8_t>;

/// A piece of frame data: nothing, a text (UTF-8), a number or byte data.
/// A value never changes in place, so copies share their byte data: a
/// picture held by a frame record, its item and a rollback copy of the
/// record is in memory once.
class KESTREL_API Value {
public:
    enum class Kind { Empty, Text, Number, Bytes };

    Value() = default;
    Value(std::string text) : data_(std::move(text)) {}
    Value(const char* text) : data_(std::string(text ? text : "")) {}
    Value(double number) : data_(number) {}
    Value(int number) : data_(static_cast<double>(number)) {}
    Value(ByteString bytes) : data_(std::make_shared<const ByteString>(std::move(bytes))) {}

    Kind kind() const noexcept { return static_cast<Kind>(data_.index()); }

    /// Text form: numbers in shortest decimal (integers without a point),
    /// bytes decoded as ISO-8859-1 (one character per byte).
    std::string text() const;
    /// Error 13 (type mismatch) when the value holds another kind.
    double number() const;
    const ByteString& bytes() const;

    /// True when the text form is empty; the number 0 is not empty.
    bool empty() const;

    friend KESTREL_API bool operator==(const Value& a, const Value& b);

private:
    using SharedBytes = std::shared_ptr<const ByteString>;
    /// The byte data; none (empty) in a value that was moved from.
    const ByteString& storedBytes() const;

    std::variant<std::monostate, std::string, double, SharedBytes> data_;
};

} // namespace kestrel
