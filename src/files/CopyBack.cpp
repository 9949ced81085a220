/*
 * Overwrites a file in place so that an interrupted copy can be completed later. CopyBack appends
 * the file's name and a fixed-size record to the new content, flushes it, links it under a name
 * made from the inode, and only then writes the target. FinishCopyBack opens that same name,
 * validates it through ReadRecord and copies again from the start, so it does not matter how far
 * the first copy got. Both drop the record only after CopyInto has flushed the target.
 */
#include "files/CopyBack.h"

#include <kestrel/Error.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/CopyFileData.h"

namespace kestrel::modID3 {

namespace {

constexpr const char* kPrefix = ".kestrel-redo-";
// Must stay equal to the length of kPrefix, as IsCopyBackName compares exactly this many
// characters.
constexpr std::size_t kPrefixLength = 14;
constexpr char kMagic[8] = {'K', 'e', 's', 't', 'r', 'e', 'l', 'C'};

// What follows the new content and the file's name in the record file.
struct Record {
    // `length` is the size of the new content and so also the offset where the name starts;
    // `check` covers the other four fields and the name.
    std::uint64_t device = 0, inode = 0, length = 0, nameLength = 0, check = 0;
};
// 8 bytes of magic and five 8-byte fields, 48 in all.
constexpr std::size_t kRecordSize = sizeof kMagic + 5 * 8;

// Leaves r.check out of the hash, so the value is the same before and after that field is filled
// in.
std::uint64_t Check(const Record& r, const std::string& name)
{
    std::uint64_t h = 0xcbf29ce484222325ULL; // FNV-1a
    const auto mix = [&h](const void* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(data)[i];
            h *= 0x100000001b3ULL;
        }
    };
    for (const std::uint64_t v : {r.device, r.inode, r.length, r.nameLength})
        mix(&v, sizeof v);
    mix(name.data(), name.size());
    return h;
}

// The field order must match Decode. The numbers are stored in the machine's own byte order.
std::array<char, kRecordSize> Encode(const Record& r)
{
    std::array<char, kRecordSize> out{};
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    const std::uint64_t fields[5] = {r.device, r.inode, r.length, r.nameLength, r.check};
    std::memcpy(out.data() + sizeof kMagic, fields, sizeof fields);
    return out;
}

bool Decode(const std::array<char, kRecordSize>& in, Record& r)
{
    if (std::memcmp(in.data(), kMagic, sizeof kMagic) != 0)
        return false;
    std::uint64_t fields[5];
    std::memcpy(fields, in.data() + sizeof kMagic, sizeof fields);
    r = Record{fields[0], fields[1], fields[2], fields[3], fields[4]};
    return true;
}

// Keeps the number of the first error and adds where the complete content lies.
[[noreturn]] void ThrowCopyStopped(const LockedFile& target, const Error& e)
{
    throw Error(e.number(), target.path() + ": the copy of the new content into the file stopped (" + e.what() +
                                "); the next Kestrel operation on the file finishes it from " + target.folderPath() +
                                "/" + CopyBackName(target.status().st_ino));
}

// Copies the first `length` bytes of `content` over the file and cuts it there.
void CopyInto(const LockedFile& target, const PosixFile& content, std::int64_t length)
{
    // Holes are copied as zeros here: skipping them would leave the target's old bytes in those
    // places.
    CopyFileData(content, 0, target.file(), 0, length, false);
    // Drops the old tail when the new content is shorter, say 800 bytes over 1000.
    if (::ftruncate(target.file().fd(), length) != 0)
        ThrowFileError(errno, target.path());
    // The callers unlink the record next; without this flush a power cut could leave a
    // half-written file and no record.
    target.file().sync();
}

// Room for a longer file, taken before the file is written so that a full
// disk stops the copy before it starts.
void ReserveRoom(const LockedFile& target, std::int64_t newLength)
{
    const std::int64_t length = target.length();
    // Growing from 1000 to 1500 bytes reserves 500 from offset 1000. KEEP_SIZE leaves the visible
    // length alone, so a later failure does not show a longer file. A file system without this
    // call goes on unreserved.
    if (newLength > length && ::fallocate(target.file().fd(), FALLOC_FL_KEEP_SIZE, length, newLength - length) != 0 &&
        errno != EOPNOTSUPP)
        ThrowFileError(errno, target.path());
}

// The record at the end of a record file and the name it holds; false when
// the file holds none that is whole.
bool ReadRecord(const PosixFile& content, Record& record, std::string& recordedName)
{
    struct stat st {};
    if (::fstat(content.fd(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const std::int64_t size = st.st_size;
    std::array<char, kRecordSize> encoded{};
    // The size test guards the offset below it, and nameLength is bounded before it sizes a
    // string. The parts must add up exactly: 1000 bytes of content and the name "song.mp3" make
    // 1000 + 8 + 48 = 1056.
    if (size < static_cast<std::int64_t>(kRecordSize) ||
        content.readAt(size - static_cast<std::int64_t>(kRecordSize), encoded.data(), encoded.size()) !=
            encoded.size() ||
        !Decode(encoded, record) || record.nameLength == 0 || record.nameLength > 4096 ||
        static_cast<std::uint64_t>(size) != record.length + record.nameLength + kRecordSize)
        return false;
    recordedName.assign(static_cast<std::size_t>(record.nameLength), '\0');
    // A name with a slash is refused, since it is looked up relative to the folder and must be an
    // entry of it.
    return content.readAt(static_cast<std::int64_t>(record.length), recordedName.data(), recordedName.size()) ==
               recordedName.size() &&
           record.check == Check(record, recordedName) && recordedName.find('/') == std::string::npos;
}

} // namespace

std::string CopyBackName(ino_t inode)
{
    // Room for the 16 hex digits of a 64-bit number and the terminator; inode 255 gives
    // ".kestrel-redo-ff".
    char hex[17];
    std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(inode));
    return kPrefix + std::string(hex);
}

bool IsCopyBackName(const std::string& entry)
{
    // The bare prefix is no match: at least one digit must follow, in lower case as CopyBackName
    // writes it.
    if (entry.size() <= kPrefixLength || entry.compare(0, kPrefixLength, kPrefix) != 0)
        return false;
    return entry.find_first_not_of("0123456789abcdef", kPrefixLength) == std::string::npos;
}

void CopyBack(const LockedFile& target, NewFileBeside& content, std::int64_t newLength)
{
    // This and the reservation run before the record gets its name, so a failure in either leaves
    // nothing to finish.
    CheckFileSizeLimit(target.path(), newLength);
    ReserveRoom(target, newLength);
    Record record{static_cast<std::uint64_t>(target.status().st_dev),
                  static_cast<std::uint64_t>(target.status().st_ino), static_cast<std::uint64_t>(newLength),
                  target.name().size(), 0};
    record.check = Check(record, target.name());
    const auto encoded = Encode(record);
    content.file().writeAt(newLength, target.name().data(), target.name().size());
    content.file().writeAt(newLength + static_cast<std::int64_t>(target.name().size()), encoded.data(), encoded.size());
    // Content and record must be on disk before the name appears, or a crash could leave a name
    // that leads to a torn record.
    content.file().sync();
    const std::string name = CopyBackName(target.status().st_ino);
    content.LinkAs(name);
    try {
        // From here on the target is partly overwritten. A failure throws past the unlink below,
        // which keeps the record for FinishCopyBack.
        CopyInto(target, content.file(), newLength);
    } catch (const Error& e) {
        ThrowCopyStopped(target, e);
    }
    (void)::unlinkat(target.folder(), name.c_str(), 0);
    SyncFolder(target.folder());
}

void FinishCopyBack(const LockedFile& target)
{
    const std::string name = CopyBackName(target.status().st_ino);
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a FIFO from hanging the open;
    // ReadRecord then accepts regular files only.
    const int fd = ::openat(target.folder(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    const PosixFile content(fd, target.folderPath() + "/" + name);
    Record record;
    std::string recordedName;
    // An invalid record is left where it is, and the target is not touched.
    if (!ReadRecord(content, record, recordedName))
        return;
    // The record must be this file's: its device and inode, and the name it
    // was made through standing for it still (an inode number is reused
    // once a file is gone).
    struct stat named {};
    if (record.device != target.status().st_dev || record.inode != target.status().st_ino ||
        ::fstatat(target.folder(), recordedName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_ino != target.status().st_ino || named.st_dev != target.status().st_dev)
        return;
    // If this throws, the record stays and a later call starts the copy afresh.
    CopyInto(target, content, static_cast<std::int64_t>(record.length));
    (void)::unlinkat(target.folder(), name.c_str(), 0);
    SyncFolder(target.folder());
}

// Reports the recorded name without checking that it still leads to the same inode; FinishCopyBack
// does that before it writes.
std::string CopyBackTarget(int folder, const std::string& name)
{
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    const PosixFile content(fd, name);
    Record record;
    std::string recordedName;
    return ReadRecord(content, record, recordedName) ? recordedName : std::string();
}

} // namespace kestrel::modID3
