#pragma once

#include <string>

#include "io/LockedFile.h"
#include "io/PosixFile.h"

namespace kestrel::modID3 {

// A new file in the folder of a locked file, reached only through its
// descriptor: an unnamed O_TMPFILE file where the file system has them
// (nothing is left when the process dies), else a file of a unique name
// ".NAME.kestrel-XXXXXX" (within NAME_MAX, NAME shortened when needed),
// created with O_EXCL and mode 0600. Where someone else can write the
// folder, a file gets its name in a folder of its own beside the locked
// file (mode 0700, named like the file; for an unnamed one only at the
// rename), so that nobody can take the name that it is renamed from. Either is locked, so that `kestrel clean` leaves
// it alone while it is in use, and removed again unless it was given a name of its own.
class NewFileBeside {
public:
    explicit NewFileBeside(const LockedFile& target);
    ~NewFileBeside();
    NewFileBeside(const NewFileBeside&) = delete;
    NewFileBeside& operator=(const NewFileBeside&) = delete;

    const PosixFile& file() const { return file_; }

    // Renames the complete, flushed file over the target's name and makes
    // the rename durable.
    void ReplaceTarget();
    // Gives the file `name` in the folder, which must not exist yet, and
    // makes that durable.
    void LinkAs(const std::string& name);

    // Tests turn the unnamed files off to reach the named ones.
    static bool& UnnamedFiles();

private:
    // 0, or the errno of the failed link.
    int LinkUnnamed(int folder, const std::string& name);
    void CheckNamed() const;
    void MakePrivateFolder();
    void RemovePrivateFolder();
    // The folder that holds the file's own name: the private one, if any.
    int home() const;
    std::string homePath() const;

    const LockedFile& target_;
    bool shared_ = false; // someone else can write the folder
    PosixFile private_;   // the folder of its own, where one was made
    std::string privateName_;
    PosixFile file_;
    std::string name_; // the name it has in home(); empty while unnamed
};

// The fallback name beside `name`: ".NAME.kestrel-" and six characters of
// [A-Za-z0-9], NAME cut (at a UTF-8 boundary) to keep within NAME_MAX.
std::string SiblingName(const std::string& name);
// Whether `entry` is such a name.
bool IsSiblingName(const std::string& entry);
// Flushes a folder's entries; not every file system can.
void SyncFolder(int folder);

} // namespace kestrel::modID3
