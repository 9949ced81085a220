#include "files/modID3.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "files/PosixFile.h"

namespace kestrel::modID3 {

std::string BackupID3v2Tag(const std::string& FileName)
{
    const std::string name = TempFileName("ID3");
    if (name.empty())
        return {};
    const std::int32_t n = ID3v2TagSize(FileName);
    if (n < 1)
        return name;
    try {
        PosixFile source(FileName, PosixFile::Mode::Read);
        PosixFile target(name, PosixFile::Mode::Write);
        // The tag and the byte after it (zero when the tag ends the file);
        // of a header that claims more than the file has (256 MB in 22
        // bytes) only what the file holds.
        const std::int64_t total = n <= source.size() ? std::int64_t{n} + 1 : source.size();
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
