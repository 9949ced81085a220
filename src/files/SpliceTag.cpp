#include "files/SpliceTag.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "files/PosixFile.h"

namespace kestrel::modID3 {

namespace {

constexpr std::size_t kBlockSize = std::size_t{1} << 20;

// The file that a name finally stands for: a symbolic link is followed, so
// the new content replaces its target and the link stays a link.
std::string ResolvedPath(const std::string& name)
{
    if (name.empty())
        throw Error(kBadFileName, "Bad file name: the name is empty");
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr), &std::free);
    if (!resolved)
        ThrowFileError(errno, name);
    return resolved.get();
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

void Flush(const PosixFile& file, const std::string& name)
{
    if (::fsync(file.fd()) != 0)
        ThrowFileError(errno, name);
}

// A new file next to the target that disappears again unless it is renamed
// over the target.
class SiblingFile {
public:
    explicit SiblingFile(const std::string& target)
    {
        const std::size_t slash = target.find_last_of('/');
        std::string pattern = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".kestrel-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            ThrowFileError(errno, target);
        ::close(fd);
        name_ = pattern;
        file_ = PosixFile(name_, PosixFile::Mode::ReadWrite); // read back when copied in place
    }
    ~SiblingFile()
    {
        file_.close();
        if (!name_.empty())
            std::remove(name_.c_str());
    }
    SiblingFile(const SiblingFile&) = delete;
    SiblingFile& operator=(const SiblingFile&) = delete;

    const PosixFile& file() const { return file_; }
    const std::string& name() const { return name_; }

    void RenameOver(const std::string& target)
    {
        Flush(file_, name_);
        file_.close();
        if (::rename(name_.c_str(), target.c_str()) != 0)
            ThrowFileError(errno, target);
        name_.clear();
        // Makes the rename itself durable; not every file system can flush a folder.
        const int folder = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            (void)::fsync(folder);
            ::close(folder);
        }
    }

private:
    std::string name_;
    PosixFile file_;
};

void CopyBlocks(const PosixFile& from, std::int64_t offset, const PosixFile& to, std::int64_t toOffset,
                std::int64_t count, std::vector<char>& block)
{
    while (count > 0) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(count, block.size()));
        const std::size_t got = from.readAt(offset, block.data(), want);
        if (got != want)
            throw Error(kDeviceIOError, "Device I/O error: the file ended while it was copied");
        to.writeAt(toOffset, block.data(), want);
        offset += static_cast<std::int64_t>(want);
        toOffset += static_cast<std::int64_t>(want);
        count -= static_cast<std::int64_t>(want);
    }
}

// Copies [offset, end) to toOffset, leaving out the holes of a sparse file:
// the output is sized at the end, and unwritten ranges read as zeros.
void CopyData(const PosixFile& from, std::int64_t offset, std::int64_t end, const PosixFile& to, std::int64_t toOffset,
              std::vector<char>& block)
{
    const std::int64_t shift = toOffset - offset;
    while (offset < end) {
        off_t data = ::lseek(from.fd(), offset, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                return;    // only a hole is left
            data = offset; // no hole support: all of it is data
        }
        if (data >= end)
            return;
        off_t hole = ::lseek(from.fd(), data, SEEK_HOLE);
        if (hole < 0 || hole > end)
            hole = end;
        CopyBlocks(from, data, to, data + shift, hole - data, block);
        offset = hole;
    }
}

// The names of the extended attributes of an open file; empty where the
// file system has none. False when they cannot be listed.
bool AttributeNames(int fd, std::vector<std::string>& names)
{
    names.clear();
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP || errno == ENOSYS;
    std::vector<char> list(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
    if (got < 0)
        return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got); at += names.back().size() + 1)
        names.emplace_back(list.data() + at);
    return true;
}

bool AttributeValue(int fd, const std::string& name, std::vector<char>& value)
{
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0)
        return false;
    value.resize(static_cast<std::size_t>(size));
    return size == 0 || ::fgetxattr(fd, name.c_str(), value.data(), value.size()) == size;
}

