/*
 * Keeps on the tag object what modID3::PendingCopy reports for an open file, or an empty string
 * without a file or its status.
 */
#include <kestrel/ID3Tag.h>

#include <sys/stat.h>

#include "files/CopyBack.h"
#include "files/PosixFile.h"

namespace kestrel {

std::string ID3Tag::PendingCopy() const
{
    return sPendingCopy;
}

void ID3Tag::NotePendingCopy(const PosixFile* file)
{
    struct stat st {};
    sPendingCopy = file && ::fstat(file->fd(), &st) == 0 ? modID3::PendingCopy(file->fd(), st) : std::string();
}

} // namespace kestrel
