#include "io/ResolveName.h"

#include <kestrel/Error.h>
#include <kestrel/SymbolicLinks.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "io/FolderWriters.h"

namespace kestrel::modID3 {

namespace {

// The kernel's MAXSYMLINKS.
constexpr int kMostLinks = 40;

// The components of `path` in reverse order, to be taken from the back; a
// name ending in '/' must be a folder, which "." at its end asks for.
void PushComponents(const std::string& path, std::vector<std::string>& pending)
{
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t slash = path.find('/', at);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > at)
            parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    if (!path.empty() && path.back() == '/' && !parts.empty())
        parts.emplace_back(".");
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

std::string Joined(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

PosixFile OpenPath(int at, const std::string& name, const std::string& shown, int flags = 0)
{
    const int fd = ::openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC | flags);
    if (fd < 0)
        ThrowFileError(errno, shown);
    return PosixFile(fd, shown);
}

std::string LinkTarget(const PosixFile& link)
{
    std::string target(4096, '\0');
    const ssize_t n = ::readlinkat(link.fd(), "", target.data(), target.size());
    if (n < 0)
        ThrowFileError(errno, link.name());
    if (n == 0 || static_cast<std::size_t>(n) >= target.size())
        ThrowFileError(n == 0 ? ENOENT : ENAMETOOLONG, link.name());
    target.resize(static_cast<std::size_t>(n));
    return target;
}

// The rule of protected_symlinks for sticky folders, for every folder that
// someone else can write.
void CheckLink(const struct stat& link, const PosixFile& folder, const std::string& shown)
{
    if (link.st_uid == ::geteuid() || link.st_uid == 0)
        return;
    struct stat st {};
    if (::fstat(folder.fd(), &st) != 0)
        ThrowFileError(errno, folder.name());
    if (OthersCanWrite(folder.fd(), st))
        throw RefusedLink(kPermissionDenied, shown + ": a symbolic link of user " + std::to_string(link.st_uid) +
                                                 " in a folder that others can write: not followed");
}

// Most names hold no link at all: the kernel's own walk then finds their
// folder in one call (openat2 refusing every link, Linux 5.6 and later) and
// the walk here is not needed. False where it is: a link on the way, a name
// that ends in a folder, an error to be told by the walk, no openat2.
bool ResolvedWithoutLinks(const std::string& FileName, ResolvedName& out)
{
    const std::size_t slash = FileName.find_last_of('/');
    const std::string name = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : FileName.substr(0, slash);
    struct open_how how {};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how);
    if (fd < 0)
        return false;
    PosixFile held(static_cast<int>(fd), folder);
    const int node = ::openat(held.fd(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (node < 0)
        return false;
    out.node = PosixFile(node, FileName);
    if (::fstat(node, &out.status) != 0 || S_ISLNK(out.status.st_mode))
        return false;
    out.folder = std::move(held);
    out.folderPath = slash == std::string::npos ? "" : folder;
    out.name = name;
    return true;
}

} // namespace

ResolvedName ResolveName(const std::string& FileName)
{
    if (FileName.empty())
        throw Error(kBadFileName, "Bad file name: the name is empty");
    if (ResolvedName direct; ResolvedWithoutLinks(FileName, direct))
        return direct;
    const bool absolute = FileName[0] == '/';
    ResolvedName out;
    out.folderPath = absolute ? "/" : "";
    out.folder = OpenPath(AT_FDCWD, absolute ? "/" : ".", absolute ? "/" : ".", O_DIRECTORY);
    std::vector<std::string> pending;
    PushComponents(FileName, pending);
    if (pending.empty())
        throw Error(kPathFileAccessError, FileName + ": not a regular file");
    int links = 0;
    while (!pending.empty()) {
        std::string name = std::move(pending.back());
        pending.pop_back();
        const std::string shown = Joined(out.folderPath, name);
        if (pending.empty() && (name == "." || name == "..")) {
            // A folder: the caller finds no regular file there.
            out.node = OpenPath(out.folder.fd(), name, shown, O_DIRECTORY);
            if (::fstat(out.node.fd(), &out.status) != 0)
                ThrowFileError(errno, shown);
            out.name = std::move(name);
            return out;
        }
        if (name == ".")
            continue;
        PosixFile node = OpenPath(out.folder.fd(), name, shown);
        struct stat st {};
        if (::fstat(node.fd(), &st) != 0)
            ThrowFileError(errno, shown);
        if (S_ISLNK(st.st_mode)) {
            CheckLink(st, out.folder, shown);
            if (++links > kMostLinks)
                ThrowFileError(ELOOP, FileName);
            const std::string target = LinkTarget(node);
            if (target[0] == '/') {
                out.folder = OpenPath(AT_FDCWD, "/", "/", O_DIRECTORY);
                out.folderPath = "/";
            }
            PushComponents(target, pending);
            continue;
        }
        if (pending.empty()) {
            out.name = std::move(name);
            out.node = std::move(node);
            out.status = st;
            return out;
        }
        if (!S_ISDIR(st.st_mode))
            ThrowFileError(ENOTDIR, shown);
        out.folder = std::move(node);
        out.folderPath = shown;
    }
    // A link whose target is "/" or a run of slashes.
    throw Error(kPathFileAccessError, FileName + ": not a regular file");
}

} // namespace kestrel::modID3

void kestrel::CheckSymbolicLinks(const std::string& FileName)
{
    try {
        (void)modID3::ResolveName(FileName);
    } catch (const modID3::RefusedLink& e) {
        throw Error(e.number(), e.what());
    } catch (const Error&) {
        // Where the name leads nowhere the operation on it says so.
    }
}
