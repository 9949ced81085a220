/*
 * Holds the client's choices for reading and writing, and ties a write to the file that was read.
 * RememberRead notes the name and identity of that file; WriteConditionsFor later turns them, with
 * the MP3 choice, into the conditions that UpdateID3v2Tag tests on the locked file. MovesInFile
 * then compares the same identity before it lets a write work in place.
 */
#include <kestrel/ID3Tag.h>

#include <sys/stat.h>

#include "io/PosixFile.h"
#include "io/WriteConditions.h"
#include "api/ID3TagState.h"
#include "api/MP3Content.h"

namespace kestrel {

bool ID3Tag::MP3FilesOnly() const
{
    return state_->bMP3FilesOnly;
}

void ID3Tag::MP3FilesOnly(bool NewMP3FilesOnly)
{
    state_->bMP3FilesOnly = NewMP3FilesOnly;
}

bool ID3Tag::InPlaceWritesV2() const
{
    return state_->bInPlaceWritesV2;
}

void ID3Tag::InPlaceWritesV2(bool NewInPlaceWritesV2)
{
    state_->bInPlaceWritesV2 = NewInPlaceWritesV2;
}

bool ID3Tag::LazyPicturesV2() const
{
    return state_->bLazyPicturesV2;
}

void ID3Tag::LazyPicturesV2(bool NewLazyPicturesV2)
{
    state_->bLazyPicturesV2 = NewLazyPicturesV2;
}

bool ID3Tag::State::MovesInFile(const modID3::WriteConditions& conditions, const struct stat& locked) const
{
    // Only the file read, itself: not another that its owner put in its place.
    return bInPlaceWritesV2 && conditions.read && conditions.read->device == locked.st_dev &&
           conditions.read->inode == locked.st_ino;
}

void ID3Tag::State::RememberRead(const PosixFile* file, const std::string& FileName)
{
    struct stat st {};
    bool known = false;
    // A status taken at opening is preferred; fstat is the fallback, and if that fails the file
    // counts as unknown.
    if (file && file->openStatus()) {
        st = *file->openStatus();
        known = true;
    } else {
        known = file && ::fstat(file->fd(), &st) == 0;
    }
    NotePendingCopy(file, known ? &st : nullptr);
    if (known) {
        sReadFileName = FileName;
        oReadFile = modID3::ReadFile::Of(st);
    } else {
        // Forgets the file read before, so that a later write is not compared with an identity
        // that no longer belongs to this tag.
        sReadFileName.clear();
        oReadFile.reset();
    }
}

modID3::WriteConditions ID3Tag::State::WriteConditionsFor(const std::string& FileName) const
{
    modID3::WriteConditions conditions;
    // A tag read from one name and written to another is a copy: nothing to compare.
    if (oReadFile && FileName == sReadFileName)
        conditions.read = *oReadFile;
    // The test of the content is passed as a function, to be run on the file at the time of the
    // write.
    if (bMP3FilesOnly)
        conditions.content = &detail::HoldsMP3Content;
    return conditions;
}

} // namespace kestrel
