#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "io/modID3.h"

// Writes a fuzzer input as the whole content of the file `name`; false
// when it cannot.
inline bool WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// One file per fuzzing process in the temporary folder, removed when it ends.
inline const std::string& InputFile()
{
    static const std::string name = [] {
        std::string pattern = kestrel::modID3::TempPath() + "kestrel-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        ::close(fd);
        std::atexit([] { std::remove(InputFile().c_str()); });
        return pattern;
    }();
    return name;
}
