#pragma once

#include <kestrel/Value.h>

#include <cstdint>
#include <string>

namespace kestrel::tool {

// Writes the bytes into `name` as cp writes its destination: opened (a
// symbolic link followed only under the library's link rule,
// CheckSymbolicLinks, else error 70; a device or FIFO written as it is, never
// replaced), truncated and written, so that the file keeps its owner and
// mode and `-o /dev/stdout` works. An existing regular file is written over
// only with `overwrite`; a new one gets mode 0666 less the umask. Opened
// without blocking: a FIFO that nobody reads fails rather than hangs.
// Returns 0, or an error number with `message` telling why.
std::int32_t WriteOutputFile(const std::string& name, const ByteString& bytes, bool overwrite, std::string& message);

// What WriteOutputFile would answer for `name` once MakeFoldersOf has made
// its folders, found without creating, opening or truncating anything: a
// link against the rule, the refusal of a file that is there, the
// permissions of the file or of the nearest of its folders that is there.
std::int32_t CheckOutputFile(const std::string& name, bool overwrite, std::string& message);

// O_NOFOLLOW for an open of `name`, unless the name is a link now; asked
// before CheckSymbolicLinks judges the name, so that a link swapped in
// after the check is not followed.
int FollowFlag(const std::string& name);

// Writes all the bytes to the descriptor, again after a signal; false with
// errno on a failure.
bool WriteAll(int fd, const ByteString& bytes);

// Makes the folders of `name` that are not there, as mkdir -p does (mode
// 0777 less the umask), after the link rule: 0, or an error number with
// `message` telling why.
std::int32_t MakeFoldersOf(const std::string& name, std::string& message);

} // namespace kestrel::tool
