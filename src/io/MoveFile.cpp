/*
 * Moves a file to a name that must not exist yet: by one rename where the kernel can do it, else
 * by a copy between file systems. The copy creates the new name exclusively, fills it, carries
 * over the mode and times, and is flushed before the source is unlinked, so that a crash in
 * between finds the source still there. Until that unlink succeeds, an exception takes the new
 * name away again.
 */
#include <kestrel/Error.h>
#include <kestrel/MoveFile.h>

#include "io/CopyAttributes.h"
#include "io/CopyFileData.h"
#include "io/NewFileBeside.h"
#include "io/PosixFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

[[noreturn]] void Refuse(int err, const std::string& to)
{
    throw Error(ErrorNumberFromErrno(err),
                to + ": " +
                    (err == EEXIST ? std::string("a file of that name is there") : std::string(std::strerror(err))));
}

void SyncFolderOf(const std::string& name)
{
    // A bare name such as "a.mp3" has an empty parent, so "." is opened; a folder that cannot be
    // opened is skipped without an error.
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        modID3::SyncFolder(fd);
        ::close(fd);
    }
}

// The new name while it is being written: removed again unless kept.
class NewName {
public:
    explicit NewName(std::string name) : name_(std::move(name)) {}
    ~NewName()
    {
        if (!kept_)
            (void)::unlink(name_.c_str());
    }
    NewName(const NewName&) = delete;
    NewName& operator=(const NewName&) = delete;

    void Keep() { kept_ = true; }

private:
    std::string name_;
    bool kept_ = false;
};

void CopyAcross(const std::string& from, const std::string& to)
{
    const auto notRegular = [&] {
        return Error(kPathFileAccessError,
                     to + ": on another file system, where only a regular file can be copied, and " + from +
                         " is none");
    };
    // O_NONBLOCK keeps a FIFO from blocking the open until a writer comes; the check of its type
    // then refuses it.
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (in < 0 && errno == ELOOP)
        throw notRegular();
    if (in < 0)
        ThrowFileError(errno, from);
    const PosixFile source(in, from);
    struct stat st {};
    if (::fstat(source.fd(), &st) != 0)
        ThrowFileError(errno, from);
    if (!S_ISREG(st.st_mode))
        throw notRegular();

    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        Refuse(errno, to);
    // Guarded only once O_EXCL has created it, so a failure here never unlinks a file that was
    // there before.
    NewName name(to);
    PosixFile target(out, to);
    CheckFileSizeLimit(to, st.st_size);
    modID3::CopyFileData(source, 0, target, 0, st.st_size, true);
    if (::ftruncate(target.fd(), st.st_size) != 0)
        ThrowFileError(errno, to);
    // Only root may give a file away; anyone else makes the copy their own,
    // and then without the set-user and set-group bits.
    const bool owned = ::fchown(target.fd(), st.st_uid, st.st_gid) == 0;
    // Follows the chown, which may clear the set-user and set-group bits: 04755 stays 04755 with
    // the owner kept, else becomes 0755.
    if (::fchmod(target.fd(), st.st_mode & (owned ? 07777 : 0777)) != 0)
        ThrowFileError(errno, to);
    // Where the other file system takes them: tmpfs, for one, refuses
    // security labels of another kind.
    (void)modID3::CopyAttributes(source.fd(), target.fd());
    // Set after the data, since writing changes the modification time.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(target.fd(), times) != 0)
        ThrowFileError(errno, to);
    target.sync();
    target.close();
    SyncFolderOf(to);
    if (::unlink(from.c_str()) != 0) {
        const int err = errno;
        throw Error(ErrorNumberFromErrno(err),
                    from + ": " + std::strerror(err) + " to remove it from its folder, so " + to + " is not kept");
    }
    name.Keep();
    SyncFolderOf(from);
}

} // namespace

void MoveFile(const std::string& from, const std::string& to)
{
    // The kernel checks and renames in one step, so a file appearing at `to` meanwhile is not
    // overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return;
    if (errno != EXDEV)
        Refuse(errno, to);
    CopyAcross(from, to);
}

} // namespace kestrel
