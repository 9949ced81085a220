/*
 * Carries the work shared by the readers and editors of trailing blocks. A read opens the file, or
 * borrows an open one, and finds its blocks once, so several tags can be taken from one scan. An
 * edit locks the file first and scans it under that lock, so the offsets it gets belong to the
 * file it changes. Failures are thrown inside and become error numbers in Trapped.
 */
#include "trailing/TrailingFile.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <cerrno>

#include "io/WriteTail.h"

namespace kestrel::trailing {

ByteString BlockBytes(const PosixFile& file, const Block& block)
{
    ByteString bytes(static_cast<std::size_t>(block.length));
    if (file.readAt(block.offset, bytes.data(), bytes.size()) != bytes.size())
        throw Error(kDeviceIOError, file.name() + ": the end of the file could not be read");
    return bytes;
}

// `file` refers to the PosixFile inside `opened`, so `opened` must stay declared before it, and a
// copied object would refer into the original.
TrailingRead::TrailingRead(const std::string& FileName)
    : opened(std::in_place, FileName, PosixFile::Mode::Read), file(*opened)
{
    if (::fstat(file.fd(), &status) != 0)
        ThrowFileError(errno, FileName);
    length = status.st_size;
    blocks = FindTrailingBlocks(file, length);
}

TrailingRead::TrailingRead(const PosixFile& open) : file(open)
{
    // A status kept from the open spares a second fstat.
    if (const struct stat* known = open.openStatus())
        status = *known;
    else if (::fstat(file.fd(), &status) != 0)
        ThrowFileError(errno, open.name());
    length = status.st_size;
    blocks = FindTrailingBlocks(file, length);
}

ByteString TrailingRead::bytesOf(const Block& block) const
{
    return BlockBytes(file, block);
}

std::int32_t Trapped(const std::function<std::int32_t()>& call)
{
    try {
        return call();
    } catch (const Error& e) {
        return e.number();
    } catch (const std::exception&) {
        return kDeviceIOError;
    }
}

std::int32_t EditTrailing(const std::string& FileName,
                          const std::function<std::int32_t(const modID3::LockedFile&, const std::vector<Block>&)>& edit,
                          const modID3::WriteConditions& conditions)
{
    return Trapped([&] {
        const modID3::LockedFile locked(FileName, conditions);
        return edit(locked, FindTrailingBlocks(locked.file(), locked.length()));
    });
}

std::int32_t RemoveBlock(const std::string& FileName, bool (*picks)(const Block& block))
{
    return EditTrailing(FileName, [picks](const modID3::LockedFile& locked, const std::vector<Block>& blocks) {
        // Blocks are listed last first, so only the match nearest the end is cut out; an earlier
        // one of the same kind stays.
        const auto present = std::find_if(blocks.begin(), blocks.end(), picks);
        if (present == blocks.end())
            return 1;
        modID3::WriteTail(locked, present->offset, present->length, {});
        return 0;
    });
}

// In a file of 1000 bytes with an ID3v1 trailer at 872 and a Lyrics3 block of 200 bytes before it,
// the result is 672. If an APEv2 tag is last, neither test passes and the result is 1000.
std::int64_t NewBlockOffset(const std::vector<Block>& blocks, std::int64_t fileLength)
{
    std::int64_t offset = fileLength;
    auto it = blocks.begin();
    if (it != blocks.end() && it->kind == BlockKind::ID3v1 && it->end() == offset)
        offset = (it++)->offset;
    if (it != blocks.end() && (it->kind == BlockKind::Lyrics3v2 || it->kind == BlockKind::Lyrics3v1) &&
        it->end() == offset)
        offset = it->offset;
    return offset;
}

} // namespace kestrel::trailing
