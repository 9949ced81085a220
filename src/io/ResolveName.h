#pragma once

#include <kestrel/Error.h>

#include <string>
#include <sys/stat.h>

#include "io/PosixFile.h"

namespace kestrel::modID3 {

// Where a file name leads, found one component at a time (openat with
// O_PATH | O_NOFOLLOW from "/" or the working folder), each symbolic link
// read through a descriptor of the link itself (readlinkat), so that what
// was checked is what is followed. A relative link goes on from the folder
// that holds it, ".." is the parent of the folder reached, and at most 40
// links are followed (ELOOP), as the kernel does.
//
// A link is followed only when it is owned by this process's user or by
// root, or when nobody else can write the folder that holds it (mode bits
// and ACL, FolderWriters.h): whatever the kernel's protected_symlinks says,
// the link of another user who can write the folder is never followed.
// Error 70 (RefusedLink) names such a link.
class RefusedLink : public Error {
public:
    using Error::Error;
};

struct ResolvedName {
    PosixFile folder;       // the folder that holds the final name (O_PATH)
    std::string folderPath; // as walked, for messages
    std::string name;       // the final component: no link, no "." or ".."
    PosixFile node;         // what that name stood for (O_PATH)
    struct stat status {};  // its fstat
};

// Throws kestrel::Error with the number of the failing call (53 missing,
// 52 loop or bad name, 70), naming the component. A name that ends in
// "." or ".." gives that folder; "/" is error 75.
ResolvedName ResolveName(const std::string& FileName);

} // namespace kestrel::modID3
