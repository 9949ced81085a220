#include "io/modID3.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "io/PosixFile.h"

namespace kestrel::modID3 {

std::string BackupID3v2Tag(const std::string& FileName)
{
    const std::string name = TempFileName("ID3");
    if (name.empty())
        return {};
    try {
        PosixFile source;
        try {
            source = PosixFile(FileName, PosixFile::Mode::Read);
        } catch (const Error&) {
            return name; // no readable file, no tag: the copy stays empty
        }
        const std::int64_t n = ID3v2TagSize(source);
        if (n < 1)
            return name;
        // A header that claims more than the file holds is judged on the
        // file's length, before anything is copied.
        if (n > source.size()) {
            std::remove(name.c_str());
            return {};
        }
        PosixFile target(name, PosixFile::Mode::Write);
        // The tag and the byte after it; what lies past the end of the file stays zero.
        const std::int64_t total = n + 1;
        std::vector<char> block(static_cast<std::size_t>(std::min<std::int64_t>(total, 1 << 16)));
        for (std::int64_t offset = 0; offset < total;) {
            const auto want = static_cast<std::size_t>(std::min<std::int64_t>(total - offset, block.size()));
            std::fill(block.begin(), block.end(), 0);
            source.readAt(offset, block.data(), want);
            target.writeAt(offset, block.data(), want);
            offset += static_cast<std::int64_t>(want);
        }
        return name;
    } catch (const Error&) {
        std::remove(name.c_str());
        return {};
    }
}

} // namespace kestrel::modID3
