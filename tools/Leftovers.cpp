/*
 * Finds files that interrupted tag writes left behind, and removes them or finishes the write.
 * FindLeftovers looks through the given folders for copy-back records and new files, and through
 * the temporary folder for tag copies, and gives each hit a kind. CleanLeftover acts on that kind:
 * a record goes to Finish, which completes the copy through LockedFile, while the others are
 * unlinked once no lock, recent change or open descriptor points to a write in progress.
 */
#include "Leftovers.h"

#include <kestrel/Error.h>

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

#include "files/CopyBack.h"
#include "files/LockedFile.h"
#include "files/NewFileBeside.h"
#include "files/modID3.h"

namespace kestrel::tool {

namespace fs = std::filesystem;

namespace {

// A write of an older Kestrel took seconds at most; a leftover this much
// older than now is no live write's.
constexpr std::time_t kRecentSeconds = 300;

// TempFileName's names: "ID3" and mkstemp's six characters.
bool IsTagCopyName(const std::string& name)
{
    // ID3aB3x9Z passes; ID3v2.txt has nine characters too but fails at the dot.
    if (name.size() != 9 || name.compare(0, 3, "ID3") != 0)
        return false;
    for (std::size_t i = 3; i < 9; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

void AddIfLeftover(const fs::path& path, bool temporaryFolder, std::vector<Leftover>& out)
{
    const std::string name = path.filename().string();
    std::error_code ec;
    // A record of another kind of file is listed, to be refused.
    if (!temporaryFolder && modID3::IsCopyBackName(name)) {
        out.push_back({path.string(), Leftover::Kind::CopyBack});
        return;
    }
    // symlink_status does not follow links, so a link with a fitting name is passed over, as is a
    // file that has gone since.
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
    // An error ends the walk of this folder without a throw, so an unreadable folder just adds
    // nothing.
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code statError;
        // Links to folders are not entered, so the recursion cannot run in a circle. A folder
        // named like a copy-back record is not walked but listed.
        if (it->symlink_status(statError).type() == fs::file_type::directory &&
            !modID3::IsCopyBackName(it->path().filename().string())) {
            if (recursive)
                WalkFolder(it->path(), recursive, out);
        } else {
            AddIfLeftover(it->path(), false, out);
        }
    }
}

// Every file that some other process this one may look at holds open, by
// device and inode, from the descriptors in /proc.
std::set<std::pair<dev_t, ino_t>> OpenFiles()
{
    std::set<std::pair<dev_t, ino_t>> open;
    const std::string self = std::to_string(::getpid());
    std::error_code ec;
    for (fs::directory_iterator process("/proc", ec); !ec && process != fs::directory_iterator();
         process.increment(ec)) {
        const std::string pid = process->path().filename().string();
        // Process folders have names of digits only. This process is left out because
        // CleanLeftover itself holds the file open during the scan.
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
            continue;
        std::error_code fdError;
        for (fs::directory_iterator fd(process->path() / "fd", fdError); !fdError && fd != fs::directory_iterator();
             fd.increment(fdError)) {
            struct stat st {};
            // stat follows the descriptor's link to the open file, so the match does not depend on
            // its path.
            if (::stat(fd->path().c_str(), &st) == 0)
                open.insert({st.st_dev, st.st_ino});
        }
    }
    return open;
}

CleanOutcome Finish(const Leftover& leftover, bool dryRun, std::string& message)
{
    const fs::path path(leftover.path);
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string why = folder < 0 ? std::strerror(errno) : "";
    const std::string target = folder < 0 ? std::string() : modID3::CopyBackTarget(folder, path.filename(), why);
    if (folder >= 0)
        ::close(folder);
    // An empty target means that the record was refused or its folder could not be opened; why
    // holds the reason.
    if (target.empty()) {
        message = why + ": not acted on, left as it is";
        return CleanOutcome::Failed;
    }
    if (dryRun)
        return CleanOutcome::Finished;
    try {
        // Constructing the LockedFile on the target is what finishes the copy; the object has no
        // other use here.
        const modID3::LockedFile finished((path.parent_path() / target).string());
    } catch (const Error& e) {
        message = e.what();
        return CleanOutcome::Failed;
    }
    // A finished copy takes its record away, so one that is still there was not acted on.
    if (fs::exists(path)) {
        message = "is no longer the record of " + target + "; left as it is";
        return CleanOutcome::Failed;
    }
    return CleanOutcome::Finished;
}

} // namespace

std::vector<Leftover> FindLeftovers(const std::vector<std::string>& folders, bool recursive)
{
    std::vector<Leftover> out;
    for (const std::string& folder : folders)
        WalkFolder(folder, recursive, out);
    std::string temporary = modID3::TempPath();
    std::error_code ec;
    for (fs::directory_iterator it(temporary, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        AddIfLeftover(it->path(), true, out);
    return out;
}

CleanOutcome CleanLeftover(const Leftover& leftover, bool dryRun, std::string& message)
{
    if (leftover.kind == Leftover::Kind::CopyBack)
        return Finish(leftover, dryRun, message);
    // O_NOFOLLOW refuses a link under this name, and O_NONBLOCK keeps the open from waiting on a
    // FIFO.
    const int fd = ::open(leftover.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        message = std::strerror(errno);
        return CleanOutcome::Failed;
    }
    struct stat st {};
    // A live write of this Kestrel locks its new file; the lock is held on
    // while the name goes, so no such write can take it up meanwhile.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    // A failed fstat counts as recent, so st is not used below without being filled. A file
    // changed 299 seconds ago is kept, one of 300 seconds is not recent any more.
    const bool recent = ::fstat(fd, &st) != 0 || std::time(nullptr) - st.st_mtime < kRecentSeconds;
    CleanOutcome outcome = CleanOutcome::InUse;
    // The scan of /proc comes last, so it runs only when the cheaper checks have passed. A dry run
    // gives Removed without the unlink.
    if (!locked && !recent && !OpenFiles().contains({st.st_dev, st.st_ino})) {
        outcome = CleanOutcome::Removed;
        if (!dryRun && ::unlink(leftover.path.c_str()) != 0) {
            message = std::strerror(errno);
            outcome = CleanOutcome::Failed;
        }
    }
    ::close(fd);
    return outcome;
}

} // namespace kestrel::tool
