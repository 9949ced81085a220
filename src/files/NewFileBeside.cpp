#include "files/NewFileBeside.h"

#include <kestrel/Error.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::modID3 {

namespace {

constexpr const char* kMarker = ".kestrel-";
constexpr std::size_t kMarkerLength = 9;
constexpr std::size_t kUniqueLength = 6;
constexpr const char kUniqueCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool IsUniqueCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string UniqueCharacters()
{
    unsigned char random[kUniqueLength];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        std::random_device device;
        for (unsigned char& byte : random)
            byte = static_cast<unsigned char>(device());
    }
    std::string out;
    for (unsigned char byte : random)
        out.push_back(kUniqueCharacters[byte % (sizeof kUniqueCharacters - 1)]);
    return out;
}

// The new file never gets less than the old one's folder would give it:
// the mode is set from the old file once the owner is known.
int CreateUnnamed(int folder)
{
    return ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
}

// Errors with which a file system tells that it has no O_TMPFILE.
bool NoUnnamedFiles(int err)
{
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL || err == ENOENT;
}

} // namespace

std::string SiblingName(const std::string& name)
{
    std::size_t keep = NAME_MAX - 1 - kMarkerLength - kUniqueLength;
    if (name.size() > keep) {
        // Not inside a UTF-8 sequence: back up over continuation bytes.
        while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
            --keep;
    } else {
        keep = name.size();
    }
    return "." + name.substr(0, keep) + kMarker + UniqueCharacters();
}

bool IsSiblingName(const std::string& entry)
{
    const std::size_t suffix = kMarkerLength + kUniqueLength;
    if (entry.size() < 2 + suffix || entry[0] != '.' ||
        entry.compare(entry.size() - suffix, kMarkerLength, kMarker) != 0)
        return false;
    for (std::size_t i = entry.size() - kUniqueLength; i < entry.size(); ++i)
        if (!IsUniqueCharacter(entry[i]))
            return false;
    return true;
}

void SyncFolder(int folder)
{
    (void)::fsync(folder);
}

bool& NewFileBeside::UnnamedFiles()
{
    static bool unnamed = true;
    return unnamed;
}

NewFileBeside::NewFileBeside(const LockedFile& target) : target_(target)
{
    int fd = UnnamedFiles() ? CreateUnnamed(target.folder()) : -1;
    if (fd < 0 && (!UnnamedFiles() || NoUnnamedFiles(errno))) {
        // A name already taken is tried again with other characters.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            const std::string name = SiblingName(target.name());
            fd = ::openat(target.folder(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0)
                name_ = name;
            else if (errno != EEXIST)
                break;
        }
    }
    if (fd < 0)
        ThrowFileError(errno, target.folderPath());
    // For the moment between its link and its rename even an unnamed one has a name.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    file_ = PosixFile(fd, name_.empty() ? target.folderPath() + "/(new file)" : target.folderPath() + "/" + name_);
}

NewFileBeside::~NewFileBeside()
{
    if (!name_.empty())
        (void)::unlinkat(target_.folder(), name_.c_str(), 0);
}

int NewFileBeside::LinkUnnamed(const std::string& name)
{
    // AT_EMPTY_PATH needs a capability on older kernels; the descriptor's
    // entry in /proc does not.
    if (::linkat(file_.fd(), "", target_.folder(), name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    const std::string self = "/proc/self/fd/" + std::to_string(file_.fd());
    if (::linkat(AT_FDCWD, self.c_str(), target_.folder(), name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

// The name given to the new file must still be it: in a folder that others
// may write, their file could have taken its place.
void NewFileBeside::CheckNamed() const
{
    struct stat named {
    }, own{};
    if (::fstatat(target_.folder(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(file_.fd(), &own) != 0 || named.st_dev != own.st_dev || named.st_ino != own.st_ino)
        throw Error(kPathFileAccessError, target_.folderPath() + "/" + name_ + ": the new file was replaced");
}

void NewFileBeside::ReplaceTarget()
{
    if (name_.empty()) {
        // Linux cannot link an unnamed file over a name: it gets a unique
        // name first, for the moment until the rename.
        for (int attempt = 0;; ++attempt) {
            const std::string name = SiblingName(target_.name());
            const int err = LinkUnnamed(name);
            if (err == 0) {
                name_ = name;
                break;
            }
            if (err != EEXIST || attempt == 100)
                ThrowFileError(err, target_.folderPath());
        }
    }
    CheckNamed();
    if (::renameat(target_.folder(), name_.c_str(), target_.folder(), target_.name().c_str()) != 0)
        ThrowFileError(errno, target_.path());
    name_.clear();
    SyncFolder(target_.folder());
}

void NewFileBeside::LinkAs(const std::string& name)
{
    if (name_.empty()) {
        if (const int err = LinkUnnamed(name); err != 0)
            ThrowFileError(err, target_.folderPath() + "/" + name);
    } else {
        CheckNamed();
        if (::linkat(target_.folder(), name_.c_str(), target_.folder(), name.c_str(), 0) != 0)
            ThrowFileError(errno, target_.folderPath() + "/" + name);
        (void)::unlinkat(target_.folder(), name_.c_str(), 0);
        name_.clear();
    }
    SyncFolder(target_.folder());
}

} // namespace kestrel::modID3
