#include "io/FolderWriters.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>

namespace kestrel::modID3 {

namespace {

// The system.posix_acl_access value: a 4-byte version (2), then entries of
// a 16-bit tag, 16-bit permissions and a 32-bit id, all little-endian.
constexpr std::uint32_t kAclVersion = 2;
constexpr std::size_t kAclHeader = 4;
constexpr std::size_t kAclEntry = 8;
constexpr std::uint16_t kAclUser = 0x02;
constexpr std::uint16_t kAclGroupObject = 0x04;
constexpr std::uint16_t kAclGroup = 0x08;
constexpr std::uint16_t kAclWrite = 0x02;

std::uint32_t Little(const std::uint8_t* p, std::size_t n)
{
    std::uint32_t v = 0;
    for (std::size_t i = n; i-- > 0;)
        v = (v << 8) | p[i];
    return v;
}

// The folder's access ACL; an empty value when it has none or it cannot be
// read. An O_PATH descriptor takes no f*xattr call on older kernels; its
// entry in /proc does.
std::string AccessAcl(int folder)
{
    std::array<char, 4096> value{};
    ssize_t n = ::fgetxattr(folder, "system.posix_acl_access", value.data(), value.size());
    if (n < 0) {
        const std::string self = "/proc/self/fd/" + std::to_string(folder);
        n = ::getxattr(self.c_str(), "system.posix_acl_access", value.data(), value.size());
    }
    return n > 0 ? std::string(value.data(), static_cast<std::size_t>(n)) : std::string();
}

// With an ACL the mode's group bits are its mask: group write there means
// that some entry of the group class may write. Nobody else may when those
// entries are named users that are this process's user or root.
bool GroupClassWritesOnlyOurs(int folder)
{
    const std::string acl = AccessAcl(folder);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(acl.data());
    if (acl.size() < kAclHeader || (acl.size() - kAclHeader) % kAclEntry != 0 || Little(bytes, 4) != kAclVersion)
        return false;
    const uid_t self = ::geteuid();
    for (std::size_t at = kAclHeader; at < acl.size(); at += kAclEntry) {
        const std::uint16_t tag = static_cast<std::uint16_t>(Little(bytes + at, 2));
        const bool writes = (Little(bytes + at + 2, 2) & kAclWrite) != 0;
        const auto id = static_cast<uid_t>(Little(bytes + at + 4, 4));
        if (!writes)
            continue;
        if (tag == kAclGroupObject || tag == kAclGroup || (tag == kAclUser && id != self && id != 0))
            return false;
    }
    return true;
}

} // namespace

bool OthersCanWrite(int folder, const struct stat& st)
{
    const uid_t self = ::geteuid();
    if (st.st_uid != self && st.st_uid != 0)
        return true;
    if (st.st_mode & S_IWOTH)
        return true;
    return (st.st_mode & S_IWGRP) != 0 && !GroupClassWritesOnlyOurs(folder);
}

} // namespace kestrel::modID3
