#pragma once

#include <cstddef>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The system calls that any reader of a song's tags and MPEG properties
// makes, and no more: open, pread of the ID3v2 header, of the tag, of 4096
// bytes of audio after it, fstat, pread of the last 128 bytes (the ID3v1
// trailer), close. `tag` is reused between calls. False when the file
// cannot be opened or holds no ID3v2 header.
inline bool BareClientRead(const std::string& name, std::vector<unsigned char>& tag)
{
    unsigned char header[10], window[4096], trailer[128];
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    if (::pread(fd, header, sizeof header, 0) != 10) {
        ::close(fd);
        return false;
    }
    const std::size_t size = (header[6] << 21) | (header[7] << 14) | (header[8] << 7) | header[9];
    tag.resize(size);
    bool read = ::pread(fd, tag.data(), size, 10) == static_cast<ssize_t>(size);
    read = ::pread(fd, window, sizeof window, static_cast<off_t>(10 + size)) > 0 && read;
    struct stat st {};
    read = ::fstat(fd, &st) == 0 && ::pread(fd, trailer, sizeof trailer, st.st_size - 128) == 128 && read;
    ::close(fd);
    return read;
}
