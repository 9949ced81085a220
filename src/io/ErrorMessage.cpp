/*
 * Turns an error number into fixed English text by searching a small table in order; a number
 * without a row gives "unknown error".
 */
#include <kestrel/Error.h>

#include <array>
#include <utility>

namespace kestrel {

namespace {

// The count must match the rows: a larger one would add entries with number 0 and a null text,
// which cannot become a std::string.
constexpr std::array<std::pair<std::int32_t, const char*>, 11> kMessages = {{
    {kInvalidArgument, "invalid argument"},
    {kOverflow, "overflow"},
    {kIndexOutOfRange, "index out of range"},
    {kDivisionByZero, "division by zero (unknown bit rate or empty VBR header)"},
    {kTypeMismatch, "type mismatch"},
    {kBadFileName, "bad file name"},
    {kFileNotFound, "no such file or directory"},
    {kDeviceIOError, "device I/O error"},
    {kPermissionDenied, "permission denied"},
    {kPathFileAccessError, "path/file access error"},
    {kFileTooShort, "file too short for an ID3v1 trailer"},
}};

} // namespace

std::string ErrorMessage(std::int32_t number)
{
    for (const auto& [n, text] : kMessages) {
        if (n == number)
            return text;
    }
    return "unknown error";
}

} // namespace kestrel
