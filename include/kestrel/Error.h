#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup utilities
/// @{

/// Error numbers shared by result codes and exceptions. A member that
/// returns a result code returns one of these where it fails; a member that
/// throws throws kestrel::Error with one of them.
enum ErrorNumber : std::int32_t {
    kInvalidArgument = 5,      ///< a bad argument, or a tag that cannot be written
    kOverflow = 6,             ///< a number too large for its type (a file too large for the MPEG analysis)
    kIndexOutOfRange = 9,      ///< a position outside a collection
    kDivisionByZero = 11,      ///< an MPEG analysis of a VBR header that counts no frames
    kTypeMismatch = 13,        ///< a value of the wrong kind; a file that holds no MP3 where only those are written
    kBadFileName = 52,         ///< an empty file name, or one that cannot name a file
    kFileNotFound = 53,        ///< no file of that name
    kDeviceIOError = 57,       ///< a read or write failed, or a tag runs past the end of its file
    kPermissionDenied = 70,    ///< the system refused access, or a link was not followed
    kPathFileAccessError = 75, ///< no regular file, a file that changed, a record in the way
    kFileTooShort = 10000,     ///< a file too short for an ID3v1 trailer
};

/// A failure that reaches the client: an error number and its description.
/// Members that do not return a result code throw it.
class KESTREL_API Error : public std::runtime_error {
public:
    /// An error of that number (kestrel::ErrorNumber) and text.
    Error(std::int32_t number, const std::string& description) : std::runtime_error(description), number_(number) {}

    /// The error number (kestrel::ErrorNumber).
    std::int32_t number() const noexcept { return number_; }

private:
    std::int32_t number_;
};

/// The error number for the errno value of a failed file operation.
KESTREL_API std::int32_t ErrorNumberFromErrno(int err);

/// A short text for an error number: "permission denied" for 70; "unknown
/// error" for a number that is none of kestrel::ErrorNumber.
KESTREL_API std::string ErrorMessage(std::int32_t number);

/// @}

} // namespace kestrel
