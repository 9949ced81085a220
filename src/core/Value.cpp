/*
 * Gives access to a value that holds nothing, text, a number or bytes. text() converts whatever is
 * held, while number() and bytes() throw a type mismatch for another kind. Byte data sits behind a
 * shared handle that is read through storedBytes().
 */
#include <kestrel/Value.h>

#include <kestrel/Error.h>

#include <charconv>
#include <cmath>

#include "core/Latin1.h"

namespace kestrel {

namespace {

std::string NumberText(double number)
{
    // Whole numbers are written without a fraction or exponent, 3.0 as "3". Below 1e15 the cast to
    // long long is in range; the rest, infinities and NaN included, goes to to_chars.
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 1e15)
        return std::to_string(static_cast<long long>(number));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string Value::text() const
{
    switch (kind()) {
    case Kind::Empty:
        return {};
    case Kind::Text:
        return std::get<std::string>(data_);
    case Kind::Number:
        return NumberText(std::get<double>(data_));
    case Kind::Bytes: {
        const ByteString& bytes = storedBytes();
        return latin1::ToUtf8(std::string(bytes.begin(), bytes.end()));
    }
    }
    return {};
}

double Value::number() const
{
    if (kind() != Kind::Number)
        throw Error(kTypeMismatch, "Type mismatch: the value is not a number");
    return std::get<double>(data_);
}

const ByteString& Value::bytes() const
{
    if (kind() != Kind::Bytes)
        throw Error(kTypeMismatch, "Type mismatch: the value is not byte data");
    return storedBytes();
}

bool Value::empty() const
{
    switch (kind()) {
    case Kind::Empty:
        return true;
    case Kind::Text:
        return std::get<std::string>(data_).empty();
    case Kind::Number:
        // A number is never empty, not even 0.
        return false;
    case Kind::Bytes:
        return storedBytes().empty();
    }
    return true;
}

const ByteString& Value::storedBytes() const
{
    // Stands in for a null handle, so that a reference can be returned in that case too.
    static const ByteString none;
    const SharedBytes& shared = std::get<SharedBytes>(data_);
    return shared ? *shared : none;
}

bool operator==(const Value& a, const Value& b)
{
    // Compares the contents; comparing `data_` would compare the handles and find equal bytes in
    // two buffers different.
    if (a.kind() == Value::Kind::Bytes && b.kind() == Value::Kind::Bytes)
        return a.storedBytes() == b.storedBytes();
    return a.data_ == b.data_;
}

} // namespace kestrel
