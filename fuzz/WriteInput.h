#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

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
