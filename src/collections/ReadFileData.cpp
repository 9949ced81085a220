/*
 * Loads a whole file into memory and turns a failed open, read or allocation into an empty result.
 */
#include "collections/PictureFiles.h"

#include <kestrel/Error.h>

#include <new>

#include "files/PosixFile.h"
#include "files/modID3.h"

namespace kestrel::detail {

ByteString ReadFileData(const std::string& name)
{
    if (!modID3::FileExists(name))
        return {};
    try {
        PosixFile file(name, PosixFile::Mode::Read);
        // If 1000 bytes are sized but only 900 arrive, the resize leaves 900, without zeros at the
        // end.
        ByteString data(static_cast<std::size_t>(file.size()));
        // The file may have shrunk since its size was asked.
        data.resize(file.readAt(0, data.data(), data.size()));
        return data;
    } catch (const Error&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace kestrel::detail
