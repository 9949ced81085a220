/*
 * Reads, compares and backdates file times down to the nanosecond, with failed system calls
 * reported as gtest failures that let the test go on.
 */
#include "support/FileTimes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace kestrel::test {

struct timespec ModificationTime(const std::string& file)
{
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    return st.st_mtim;
}

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

struct timespec AnHourOld(const std::string& file)
{
    const struct timespec hourAgo[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, file.c_str(), hourAgo, 0), 0);
    // Entry 1 is the modification time, entry 0 the access time.
    return hourAgo[1];
}

} // namespace kestrel::test
