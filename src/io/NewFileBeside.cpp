#include "io/NewFileBeside.h"

#include <kestrel/Error.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/FolderWriters.h"

namespace kestrel::modID3 {

namespace {

constexpr const char* kMarker = ".kestrel-";
constexpr std::size_t kMarkerLength = 9;
constexpr std::size_t kUniqueLength = 6;
// Names tried before a folder counts as one where none can be made.
constexpr int kAttempts = 100;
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
    struct stat folder {};
    shared_ = ::fstat(target.folder(), &folder) == 0 && OthersCanWrite(target.folder(), folder);
    int fd = UnnamedFiles() ? CreateUnnamed(target.folder()) : -1;
    if (fd < 0 && (!UnnamedFiles() || NoUnnamedFiles(errno))) {
        if (shared_)
            MakePrivateFolder();
        const int in = home();
        // A name already taken is tried again with other characters.
        for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
            const std::string name = SiblingName(target.name());
            fd = ::openat(in, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0)
                name_ = name;
            else if (errno != EEXIST)
                break;
        }
    }
    if (fd < 0) {
        const int err = errno;
        RemovePrivateFolder();
        ThrowFileError(err, target.folderPath());
    }
    // For the moment between its link and its rename even an unnamed one has a name.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    file_ = PosixFile(fd, name_.empty() ? target.folderPath() + "/(new file)" : homePath() + "/" + name_);
}

NewFileBeside::~NewFileBeside()
{
    if (!name_.empty())
        (void)::unlinkat(home(), name_.c_str(), 0);
    RemovePrivateFolder();
}

// In a folder that others can write, any of them may rename another entry
// over a name that this process gave its new file, between that name's
// check and the rename that puts the file in place (a watcher of the folder
// sees the name appear): every such write would fail, or rename their entry
// over the song. The new file is named in a folder of its own instead (an
// unnamed one only for its rename, a named one from the start), mode 0700
// and this process's user's, which nobody else can change, and the rename
// takes it from there through the folder's descriptor. Someone may rename
// that folder itself away; the descriptor still reaches it.
void NewFileBeside::MakePrivateFolder()
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::string name = SiblingName(target_.name());
        if (::mkdirat(target_.folder(), name.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            ThrowFileError(errno, target_.folderPath());
        }
        const int fd = ::openat(target_.folder(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) {
            private_ = PosixFile(fd, target_.folderPath() + "/" + name);
            privateName_ = name;
            return;
        }
        // Another folder took the name at once: it is not ours to use or remove.
        if (fd >= 0)
            ::close(fd);
    }
    throw Error(kPathFileAccessError, target_.folderPath() +
                                          ": no folder of its own could be made for the new file: someone who can "
                                          "write this folder keeps taking the names");
}

// The folder is removed by its name, so only where that still is the folder
// made: another one put there is left alone.
void NewFileBeside::RemovePrivateFolder()
{
    if (!private_.isOpen())
        return;
    struct stat own {
    }, named{};
    if (::fstat(private_.fd(), &own) == 0 &&
        ::fstatat(target_.folder(), privateName_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        own.st_dev == named.st_dev && own.st_ino == named.st_ino)
        (void)::unlinkat(target_.folder(), privateName_.c_str(), AT_REMOVEDIR);
    private_.close();
}

int NewFileBeside::home() const
{
    return private_.isOpen() ? private_.fd() : target_.folder();
}

std::string NewFileBeside::homePath() const
{
    return private_.isOpen() ? private_.name() : target_.folderPath();
}

int NewFileBeside::LinkUnnamed(int folder, const std::string& name)
{
    // AT_EMPTY_PATH needs a capability on older kernels; the descriptor's
    // entry in /proc does not.
    if (::linkat(file_.fd(), "", folder, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    const std::string self = "/proc/self/fd/" + std::to_string(file_.fd());
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno;
}

// The name given to the new file must still be it. Nobody else can write
// the folder that holds it, so this guards against a fault, not a person.
void NewFileBeside::CheckNamed() const
{
    struct stat named {
    }, own{};
    if (::fstatat(home(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(file_.fd(), &own) != 0 ||
        named.st_dev != own.st_dev || named.st_ino != own.st_ino)
        throw Error(kPathFileAccessError, homePath() + "/" + name_ + ": the new file was replaced");
}

void NewFileBeside::ReplaceTarget()
{
    if (name_.empty()) {
        // Linux cannot link an unnamed file over a name: it gets a unique
        // name first, for the moment until the rename.
        if (shared_)
            MakePrivateFolder();
        for (int attempt = 0;; ++attempt) {
            const std::string name = SiblingName(target_.name());
            const int err = LinkUnnamed(home(), name);
            if (err == 0) {
                name_ = name;
                break;
            }
            if (err != EEXIST || attempt == kAttempts)
                ThrowFileError(err, target_.folderPath());
        }
    }
    CheckNamed();
    if (::renameat(home(), name_.c_str(), target_.folder(), target_.name().c_str()) != 0)
        ThrowFileError(errno, target_.path());
    name_.clear();
    SyncFolder(target_.folder());
}

void NewFileBeside::LinkAs(const std::string& name)
{
    if (name_.empty()) {
        if (const int err = LinkUnnamed(target_.folder(), name); err != 0)
            ThrowFileError(err, target_.folderPath() + "/" + name);
    } else {
        CheckNamed();
        if (::linkat(home(), name_.c_str(), target_.folder(), name.c_str(), 0) != 0)
            ThrowFileError(errno, target_.folderPath() + "/" + name);
        (void)::unlinkat(home(), name_.c_str(), 0);
        name_.clear();
    }
    SyncFolder(target_.folder());
}

} // namespace kestrel::modID3
