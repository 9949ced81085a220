/*
 * Finds and reads an image in a folder by a list of name patterns, and writes image bytes there
 * under a given name. Reading sorts the folder's listing and tries the patterns in their order;
 * failures are thrown. Writing and its check without a write share two steps: the folder is
 * opened, then the name is judged relative to that descriptor. The write fills a temporary file in
 * the same folder and gives it the final name last, so a failure before that leaves an existing
 * file as it was.
 */
#include "CoverFiles.h"

#include "OutputFile.h"
#include "RegularFile.h"

#include <kestrel/Error.h>
#include <kestrel/SymbolicLinks.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::tool {

namespace {

std::string LowerAscii(std::string text)
{
    // Bytes from 0x80 up stay as they are, so UTF-8 names are not altered under any locale; the
    // unsigned parameter keeps negative values away from tolower.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return c < 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
    });
    return text;
}

// Owns the directory stream, null after a failed opendir; no copies, so it is closed once.
struct Folder {
    explicit Folder(DIR* d) : dir(d) {}
    ~Folder()
    {
        if (dir != nullptr)
            ::closedir(dir);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    DIR* dir;
};

// Owns a descriptor, where a negative one stands for a failed open and is not closed.
struct Descriptor {
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

[[noreturn]] void ThrowErrno(int err, const std::string& name)
{
    throw Error(ErrorNumberFromErrno(err), name + ": " + std::strerror(err));
}

std::vector<std::string> Entries(const std::string& folder)
{
    const Folder listing(::opendir(folder.c_str()));
    if (listing.dir == nullptr)
        ThrowErrno(errno, folder);
    std::vector<std::string> entries;
    while (const dirent* entry = ::readdir(listing.dir))
        entries.emplace_back(entry->d_name);
    // readdir promises no order. Sorting by bytes makes the choice repeatable: "front.jpg" comes
    // before "front.png", and "Front.png" before both.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// The folder, opened under the link rule, which the file's name there
// passes too.
int OpenFolder(const std::string& folder, const std::string& name, std::string& message)
{
    const int follow = FollowFlag(folder);
    try {
        // The throw becomes -1 with errno set, because Judge takes its error number from errno;
        // the message already names the cause.
        CheckSymbolicLinks(folder + "/" + name);
    } catch (const Error& e) {
        message = e.what();
        errno = EACCES;
        return -1;
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | follow);
    if (fd < 0)
        message = folder + ": " + std::strerror(errno);
    return fd;
}

// 0 when `name` may be written in the folder that `dir` opened, 1 when a
// file is there and kept, else an error number (the open's too).
std::int32_t Judge(int dir, const std::string& folder, const std::string& name, bool overwrite, std::string& message)
{
    // Reads the errno that OpenFolder left, so no call that may set errno can come between the
    // two.
    if (dir < 0)
        return ErrorNumberFromErrno(errno);
    const std::string path = folder + "/" + name;
    struct stat st {};
    // A symbolic link is judged itself, not its target, so it counts as no regular file and is
    // refused even with overwrite.
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    if (!S_ISREG(st.st_mode)) {
        message = path + ": there, and no regular file: not replaced";
        return kPathFileAccessError;
    }
    if (!overwrite) {
        message = path + ": there, kept (--force replaces it)";
        return 1;
    }
    return 0;
}

// Shared by all calls in the process; atomic, so that two threads never draw the same number at
// once.
std::atomic<unsigned> temporaryCount{0};

} // namespace

CoverFile ReadFolderCover(const std::string& folder, const std::vector<std::string>& names)
{
    const std::vector<std::string> entries = Entries(folder);
    // The order of the names outranks the order of the entries: for "cover.jpg,folder.jpg" a
    // folder with both gives cover.jpg.
    for (const std::string& wanted : names) {
        const std::string pattern = LowerAscii(wanted);
        for (const std::string& entry : entries) {
            // Both sides are lowered, so "Front.*" finds "FRONT.PNG". FNM_PERIOD keeps a leading
            // wildcard from matching hidden files: "*.jpg" passes over ".old.jpg".
            if (::fnmatch(pattern.c_str(), LowerAscii(entry).c_str(), FNM_PERIOD) != 0)
                continue;
            const std::string path = (folder.empty() || folder.ends_with('/') ? folder : folder + "/") + entry;
            struct stat st {};
            // A folder of that name is no image; the next name is looked for.
            if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                continue;
            const int follow = FollowFlag(path);
            // From here a refused file ends the search with an exception; later names are not
            // tried in its place.
            CheckSymbolicLinks(path);
            const RegularFile file(path, follow);
            // Tested before the buffer is allocated, so the file's size cannot ask for more memory
            // than the limit.
            if (file.size() > kMaxCoverFileBytes)
                throw Error(kPathFileAccessError,
                            path + ": larger than " + std::to_string(kMaxCoverFileBytes / (1024 * 1024)) + " MiB");
            CoverFile cover{path, ByteString(static_cast<std::size_t>(file.size()), 0)};
            // Cuts the buffer to the count that ReadAt returns, which may be below the size taken
            // before.
            cover.bytes.resize(file.ReadAt(0, cover.bytes.data(), cover.bytes.size()));
            return cover;
        }
    }
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    throw Error(kFileNotFound, "no " + list + " in " + (folder.empty() ? "." : folder));
}

std::int32_t CheckFolderCover(const std::string& folder, const std::string& name, bool overwrite, std::string& message)
{
    const Descriptor dir(OpenFolder(folder, name, message));
    if (const std::int32_t r = Judge(dir.fd, folder, name, overwrite, message); r != 0)
        return r;
    const std::string path = folder + "/" + name;
    // Asks for the effective user, whose rights the write would use, and on the opened folder
    // rather than its path.
    if (::faccessat(dir.fd, ".", W_OK, AT_EACCESS) != 0) {
        message = folder + ": " + std::strerror(errno);
        return ErrorNumberFromErrno(errno);
    }
    return 0;
}

std::int32_t WriteFolderCover(const std::string& folder, const std::string& name, const ByteString& bytes,
                              bool overwrite, std::string& message)
{
    const Descriptor dir(OpenFolder(folder, name, message));
    if (const std::int32_t r = Judge(dir.fd, folder, name, overwrite, message); r != 0)
        return r;
    const std::string path = folder + "/" + name;
    std::string temporary;
    int fd = -1;
    // Only a taken name leads to another try, with the next count: ".cover.jpg.kestrel-812-0",
    // then ".cover.jpg.kestrel-812-1".
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = "." + name + ".kestrel-" + std::to_string(::getpid()) + "-" + std::to_string(temporaryCount++);
        fd = ::openat(dir.fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    // Takes the error by value, since close and unlinkat may change errno.
    const auto fail = [&](int err) {
        message = path + ": " + std::strerror(err);
        if (fd >= 0)
            ::close(fd);
        ::unlinkat(dir.fd, temporary.c_str(), 0);
        return ErrorNumberFromErrno(err);
    };
    if (fd < 0) {
        message = path + ": " + std::strerror(errno);
        return ErrorNumberFromErrno(errno);
    }
    // The bytes are flushed before the file gets its name, so that the name does not come to stand
    // for unwritten data.
    if (!WriteAll(fd, bytes) || ::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        // Keeps fail from closing the descriptor a second time.
        fd = -1;
        return fail(errno);
    }
    fd = -1;
    // Without overwrite a file that came meanwhile is kept: a link to the
    // new name fails where a name is there.
    if (overwrite ? ::renameat(dir.fd, temporary.c_str(), dir.fd, name.c_str()) != 0
                  : ::linkat(dir.fd, temporary.c_str(), dir.fd, name.c_str(), 0) != 0) {
        // Saved before unlinkat, which may overwrite it.
        const int err = errno;
        ::unlinkat(dir.fd, temporary.c_str(), 0);
        if (err == EEXIST) {
            message = path + ": there, kept (--force replaces it)";
            return 1;
        }
        message = path + ": " + std::strerror(err);
        return ErrorNumberFromErrno(err);
    }
    // The link left the file with two names, so the temporary one goes; a rename has already taken
    // it away.
    if (!overwrite)
        ::unlinkat(dir.fd, temporary.c_str(), 0);
    return 0;
}

} // namespace kestrel::tool
