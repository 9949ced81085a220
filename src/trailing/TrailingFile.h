#pragma once

#include <kestrel/Value.h>

#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "io/LockedFile.h"
#include "io/PosixFile.h"
#include "trailing/TrailingBlocks.h"

namespace kestrel::trailing {

// A file opened to read its trailing blocks, or one that a read of the
// other parts of the file opened already.
struct TrailingRead {
    std::optional<PosixFile> opened; // by name, held for the read
    const PosixFile& file;
    std::int64_t length = 0;
    std::vector<Block> blocks;
    struct stat status {};

    explicit TrailingRead(const std::string& FileName);
    // On `open`, which outlives the read: its status and length as its open found them.
    explicit TrailingRead(const PosixFile& open);
    TrailingRead(const TrailingRead&) = delete;
    TrailingRead& operator=(const TrailingRead&) = delete;
    // The bytes of a block, whose extent the finder checked against the file.
    ByteString bytesOf(const Block& block) const;
};

ByteString BlockBytes(const PosixFile& file, const Block& block);

// Runs `call` and turns a kestrel::Error it throws into its number (57 for
// any other exception).
std::int32_t Trapped(const std::function<std::int32_t()>& call);

// Runs `edit` on the file, locked under `conditions`, and its blocks, and
// turns a failure into its error number: 0 done, else the number `edit`
// returned or threw.
std::int32_t EditTrailing(const std::string& FileName,
                          const std::function<std::int32_t(const modID3::LockedFile&, const std::vector<Block>&)>& edit,
                          const modID3::WriteConditions& conditions = {});

// Removes the last block of the file that `picks` takes: 0, 1 when there
// is none, else the error number.
std::int32_t RemoveBlock(const std::string& FileName, bool (*picks)(const Block& block));

// Reads what `in` finds among the blocks into `out`: 0, 1 when it finds
// nothing (`out` then empty), else the error number.
template <class T>
std::int32_t ReadBlock(const std::string& FileName, T& out, std::optional<T> (*in)(const TrailingRead& read))
{
    out = T{};
    return Trapped([&] {
        std::optional<T> found = in(TrailingRead(FileName));
        if (!found)
            return 1;
        out = std::move(*found);
        return 0;
    });
}

// Where a new block goes at the end of the file: before an ID3v1 trailer
// and a Lyrics3 block right before it, as APE taggers place their tag.
std::int64_t NewBlockOffset(const std::vector<Block>& blocks, std::int64_t fileLength);

} // namespace kestrel::trailing
