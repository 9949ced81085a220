#include "io/CopyBack.h"

#include <kestrel/Error.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/CopyFileData.h"

namespace kestrel::modID3 {

namespace {

constexpr const char* kPrefix = ".kestrel-redo-";
constexpr std::size_t kPrefixLength = 14;
// Bytes at an offset; the older form, the whole content, is still read.
constexpr char kMagic[8] = {'K', 'e', 's', 't', 'r', 'e', 'l', 'R'};
constexpr char kWholeMagic[8] = {'K', 'e', 's', 't', 'r', 'e', 'l', 'C'};

// What follows the bytes and the file's name in a record file: the bytes
// go to `offset` of the file, which is then `fileLength` long.
struct Record {
    std::uint64_t device = 0, inode = 0, offset = 0, length = 0, fileLength = 0, nameLength = 0, check = 0;
};
constexpr std::size_t kFields = 7;
constexpr std::size_t kRecordSize = sizeof kMagic + kFields * 8;
constexpr std::size_t kWholeFields = 5; // device, inode, length, nameLength, check
constexpr std::size_t kWholeRecordSize = sizeof kWholeMagic + kWholeFields * 8;

std::uint64_t Check(const Record& r, const std::string& name, bool whole)
{
    std::uint64_t h = 0xcbf29ce484222325ULL; // FNV-1a
    const auto mix = [&h](const void* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(data)[i];
            h *= 0x100000001b3ULL;
        }
    };
    if (whole) {
        for (const std::uint64_t v : {r.device, r.inode, r.length, r.nameLength})
            mix(&v, sizeof v);
    } else {
        for (const std::uint64_t v : {r.device, r.inode, r.offset, r.length, r.fileLength, r.nameLength})
            mix(&v, sizeof v);
    }
    mix(name.data(), name.size());
    return h;
}

// Appends the file's name and the record after the `record.length` bytes
// that the record file holds, and flushes it.
void Seal(const PosixFile& out, Record record, const std::string& name)
{
    record.nameLength = name.size();
    record.check = Check(record, name, false);
    std::array<char, kRecordSize> encoded{};
    std::memcpy(encoded.data(), kMagic, sizeof kMagic);
    const std::uint64_t fields[kFields] = {record.device,     record.inode,      record.offset, record.length,
                                           record.fileLength, record.nameLength, record.check};
    std::memcpy(encoded.data() + sizeof kMagic, fields, sizeof fields);
    const auto at = static_cast<std::int64_t>(record.length);
    out.writeAt(at, name.data(), name.size());
    out.writeAt(at + static_cast<std::int64_t>(name.size()), encoded.data(), encoded.size());
    if (::fdatasync(out.fd()) != 0)
        ThrowFileError(errno, out.name());
}

// The trailer of either form at the end of a record file of `size` bytes.
bool DecodeTrailer(const PosixFile& content, std::int64_t size, Record& r, bool& whole)
{
    std::array<char, kRecordSize> in{};
    if (size >= static_cast<std::int64_t>(kRecordSize) &&
        content.readAt(size - static_cast<std::int64_t>(kRecordSize), in.data(), in.size()) == in.size() &&
        std::memcmp(in.data(), kMagic, sizeof kMagic) == 0) {
        std::uint64_t f[kFields];
        std::memcpy(f, in.data() + sizeof kMagic, sizeof f);
        r = Record{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
        whole = false;
        return true;
    }
    if (size >= static_cast<std::int64_t>(kWholeRecordSize) &&
        content.readAt(size - static_cast<std::int64_t>(kWholeRecordSize), in.data(), kWholeRecordSize) ==
            kWholeRecordSize &&
        std::memcmp(in.data(), kWholeMagic, sizeof kWholeMagic) == 0) {
        std::uint64_t f[kWholeFields];
        std::memcpy(f, in.data() + sizeof kWholeMagic, sizeof f);
        r = Record{f[0], f[1], 0, f[2], f[2], f[3], f[4]};
        whole = true;
        return true;
    }
    return false;
}

// The record at the end of a record file and the name it holds; false when
// the file holds none that is whole.
bool ReadRecord(const PosixFile& content, std::int64_t size, Record& record, std::string& recordedName)
{
    bool whole = false;
    if (!DecodeTrailer(content, size, record, whole) || record.nameLength == 0 || record.nameLength > 4096 ||
        record.length > static_cast<std::uint64_t>(size) ||
        static_cast<std::uint64_t>(size) !=
            record.length + record.nameLength + (whole ? kWholeRecordSize : kRecordSize) ||
        record.offset > static_cast<std::uint64_t>(INT64_MAX) - record.length ||
        record.fileLength > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    recordedName.assign(static_cast<std::size_t>(record.nameLength), '\0');
    return content.readAt(static_cast<std::int64_t>(record.length), recordedName.data(), recordedName.size()) ==
               recordedName.size() &&
           record.check == Check(record, recordedName, whole) && recordedName.find('/') == std::string::npos &&
           recordedName.find('\0') == std::string::npos;
}

// A record found beside a file, open, and whether it may be followed.
struct Found {
    bool present = false;
    std::string why; // empty: followed
    PosixFile content;
    struct stat status {};
    Record record;
    std::string recordedName;
};

std::string Described(const struct stat& st)
{
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return "(owner " + std::to_string(st.st_uid) + ", mode " + mode + ", " + std::to_string(st.st_nlink) +
           (st.st_nlink == 1 ? " link)" : " links)");
}

// Why the record file may not be followed, by what it is; empty when it may.
std::string WhyNotFollowed(const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return "is no regular file";
    if (st.st_nlink != 1)
        return "has other names " + Described(st);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "may be written by others than its owner " + Described(st);
    return {};
}

// Opens and reads the record `name` in the folder, testing what the record
// file is; its owner is tested against the file's (TestOwner).
Found Open(int folder, const std::string& name, const std::string& path)
{
    Found found;
    // Looked at before it is opened: opening a FIFO or a device may act.
    if (::fstatat(folder, name.c_str(), &found.status, AT_SYMLINK_NOFOLLOW) != 0) {
        found.present = errno != ENOENT;
        found.why = found.present ? std::strerror(errno) : "";
        return found;
    }
    found.present = true;
    if (!S_ISREG(found.status.st_mode)) {
        found.why = WhyNotFollowed(found.status);
        return found;
    }
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || ::fstat(fd, &found.status) != 0) {
        found.why = std::strerror(errno);
        if (fd >= 0)
            ::close(fd);
        return found;
    }
    found.content = PosixFile(fd, path);
    found.why = WhyNotFollowed(found.status);
    if (found.why.empty() && !ReadRecord(found.content, found.status.st_size, found.record, found.recordedName))
        found.why = "holds no whole record (damaged)";
    return found;
}

void TestOwner(Found& found, uid_t owner)
{
    if (found.present && found.why.empty() && found.status.st_uid != owner && found.status.st_uid != ::geteuid())
        found.why = "belongs to neither the file's owner nor you " + Described(found.status);
}

// The tests against the file itself: its device and inode, and the name
// the record was made through standing for it still (an inode number is
// reused once a file is gone).
void TestNames(Found& found, int folder, const struct stat& file)
{
    if (!found.present || !found.why.empty())
        return;
    struct stat named {};
    if (found.record.device != static_cast<std::uint64_t>(file.st_dev) ||
        found.record.inode != static_cast<std::uint64_t>(file.st_ino))
        found.why = "is the record of another file";
    else if (::fstatat(folder, found.recordedName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
             named.st_ino != file.st_ino || named.st_dev != file.st_dev)
        found.why = "is for the name " + found.recordedName + ", which no longer stands for this file";
}

std::string RecordPath(const std::string& folderPath, const std::string& name)
{
    return (folderPath == "/" ? "" : folderPath) + "/" + name;
}

Found Examine(int folder, const std::string& folderPath, const struct stat& file)
{
    const std::string name = CopyBackName(file.st_ino);
    Found found = Open(folder, name, RecordPath(folderPath, name));
    TestOwner(found, file.st_uid);
    TestNames(found, folder, file);
    return found;
}

[[noreturn]] void ThrowWriteStopped(const LockedFile& target, const Error& e)
{
    throw Error(e.number(), target.path() + ": the write of the new bytes into the file stopped (" + e.what() +
                                "); the next Kestrel update, removal or clean of the file finishes it from " +
                                RecordPath(target.folderPath(), CopyBackName(target.status().st_ino)));
}

// Writes what the record holds into the file, cuts the file to its length
// and flushes it.
void Carry(const LockedFile& target, const PosixFile& content, const Record& record)
{
    CopyFileData(content, 0, target.file(), static_cast<std::int64_t>(record.offset),
                 static_cast<std::int64_t>(record.length), false);
    const auto length = static_cast<std::int64_t>(record.fileLength);
    if (target.file().size() != length && ::ftruncate(target.file().fd(), length) != 0)
        ThrowFileError(errno, target.path());
    if (::fdatasync(target.file().fd()) != 0)
        ThrowFileError(errno, target.path());
}

// Room for a longer file, taken before the file is written so that a full
// disk stops the copy before it starts.
void ReserveRoom(const LockedFile& target, std::int64_t newLength)
{
    const std::int64_t length = target.length();
    if (newLength > length && ::fallocate(target.file().fd(), FALLOC_FL_KEEP_SIZE, length, newLength - length) != 0 &&
        errno != EOPNOTSUPP)
        ThrowFileError(errno, target.path());
}

Record RecordFor(const LockedFile& target, std::int64_t offset, std::int64_t length, std::int64_t fileLength)
{
    return Record{static_cast<std::uint64_t>(target.status().st_dev),
                  static_cast<std::uint64_t>(target.status().st_ino),
                  static_cast<std::uint64_t>(offset),
                  static_cast<std::uint64_t>(length),
                  static_cast<std::uint64_t>(fileLength),
                  0,
                  0};
}

} // namespace

std::string CopyBackName(ino_t inode)
{
    char hex[17];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(inode));
    return kPrefix + std::string(hex);
}

bool IsCopyBackName(const std::string& entry)
{
    if (entry.size() <= kPrefixLength || entry.compare(0, kPrefixLength, kPrefix) != 0)
        return false;
    return entry.find_first_not_of("0123456789abcdef", kPrefixLength) == std::string::npos;
}

void CopyBack(const LockedFile& target, NewFileBeside& content, std::int64_t newLength)
{
    CheckFileSizeLimit(target.path(), newLength);
    ReserveRoom(target, newLength);
    // The new content took the file's mode; as a record it is its owner's alone.
    if (::fchmod(content.file().fd(), 0600) != 0)
        ThrowFileError(errno, content.file().name());
    const Record record = RecordFor(target, 0, newLength, newLength);
    Seal(content.file(), record, target.name());
    const std::string name = CopyBackName(target.status().st_ino);
    content.LinkAs(name);
    try {
        Carry(target, content.file(), record);
    } catch (const Error& e) {
        ThrowWriteStopped(target, e);
    }
    (void)::unlinkat(target.folder(), name.c_str(), 0);
    SyncFolder(target.folder());
}

bool WriteRecorded(const LockedFile& target, std::int64_t offset, const void* bytes, std::size_t count,
                   std::int64_t fileLength)
{
    if (fileLength < 0)
        fileLength = target.length();
    // Before the record: a full disk stops the write before it starts.
    ReserveRoom(target, fileLength);
    std::optional<NewFileBeside> out;
    const std::string name = CopyBackName(target.status().st_ino);
    try {
        out.emplace(target);
        out->file().writeAt(0, bytes, count);
        Seal(out->file(), RecordFor(target, offset, static_cast<std::int64_t>(count), fileLength), target.name());
        out->LinkAs(name);
    } catch (const Error&) {
        return false;
    }
    try {
        target.file().writeAt(offset, bytes, count);
        if (target.file().size() != fileLength && ::ftruncate(target.file().fd(), fileLength) != 0)
            ThrowFileError(errno, target.path());
        if (::fdatasync(target.file().fd()) != 0)
            ThrowFileError(errno, target.path());
    } catch (const Error& e) {
        ThrowWriteStopped(target, e);
    }
    // Not flushed: should the record come back after a crash, the bytes it
    // writes again are the ones the file holds.
    (void)::unlinkat(target.folder(), name.c_str(), 0);
    return true;
}

void FinishCopyBack(const LockedFile& target)
{
    const Found found = Examine(target.folder(), target.folderPath(), target.status());
    if (!found.present)
        return;
    const std::string path = RecordPath(target.folderPath(), CopyBackName(target.status().st_ino));
    if (!found.why.empty())
        throw Error(kPathFileAccessError, target.path() + ": the record beside it, " + path + ": " + found.why +
                                              "; not acted on, and the file left as it is until it is gone");
    Carry(target, found.content, found.record);
    (void)::unlinkat(target.folder(), CopyBackName(target.status().st_ino).c_str(), 0);
    SyncFolder(target.folder());
}

std::string PendingCopy(const PosixFile& file, const struct stat& st, bool& cutShort)
{
    cutShort = false;
    // A name that is no link names the record's folder too: one lookup
    // tells that no record is there, as in almost every folder. A record
    // found, or a name that was a link, takes the full test below.
    if (file.openedWithoutLink()) {
        const std::size_t slash = file.name().find_last_of('/');
        const std::string record =
            (slash == std::string::npos ? std::string() : file.name().substr(0, slash + 1)) + CopyBackName(st.st_ino);
        struct stat found {};
        if (::fstatat(AT_FDCWD, record.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return {};
    }
    // The record lives beside the file itself, wherever the name read led.
    std::string path(4096, '\0');
    const std::string self = "/proc/self/fd/" + std::to_string(file.fd());
    const ssize_t n = ::readlink(self.c_str(), path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size() || path[0] != '/')
        return {};
    path.resize(static_cast<std::size_t>(n));
    const std::string folderPath = path.substr(0, std::max<std::size_t>(path.find_last_of('/'), 1));
    const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return {};
    const PosixFile held(folder, folderPath);
    const Found found = Examine(folder, folderPath, st);
    if (!found.present)
        return {};
    const std::string record = RecordPath(folderPath, CopyBackName(st.st_ino));
    if (!found.why.empty())
        return record + ": " + found.why + "; not acted on";
    cutShort = true;
    // Its writer holds the record locked while the write goes on.
    if (::flock(found.content.fd(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return record + ": a write of this file is under way; the file was read as it is";
    return record + ": a write of this file was cut short; the file was read as it is, and the next update, "
                    "removal or kestrel clean finishes it";
}

std::string CopyBackTarget(int folder, const std::string& name, std::string& why)
{
    struct stat file {};
    Found found = Open(folder, name, name);
    if (found.why.empty() && ::fstatat(folder, found.recordedName.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0)
        found.why = "is for " + found.recordedName + ", which is not there";
    else if (found.why.empty() && !S_ISREG(file.st_mode))
        found.why = "is for " + found.recordedName + ", which is no regular file";
    else if (found.why.empty() && CopyBackName(file.st_ino) != name)
        found.why = "is for " + found.recordedName + ", which is another file now";
    TestOwner(found, file.st_uid);
    TestNames(found, folder, file);
    why = found.why;
    return why.empty() ? found.recordedName : std::string();
}

} // namespace kestrel::modID3
