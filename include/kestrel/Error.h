#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <kestrel/Export.h>

namespace kestrel {

/// Error numbers shared by result codes and exceptions.
enum ErrorNumber : std::int32_t {
    kInvalidArgument = 5,
    kOverflow = 6,
    kIndexOutOfRange = 9,
    kDivisionByZero = 11,
    kTypeMismatch = 13,
    kBadFileName = 52,
    kFileNotFound = 53,
    kDeviceIOError = 57,
    kPermissionDenied = 70,
    kPathFileAccessError = 75,
    kFileTooShort = 10000,
};

/// A failure that reaches the client: an error number and its description.
class KESTREL_API Error : public std::runtime_error {
public:
    Error(std::int32_t number, const std::string& description) : std::runtime_error(description), number_(number) {}

    std::int32_t number() const noexcept { return number_; }

private:
    std::int32_t number_;
};

/// The error number for the errno value of a failed file operation.
KESTREL_API std::int32_t ErrorNumberFromErrno(int err);

/// A short text for an error number: "permission denied" for 70; "unknown
/// error" for a number that is none of kestrel::ErrorNumber.
KESTREL_API std::string ErrorMessage(std::int32_t number);

} // namespace kestrel
