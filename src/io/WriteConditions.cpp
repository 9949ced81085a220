/*
 * Decides whether a write may go on when its path may now lead to a different file than the one
 * read. Device and inode settle the usual case, and only for another file are its owner, link
 * count and group membership looked at.
 */
#include "io/WriteConditions.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace kestrel::modID3 {

namespace {

// Whether the user is in the group, as its primary group or a listed member.
bool InGroup(uid_t user, gid_t group)
{
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(user, &pw, buffer.data(), buffer.size(), &found) != 0 || !found)
        return false;
    // The primary group is recorded in the user's own entry and need not list the user as a
    // member, so it is tested before the list.
    if (pw.pw_gid == group)
        return true;
    const std::string name = pw.pw_name;
    std::vector<char> groupBuffer(65536);
    struct group gr {};
    struct group* foundGroup = nullptr;
    if (::getgrgid_r(group, &gr, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0 || !foundGroup)
        return false;
    // The member list ends with a null pointer and holds user names, not numbers.
    for (char** member = gr.gr_mem; member && *member; ++member)
        if (name == *member)
            return true;
    return false;
}

} // namespace

ReadFile ReadFile::Of(const struct stat& st)
{
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), st.st_uid, st.st_gid,
            st.st_mode};
}

void CheckSameWriter(const ReadFile& read, const struct stat& now, const std::string& path)
{
    if (read.device == static_cast<std::uint64_t>(now.st_dev) && read.inode == static_cast<std::uint64_t>(now.st_ino))
        return;
    // The group databases are searched last, and only when the file read had its group write bit
    // set: mode 0664 leads to the search, 0644 does not.
    if (now.st_uid == read.owner || (now.st_uid == ::geteuid() && now.st_nlink == 1) ||
        ((read.mode & S_IWGRP) != 0 && InGroup(now.st_uid, read.group)))
        return;
    throw Error(kPathFileAccessError, path + ": the file changed since it was read (another file, of user " +
                                          std::to_string(now.st_uid) + ", is there now): not written");
}

} // namespace kestrel::modID3
