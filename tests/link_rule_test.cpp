// Which symbolic links a write follows: the caller's and root's always,
// another user's only where nobody but the caller and root can write the
// folder that holds the link (mode bits and ACL), whatever the kernel's
// protected_symlinks says; and the walk of `kestrel -r` keeps to the same rule.

#include <gtest/gtest.h>

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/SymbolicLinks.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "io/LockedFile.h"
#include "support/CliBuilders.h"
#include "support/ID3TagBuilders.h"
#include "support/ID3v2Builders.h"

namespace kestrel {
namespace {

using test::Bytes;
using test::TempDir;

constexpr uid_t kNobody = 65534; // the caller of the unprivileged child
constexpr uid_t kOther = 1001;   // users without an entry in /etc/passwd
constexpr uid_t kThird = 1002;
constexpr gid_t kSomeGroup = 1003;

// An MP3 file that a trailer write can take: audio, then a trailer.
Bytes Song(const std::string& title)
{
    return test::Concat({test::AudioFrames(4), test::Trailer(title)});
}

// A system.posix_acl_access value: the owner's, the owning group's and
// others' entries from `mode`, one named entry (user or group) of rwx and a
// mask of rwx, in the order the kernel wants them (by tag, then id).
Bytes AccessAcl(mode_t mode, bool namedUser, std::uint32_t id)
{
    Bytes out = {2, 0, 0, 0};
    const auto entry = [&](std::uint16_t tag, std::uint16_t perm, std::uint32_t who) {
        for (int i = 0; i < 2; ++i)
            out.push_back(static_cast<std::uint8_t>(tag >> (8 * i)));
        for (int i = 0; i < 2; ++i)
            out.push_back(static_cast<std::uint8_t>(perm >> (8 * i)));
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(who >> (8 * i)));
    };
    constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
    entry(0x01, (mode >> 6) & 7, kUndefined);
    if (namedUser)
        entry(0x02, 7, id);
    entry(0x04, (mode >> 3) & 7, kUndefined);
    if (!namedUser)
        entry(0x08, 7, id);
    entry(0x10, 7, kUndefined);
    entry(0x20, mode & 7, kUndefined);
    return out;
}

void Chown(const std::string& name, uid_t owner)
{
    ASSERT_EQ(::lchown(name.c_str(), owner, static_cast<gid_t>(-1)), 0) << name << ": " << std::strerror(errno);
}

// The first-line tests run as the user nobody in folders made by root, so
// that the caller, root and other users are three different owners.
class LinkRule : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to give links and folders to other users";
        ASSERT_EQ(::chmod(top.path().c_str(), 0755), 0);
        target = top.file("target.mp3");
        test::WriteFile(target, Song("Target"));
        Chown(target, kNobody);
    }

    TempDir top;
    std::string target;
};

