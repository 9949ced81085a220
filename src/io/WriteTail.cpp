/*
 * Replaces a block near the end of a locked file by first building in memory all that the file
 * will hold from the block's offset on: the new bytes, then whatever followed the old block.
 * WriteTail checks the range and returns early if the block is there already. Otherwise it offers
 * that tail to WriteRecorded, and only when this declines does Rebuild assemble a whole new file
 * and hand it to PutInPlaceOfTarget.
 */
#include "io/WriteTail.h"

#include <kestrel/Error.h>

#include <cerrno>
#include <unistd.h>

#include "io/CopyBack.h"
#include "io/CopyFileData.h"
#include "io/NewFileBeside.h"

namespace kestrel::modID3 {

namespace {

ByteString ReadRange(const PosixFile& file, std::int64_t offset, std::int64_t count)
{
    ByteString bytes(static_cast<std::size_t>(count));
    // The buffer starts zero-filled, so a short read that went unnoticed would put zeros into the
    // file's new end.
    if (file.readAt(offset, bytes.data(), bytes.size()) != bytes.size())
        throw Error(kDeviceIOError, file.name() + ": the end of the file could not be read");
    return bytes;
}

TagWrite Rebuild(const LockedFile& target, std::int64_t offset, const ByteString& tail)
{
    NewFileBeside out = [&target] {
        try {
            return NewFileBeside(target);
        } catch (const Error& e) {
            throw Error(e.number(), target.folderPath() +
                                        ": the end of the file changes its length, and neither a record nor a new "
                                        "file can be made in this folder (" +
                                        e.what() + ")");
        }
    }();
    TakeOwnerAndMode(target, out.file());
    const std::int64_t newLength = offset + static_cast<std::int64_t>(tail.size());
    if (::ftruncate(out.file().fd(), newLength) != 0)
        ThrowFileError(errno, out.file().name());
    // Only the bytes before offset come from the old file; the tail already holds what followed
    // the block.
    CopyFileData(target.file(), 0, out.file(), 0, offset, true);
    out.file().writeAt(offset, tail.data(), tail.size());
    return PutInPlaceOfTarget(target, out, newLength);
}

} // namespace

TagWrite WriteTail(const LockedFile& target, std::int64_t offset, std::int64_t count, const ByteString& bytes)
{
    const std::int64_t length = target.length();
    // Compared by subtraction, because offset + count could overflow.
    if (offset < 0 || count < 0 || offset > length || count > length - offset)
        throw Error(kDeviceIOError, target.path() + ": the block runs past the end of the file");
    ByteString tail = bytes;
    const ByteString rest = ReadRange(target.file(), offset + count, length - offset - count);
    // For a length of 1000, offset 900, count 60 and 80 new bytes, rest is the last 40 bytes, the
    // tail 120 and the new length 1020.
    tail.insert(tail.end(), rest.begin(), rest.end());
    if (static_cast<std::int64_t>(bytes.size()) == count && ReadRange(target.file(), offset, count) == bytes)
        return TagWrite::Unchanged;
    const std::int64_t newLength = offset + static_cast<std::int64_t>(tail.size());
    CheckFileSizeLimit(target.path(), newLength);
    if (WriteRecorded(target, offset, tail.data(), tail.size(), newLength))
        return TagWrite::Recorded;
    return Rebuild(target, offset, tail);
}

} // namespace kestrel::modID3
