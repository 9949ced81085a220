/*
 * Keeps what a read learned of an unfinished write, and identifies the file it cut short by device
 * and inode.
 */
#include <kestrel/ID3Tag.h>

#include <sys/stat.h>

#include "io/CopyBack.h"
#include "io/PosixFile.h"
#include "api/ID3TagState.h"

namespace kestrel {

std::string ID3Tag::PendingCopy() const
{
    return state_->sPendingCopy;
}

void ID3Tag::State::NotePendingCopy(const PosixFile* file, const struct stat* status)
{
    bool cutShort = false;
    sPendingCopy = file && status ? modID3::PendingCopy(*file, *status, cutShort) : std::string();
    // cutShort can be true only after the call above, which needs a status, so a null one is not
    // dereferenced.
    lCutShortDevice = cutShort ? static_cast<std::uint64_t>(status->st_dev) : 0;
    lCutShortInode = cutShort ? static_cast<std::uint64_t>(status->st_ino) : 0;
}

bool ID3Tag::State::ReadWhileCutShort(std::uint64_t device, std::uint64_t inode) const
{
    return lCutShortInode != 0 && lCutShortDevice == device && lCutShortInode == inode;
}

} // namespace kestrel