TEST_F(LinkRule, FollowsALinkOnlyWhereItsOwnerOrItsFolderIsTrusted)
{
    struct Case {
        const char* name;
        uid_t linkOwner;
        uid_t folderOwner;
        mode_t folderMode;
        int acl; // 0 none, 1 a named user, 2 a named group (of rwx)
        uid_t aclId;
        bool follows;
    } cases[] = {
        {"the caller's link in a 0777 folder", kNobody, 0, 0777, 0, 0, true},
        {"root's link in a 0777 folder", 0, 0, 0777, 0, 0, true},
        {"another user's link in a 0777 folder", kOther, 0, 0777, 0, 0, false},
        {"another user's link in a sticky 1777 folder", kOther, 0, 01777, 0, 0, false},
        {"in a 0755 folder that its owner owns", kOther, kOther, 0755, 0, 0, false},
        {"in a 0755 folder of root", kOther, 0, 0755, 0, 0, true},
        {"in a 0755 folder of the caller", kOther, kNobody, 0755, 0, 0, true},
        {"in a 0775 folder of root: its group writes", kOther, 0, 0775, 0, 0, false},
        {"in a 0755 folder whose ACL lets another user write", kOther, 0, 0755, 1, kThird, false},
        {"in a 0755 folder whose ACL lets a group write", kOther, 0, 0755, 2, kSomeGroup, false},
        {"in a 0755 folder whose ACL lets only the caller write", kOther, 0, 0755, 1, kNobody, true},
        {"in a 0755 folder whose ACL lets root write", kOther, 0, 0755, 1, 0, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = top.file("case" + std::to_string(index++));
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string link = folder + "/song.mp3";
        ASSERT_EQ(::symlink("../target.mp3", link.c_str()), 0);
        Chown(link, c.linkOwner);
        Chown(folder, c.folderOwner);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        if (c.acl != 0) {
            const Bytes acl = AccessAcl(c.folderMode, c.acl == 1, c.aclId);
            if (::setxattr(folder.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
                GTEST_SKIP() << "no POSIX ACLs here: " << std::strerror(errno);
        }
        const Bytes before = test::ReadFile(target);
        const test::Outcome checked =
            test::RunUnprivileged([&] { return test::ErrorOf([&] { CheckSymbolicLinks(link); }); });
        const test::Outcome written = test::RunUnprivileged([&] {
            ID3Tag tag;
            tag.TitleV1("Written " + std::to_string(index));
            return tag.UpdateID3v1Tag(link);
        });
        EXPECT_EQ(checked.result, c.follows ? 0 : kPermissionDenied);
        EXPECT_EQ(written.result, c.follows ? 0 : kPermissionDenied);
        EXPECT_EQ(test::ReadFile(target) != before, c.follows);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
}

// A link on the way, not at the end: the folder named through another
// user's link in a folder that others can write is not entered, and the
// error names that link.
TEST_F(LinkRule, RefusesAFolderLinkOnTheWayAndNamesIt)
{
    const std::string shared = top.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    const std::string link = shared + "/albums";
    ASSERT_EQ(::symlink(top.path().c_str(), link.c_str()), 0);
    Chown(link, kOther);
    const std::string name = link + "/target.mp3";
    try {
        CheckSymbolicLinks(name);
        ADD_FAILURE() << "the link was followed";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), kPermissionDenied);
        EXPECT_EQ(std::string(e.what()).rfind(link + ": a symbolic link of user 1001", 0), 0u) << e.what();
    }
    const Bytes before = test::ReadFile(target);
    ID3Tag tag;
    tag.TitleV1("Written");
    EXPECT_EQ(tag.UpdateID3v1Tag(name), kPermissionDenied);
    EXPECT_EQ(test::ReadFile(target), before);
}

// How the walk resolves names: a relative link from the folder that holds
// it, ".." from the folder reached, an absolute link from "/", a chain of
// links; a loop ends in error 52 and a link to a folder is no file (75).
TEST(LinkResolution, FollowsLinksAsTheKernelDoes)
{
    TempDir dir;
    const std::string real = dir.file("a/b/real.mp3");
    std::filesystem::create_directories(dir.file("a/b"));
    std::filesystem::create_directories(dir.file("c"));
    test::WriteFile(real, Song("Real"));
    ASSERT_EQ(::symlink("b/real.mp3", dir.file("a/rel.mp3").c_str()), 0);
    ASSERT_EQ(::symlink("../a/b", dir.file("c/up").c_str()), 0);
    ASSERT_EQ(::symlink(real.c_str(), dir.file("c/abs.mp3").c_str()), 0);
    ASSERT_EQ(::symlink("abs.mp3", dir.file("c/chain.mp3").c_str()), 0);
    ASSERT_EQ(::symlink("loop2.mp3", dir.file("loop1.mp3").c_str()), 0);
    ASSERT_EQ(::symlink("loop1.mp3", dir.file("loop2.mp3").c_str()), 0);
    ASSERT_EQ(::symlink("a", dir.file("folder.mp3").c_str()), 0);
    struct Case {
        const char* name;
        std::string path;
        std::int32_t error;
    } cases[] = {
        {"relative", dir.file("a/rel.mp3"), 0},
        {"folder link, then its file", dir.file("c/up/real.mp3"), 0},
        {"dot-dot after a folder link", dir.file("c/up/../b/real.mp3"), 0},
        {"absolute", dir.file("c/abs.mp3"), 0},
        {"chain", dir.file("c/chain.mp3"), 0},
        {"loop", dir.file("loop1.mp3"), kBadFileName},
        {"link to a folder", dir.file("folder.mp3"), kPathFileAccessError},
        {"name ending in a slash", real + "/", kFileNotFound},
        {"missing", dir.file("a/none.mp3"), kFileNotFound},
    };
    struct stat realStatus {};
    ASSERT_EQ(::stat(real.c_str(), &realStatus), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test::ErrorOf([&] {
                      const modID3::LockedFile locked(c.path);
                      EXPECT_EQ(locked.status().st_ino, realStatus.st_ino);
                      EXPECT_EQ(locked.path(), real);
                  }),
                  c.error);
    }
}

// Root walking a user's folder with -r does not follow that user's link to
// another user's file, reports it by name, and still does the user's own
// songs.
TEST_F(LinkRule, RecursiveToolRunDoesNotFollowTheLinksOfTheFolderOwner)
{
    const std::string home = top.file("alice");
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    const std::string own = home + "/own.mp3";
    test::WriteFile(own, Song("Own"));
    const std::string secret = top.file("secret.mp3");
    test::WriteFile(secret, Song("Secret"));
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string link = home + "/link.mp3";
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    for (const std::string& name : {own, link, home})
        Chown(name, kOther);
    const Bytes secretBefore = test::ReadFile(secret);

    const test::ToolResult removed = test::RunTool({"remove", "-r", home});
    EXPECT_EQ(removed.status, 1) << removed.err;
    EXPECT_NE(removed.err.find("kestrel: " + link + ": not written (error 70): a symbolic link of user 1001"),
              std::string::npos)
        << removed.err;
    EXPECT_EQ(test::ReadFile(secret), secretBefore);
    EXPECT_EQ(test::ReadFile(own), test::AudioFrames(4));

    const test::ToolResult shown = test::RunTool({"show", "-r", home});
    EXPECT_NE(shown.err.find(link + ": not read (error 70)"), std::string::npos) << shown.err;
    EXPECT_EQ(shown.out.find("Secret"), std::string::npos) << shown.out;
}

} // namespace
} // namespace kestrel
