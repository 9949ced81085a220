#pragma once

#include <sys/stat.h>

namespace kestrel::modID3 {

// Whether someone other than this process's user and root can change the
// entries of the open folder (`folder` may be an O_PATH descriptor, `st`
// its fstat): its owner, the write bits for group and others, and the
// entries of its POSIX ACL that the group-class mask lets write. A group
// that may write counts as others: who is in it is not known here.
bool OthersCanWrite(int folder, const struct stat& st);

} // namespace kestrel::modID3