// Gives the new file the extended attributes of the old one (access control
// lists, security labels, the user's own); false when they do not come out
// the same, e.g. a label that only root may set.
bool CopyAttributes(int from, int to)
{
    std::vector<std::string> names, present;
    if (!AttributeNames(from, names) || !AttributeNames(to, present))
        return false;
    std::vector<char> value, existing;
    for (const std::string& name : names) {
        if (!AttributeValue(from, name, value))
            return false;
        if (AttributeValue(to, name, existing) && existing == value)
            continue;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    // Attributes that the new file took from its folder (a default access
    // control list) and the old one lacks.
    for (const std::string& name : present)
        if (std::find(names.begin(), names.end(), name) == names.end() && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    return true;
}

// A rename would give the name a new file: other hard links would keep the
// old content, and attributes that cannot be copied would be lost.
bool KeepsItsIdentity(const PosixFile& file, const SiblingFile& out, const struct stat& st)
{
    return st.st_nlink > 1 || !CopyAttributes(file.fd(), out.file().fd());
}

// Room for a longer file, taken before the file is written so that a full
// disk stops the copy before it starts.
void ReserveRoom(const PosixFile& file, const std::string& target, std::int64_t length, std::int64_t newLength)
{
    if (newLength > length && ::fallocate(file.fd(), FALLOC_FL_KEEP_SIZE, length, newLength - length) != 0 &&
        errno != EOPNOTSUPP)
        ThrowFileError(errno, target);
}

// Puts the complete new content of `out` into the file itself.
void CopyBackInPlace(const SiblingFile& out, const PosixFile& file, const std::string& target, std::int64_t newLength,
                     std::vector<char>& block)
{
    CopyBlocks(out.file(), 0, file, 0, newLength, block);
    if (::ftruncate(file.fd(), newLength) != 0)
        ThrowFileError(errno, target);
    Flush(file, target);
}

} // namespace

void SpliceTag(const std::string& FileName, std::int64_t OldTagSize, const std::string& TagFileName,
               std::int64_t NewTagSize)
{
    const std::string target = ResolvedPath(FileName);
    PosixFile file(target, PosixFile::Mode::ReadWrite);
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        ThrowFileError(errno, target);
    const std::int64_t length = st.st_size;
    if (OldTagSize < 0 || OldTagSize > length)
        throw Error(kDeviceIOError, FileName + ": the ID3v2 tag runs past the end of the file");

    PosixFile tag;
    if (NewTagSize > 0) {
        tag = PosixFile(TagFileName, PosixFile::Mode::Read);
        if (tag.size() < NewTagSize)
            throw Error(kDeviceIOError, TagFileName + ": the new ID3v2 tag is shorter than its header declares");
    }
    std::vector<char> block(static_cast<std::size_t>(
        std::min<std::int64_t>(kBlockSize, std::max<std::int64_t>({NewTagSize, length - OldTagSize, 1}))));

    if (NewTagSize == OldTagSize) {
        if (NewTagSize == 0)
            return;
        CopyBlocks(tag, 0, file, 0, NewTagSize, block);
        Flush(file, target);
        return;
    }

    SiblingFile out(target);
    // Only root may give a file away; anyone else makes the new file their
    // own, and then without the set-user and set-group bits.
    const bool owned = ::fchown(out.file().fd(), st.st_uid, st.st_gid) == 0;
    if (::fchmod(out.file().fd(), st.st_mode & (owned ? 07777 : 0777)) != 0)
        ThrowFileError(errno, out.name());
    const std::int64_t newLength = NewTagSize + (length - OldTagSize);
    CopyBlocks(tag, 0, out.file(), 0, NewTagSize, block);
    CopyData(file, OldTagSize, length, out.file(), NewTagSize, block);
    if (::ftruncate(out.file().fd(), newLength) != 0)
        ThrowFileError(errno, out.name());
    if (KeepsItsIdentity(file, out, st)) {
        Flush(out.file(), out.name());
        ReserveRoom(file, target, length, newLength);
        try {
            CopyBackInPlace(out, file, target, newLength, block);
            return;
        } catch (const Error&) {
            // The file may be half written now: the complete content takes
            // its name, and the error tells that the other names may be damaged.
            file.close();
            out.RenameOver(target);
            throw;
        }
    }
    file.close();
    out.RenameOver(target);
}

} // namespace kestrel::modID3
