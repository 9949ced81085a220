#pragma once

#include <ctime>
#include <string>

namespace kestrel::test {

// The file's modification time (a gtest expectation that it can be read).
struct timespec ModificationTime(const std::string& file);
bool SameTime(const struct timespec& a, const struct timespec& b);
// Gives the file the access and modification time of an hour ago, and returns it.
struct timespec AnHourOld(const std::string& file);

} // namespace kestrel::test
