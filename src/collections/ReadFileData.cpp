#include "collections/PictureFiles.h"

#include <kestrel/Error.h>

#include <new>

#include "io/PosixFile.h"

namespace kestrel::detail {

ByteString ReadFileData(const std::string& name)
{
    if (name.empty())
        return {};
    try {
        // Opened without waiting for a FIFO's writer, and refused unless it
        // is a regular file: /dev/zero would be read without end.
        PosixFile file(name, PosixFile::Mode::Read);
        ByteString data(static_cast<std::size_t>(file.size()));
        // The file may have shrunk since its size was asked.
        data.resize(file.readAt(0, data.data(), data.size()));
        return data;
    } catch (const Error& e) {
        if (e.number() == kFileNotFound)
            return {};
        throw;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace kestrel::detail
