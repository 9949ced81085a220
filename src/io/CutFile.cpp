#include "io/modID3.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::modID3 {

void CutFile(const std::string& FileName, std::int32_t ByteCount)
{
    if (FileName.empty() || ByteCount < 0)
        return;
    // O_NONBLOCK keeps a FIFO from blocking the open; only regular files are cut.
    const int fd = ::open(FileName.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ByteCount <= st.st_size)
        (void)::ftruncate(fd, st.st_size - ByteCount);
    ::close(fd);
}

} // namespace kestrel::modID3
