#include "io/CopyAttributes.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <sys/types.h>
#include <sys/xattr.h>
#include <vector>

namespace kestrel::modID3 {

namespace {

// The names of the extended attributes of an open file; empty where the
// file system has none. False when they cannot be listed.
bool AttributeNames(int fd, std::vector<std::string>& names)
{
    names.clear();
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP || errno == ENOSYS;
    std::vector<char> list(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
    if (got < 0)
        return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got); at += names.back().size() + 1)
        names.emplace_back(list.data() + at);
    return true;
}

bool AttributeValue(int fd, const std::string& name, std::vector<char>& value)
{
    const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (size < 0)
        return false;
    value.resize(static_cast<std::size_t>(size));
    return size == 0 || ::fgetxattr(fd, name.c_str(), value.data(), value.size()) == size;
}

} // namespace

bool CopyAttributes(int from, int to)
{
    std::vector<std::string> names, present;
    if (!AttributeNames(from, names) || !AttributeNames(to, present))
        return false;
    std::vector<char> value, existing;
    for (const std::string& name : names) {
        if (!AttributeValue(from, name, value))
            return false;
        if (AttributeValue(to, name, existing) && existing == value)
            continue;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0)
            return false;
    }
    // Attributes that the new file took from its folder (a default access
    // control list) and the old one lacks.
    for (const std::string& name : present)
        if (std::find(names.begin(), names.end(), name) == names.end() && ::fremovexattr(to, name.c_str()) != 0)
            return false;
    return true;
}

} // namespace kestrel::modID3
