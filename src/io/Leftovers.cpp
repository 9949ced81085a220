#include <kestrel/Error.h>
#include <kestrel/Leftovers.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "io/CopyBack.h"
#include "io/LockedFile.h"
#include "io/NewFileBeside.h"
#include "io/PosixFile.h"
#include "io/modID3.h"

namespace kestrel {

namespace fs = std::filesystem;

namespace {

using OpenFileSet = std::set<std::pair<dev_t, ino_t>>;

// A write of an older Kestrel took seconds at most; a leftover this much
// older than now is no live write's.
constexpr std::time_t kRecentSeconds = 300;

// TempFileName's names: "ID3" and mkstemp's six characters.
bool IsTagCopyName(const std::string& name)
{
    if (name.size() != 9 || name.compare(0, 3, "ID3") != 0)
        return false;
    for (std::size_t i = 3; i < 9; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// NewFileBeside makes its folders of its own with the fallback name of a
// new file and mode 0700.
bool IsPrivateFolder(const fs::path& path)
{
    struct stat st {};
    return modID3::IsSiblingName(path.filename().string()) && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_mode & 077) == 0;
}

void AddIfLeftover(const fs::path& path, bool temporaryFolder, std::vector<Leftover>& out)
{
    const std::string name = path.filename().string();
    std::error_code ec;
    // A record of another kind of file is listed, to be refused.
    if (!temporaryFolder && modID3::IsCopyBackName(name)) {
        out.push_back({path.string(), Leftover::Kind::Record});
        return;
    }
    if (!fs::is_regular_file(fs::symlink_status(path, ec)))
        return;
    if (temporaryFolder && IsTagCopyName(name))
        out.push_back({path.string(), Leftover::Kind::TagCopy});
    else if (!temporaryFolder && modID3::IsSiblingName(name))
        out.push_back({path.string(), Leftover::Kind::NewFile});
}

void WalkFolder(const fs::path& folder, bool recursive, std::vector<Leftover>& out)
{
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code statError;
        const fs::path& path = it->path();
        if (it->symlink_status(statError).type() != fs::file_type::directory ||
            modID3::IsCopyBackName(path.filename().string()))
            AddIfLeftover(path, false, out);
        else if (IsPrivateFolder(path))
            out.push_back({path.string(), Leftover::Kind::PrivateFolder});
        else if (recursive)
            WalkFolder(path, recursive, out);
    }
}

// Every file and folder that some other process this one may look at holds
// open, by device and inode, from the descriptors in /proc.
OpenFileSet OpenFiles()
{
    OpenFileSet open;
    const std::string self = std::to_string(::getpid());
    std::error_code ec;
    for (fs::directory_iterator process("/proc", ec); !ec && process != fs::directory_iterator();
         process.increment(ec)) {
        const std::string pid = process->path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
            continue;
        std::error_code fdError;
        for (fs::directory_iterator fd(process->path() / "fd", fdError); !fdError && fd != fs::directory_iterator();
             fd.increment(fdError)) {
            struct stat st {};
            if (::stat(fd->path().c_str(), &st) == 0)
                open.insert({st.st_dev, st.st_ino});
        }
    }
    return open;
}

// A live write of this Kestrel locks its new file and holds it, and its
// private folder, open; the lock taken here is held on while the name goes,
// so that no such write can take the file up meanwhile.
bool InUse(int fd, const OpenFileSet& open)
{
    struct stat st {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0)
        return true;
    return std::time(nullptr) - st.st_mtime < kRecentSeconds || open.contains({st.st_dev, st.st_ino});
}

std::string ErrnoText()
{
    return std::strerror(errno);
}

CleanOutcome Finish(const Leftover& leftover, bool dryRun, std::string& message)
{
    const fs::path path(leftover.path);
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string why = folder < 0 ? ErrnoText() : "";
    const std::string target = folder < 0 ? std::string() : modID3::CopyBackTarget(folder, path.filename(), why);
    if (folder >= 0)
        ::close(folder);
    if (target.empty()) {
        message = why + ": not acted on, left as it is";
        return CleanOutcome::Failed;
    }
    if (dryRun)
        return CleanOutcome::Finished;
    try {
        const modID3::LockedFile finished((path.parent_path() / target).string());
    } catch (const Error& e) {
        message = e.what();
        return CleanOutcome::Failed;
    }
    if (fs::exists(path)) {
        message = "is no longer the record of " + target + "; left as it is";
        return CleanOutcome::Failed;
    }
    return CleanOutcome::Finished;
}

CleanOutcome RemoveFile(const Leftover& leftover, bool dryRun, std::string& message)
{
    const int fd = ::open(leftover.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        message = ErrnoText();
        return CleanOutcome::Failed;
    }
    const PosixFile file(fd, leftover.path);
    if (InUse(file.fd(), OpenFiles()))
        return CleanOutcome::InUse;
    if (!dryRun && ::unlink(leftover.path.c_str()) != 0) {
        message = ErrnoText();
        return CleanOutcome::Failed;
    }
    return CleanOutcome::Removed;
}

// The new files in a private folder, each open and locked while it is
// looked at and removed.
struct FolderEntries {
    std::vector<std::pair<std::string, PosixFile>> files;
    std::string foreign; // an entry that is no new file of Kestrel's
    bool inUse = false;
};

FolderEntries ReadEntries(const PosixFile& folder, const OpenFileSet& open)
{
    FolderEntries entries;
    const int listing = ::dup(folder.fd());
    DIR* dir = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        entries.foreign = ErrnoText();
        return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        const int fd = modID3::IsSiblingName(name) &&
                               ::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                               S_ISREG(st.st_mode)
                           ? ::openat(folder.fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                           : -1;
        if (fd < 0) {
            entries.foreign = name;
            break;
        }
        PosixFile& file = entries.files.emplace_back(name, PosixFile(fd, folder.name() + "/" + name)).second;
        entries.inUse = entries.inUse || InUse(file.fd(), open);
    }
    ::closedir(dir);
    return entries;
}

// A private folder that a killed write left: it goes with the new files in
// it, and only when it holds nothing else and nothing in use. It is reached
// through its descriptor, and removed by name only while the name still
// stands for it: someone who can write the folder above may rename others
// in its place.
CleanOutcome RemovePrivateFolder(const Leftover& leftover, bool dryRun, std::string& message)
{
    const fs::path path(leftover.path);
    const int above = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (above < 0) {
        message = ErrnoText();
        return CleanOutcome::Failed;
    }
    const PosixFile parent(above, path.parent_path().string());
    const int fd = ::openat(parent.fd(), path.filename().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        message = ErrnoText();
        return CleanOutcome::Failed;
    }
    const PosixFile folder(fd, leftover.path);
    struct stat own {};
    if (::fstat(folder.fd(), &own) != 0 || (own.st_mode & 077) != 0) {
        message = "is no folder of a Kestrel write (others may use it); left as it is";
        return CleanOutcome::Failed;
    }
    const OpenFileSet open = OpenFiles();
    if (std::time(nullptr) - own.st_mtime < kRecentSeconds || open.contains({own.st_dev, own.st_ino}))
        return CleanOutcome::InUse;
    const FolderEntries entries = ReadEntries(folder, open);
    if (!entries.foreign.empty()) {
        message = "holds " + entries.foreign + ", which is no new file of a Kestrel write; left as it is";
        return CleanOutcome::Failed;
    }
    if (entries.inUse)
        return CleanOutcome::InUse;
    if (dryRun)
        return CleanOutcome::Removed;
    for (const auto& [name, file] : entries.files) {
        if (::unlinkat(folder.fd(), name.c_str(), 0) != 0) {
            message = name + ": " + ErrnoText();
            return CleanOutcome::Failed;
        }
    }
    struct stat named {};
    if (::fstatat(parent.fd(), path.filename().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != own.st_dev || named.st_ino != own.st_ino) {
        message = "was renamed away while it was cleaned; its files are gone, the folder is left";
        return CleanOutcome::Failed;
    }
    if (::unlinkat(parent.fd(), path.filename().c_str(), AT_REMOVEDIR) != 0) {
        message = ErrnoText();
        return CleanOutcome::Failed;
    }
    modID3::SyncFolder(parent.fd());
    return CleanOutcome::Removed;
}

} // namespace

std::vector<Leftover> FindLeftovers(const std::vector<std::string>& folders, bool recursive)
{
    std::vector<Leftover> out;
    for (const std::string& folder : folders)
        WalkFolder(folder, recursive, out);
    std::error_code ec;
    for (fs::directory_iterator it(modID3::TempPath(), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        AddIfLeftover(it->path(), true, out);
    return out;
}

CleanOutcome CleanLeftover(const Leftover& leftover, bool dryRun, std::string& message)
{
    try {
        switch (leftover.kind) {
        case Leftover::Kind::Record:
            return Finish(leftover, dryRun, message);
        case Leftover::Kind::PrivateFolder:
            return RemovePrivateFolder(leftover, dryRun, message);
        case Leftover::Kind::NewFile:
        case Leftover::Kind::TagCopy:
            return RemoveFile(leftover, dryRun, message);
        }
    } catch (const std::exception& e) {
        message = e.what();
    }
    return CleanOutcome::Failed;
}

} // namespace kestrel
