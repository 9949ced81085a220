#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in kB.
inline long StatusKilobytes(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kilobytes = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0)
            kilobytes = std::atol(line + length);
    std::fclose(status);
    return kilobytes;
}

struct Peak {
    long total = -1; // the largest resident set while `work` ran, in kB
    long added = -1; // that less the resident set that the child started with
};

// The peak memory of `work`, run in a child process. The child starts with
// the resident pages of the benchmark itself, so its high-water mark is
// first brought down to those, and what `work` adds is reported apart.
inline Peak ChildPeak(const std::function<void()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // Free heap pages of the benchmark go back to the system, so that
        // what `work` allocates is counted and not served from them.
        ::malloc_trim(0);
        FILE* clear = std::fopen("/proc/self/clear_refs", "w");
        if (clear) {
            std::fputs("5", clear); // resets VmHWM to the current VmRSS
            std::fclose(clear);
        }
        const long start = StatusKilobytes("VmRSS:");
        work();
        const long total = StatusKilobytes("VmHWM:");
        const long fields[2] = {total, total - start};
        const bool written = ::write(channel[1], fields, sizeof fields) == sizeof fields;
        ::_exit(written ? 0 : 1);
    }
    ::close(channel[1]);
    long fields[2] = {-1, -1};
    const bool complete = ::read(channel[0], fields, sizeof fields) == sizeof fields;
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!complete)
        throw std::runtime_error("the measuring child failed");
    return {fields[0], fields[1]};
}
