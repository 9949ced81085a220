#include "io/WriteTag.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <unistd.h>
#include <optional>
#include <utility>
#include <vector>

#include "io/CopyAttributes.h"
#include "io/CopyBack.h"
#include "io/CopyFileData.h"
#include "io/MoveInFile.h"
#include "io/NewFileBeside.h"

namespace kestrel::modID3 {

namespace {

constexpr std::size_t kCompareBlock = 64 * 1024;

constexpr std::size_t kCompareChunk = 256;

// Where the first difference of a and b (n bytes each) lies; n for none.
// Chunks go through memcmp, which compares many bytes a step.
std::size_t FirstDifference(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    std::size_t at = 0;
    while (at + kCompareChunk <= n && std::memcmp(a + at, b + at, kCompareChunk) == 0)
        at += kCompareChunk;
    while (at < n && a[at] == b[at])
        ++at;
    return at;
}

// One past the last difference of a and b (n bytes each); 0 for none.
std::size_t EndOfDifferences(const std::uint8_t* a, const std::uint8_t* b, std::size_t n)
{
    std::size_t end = n;
    while (end >= kCompareChunk && std::memcmp(a + end - kCompareChunk, b + end - kCompareChunk, kCompareChunk) == 0)
        end -= kCompareChunk;
    while (end > 0 && a[end - 1] == b[end - 1])
        --end;
    return end;
}

// Widens [first, last) over the bytes of `tag` from `at` on that `held`
// (what the file holds there, perhaps fewer bytes) does not match.
void WidenOverDifferences(std::span<const std::uint8_t> held, const ByteString& tag, std::size_t at, std::size_t want,
                          std::size_t& first, std::size_t& last)
{
    const std::size_t common = std::min(held.size(), want);
    const std::uint8_t* wanted = tag.data() + at;
    const std::size_t lead = FirstDifference(held.data(), wanted, common);
    if (lead == want)
        return;
    first = std::min(first, at + lead);
    // Bytes past what the file holds differ whatever they are.
    last = at + (common < want ? want : EndOfDifferences(held.data(), wanted, common));
}

// The bytes [first, last) of the tag region that differ from `tag`; an
// empty span when the file holds the tag already. The region is read from
// the file unless the caller holds it (`oldTag`).
std::pair<std::size_t, std::size_t> DifferingSpan(const LockedFile& target, const ByteString& tag,
                                                  const ByteString* oldTag)
{
    std::size_t first = tag.size(), last = 0;
    if (oldTag) {
        WidenOverDifferences(*oldTag, tag, 0, tag.size(), first, last);
        return {std::min(first, last), last};
    }
    std::vector<std::uint8_t> block(std::min(tag.size(), kCompareBlock));
    for (std::size_t at = 0; at < tag.size(); at += block.size()) {
        const std::size_t want = std::min(block.size(), tag.size() - at);
        const std::size_t got = target.file().readAt(static_cast<std::int64_t>(at), block.data(), want);
        WidenOverDifferences(std::span(block.data(), got), tag, at, want, first, last);
    }
    return {std::min(first, last), last};
}

// Why the tag cannot be written in place, for the error of a folder that
// takes no new file.
std::string WhyNotInPlace(std::int64_t oldTagSize, std::size_t newTagSize)
{
    if (newTagSize == 0)
        return "removing the ID3v2 tag moves the audio";
    if (static_cast<std::int64_t>(newTagSize) > oldTagSize)
        return "the ID3v2 tag grew past its room of " + std::to_string(oldTagSize) + " bytes";
    return "the ID3v2 tag shrank from " + std::to_string(oldTagSize) + " bytes, which moves the audio";
}

TagWrite Rewrite(const LockedFile& target, std::int64_t oldTagSize, const ByteString& newTag, bool moveInFile)
{
    std::optional<NewFileBeside> made;
    try {
        made.emplace(target);
    } catch (const Error& e) {
        if (!moveInFile)
            throw Error(e.number(), target.folderPath() + ": " + WhyNotInPlace(oldTagSize, newTag.size()) +
                                        ", and no new file can be made in this folder (" + e.what() + ")");
        MoveInFile(target, oldTagSize, newTag);
        return TagWrite::MovedInFile;
    }
    NewFileBeside& out = *made;
    TakeOwnerAndMode(target, out.file());
    const auto newTagSize = static_cast<std::int64_t>(newTag.size());
    const std::int64_t newLength = newTagSize + (target.length() - oldTagSize);
    out.file().writeAt(0, newTag.data(), newTag.size());
    // The length is set before the audio goes in: holes that the copy
    // skips at the end stay holes, and no page is cut after it was written.
    if (::ftruncate(out.file().fd(), newLength) != 0)
        ThrowFileError(errno, out.file().name());
    CopyFileData(target.file(), oldTagSize, out.file(), newTagSize, target.length() - oldTagSize, true);
    return PutInPlaceOfTarget(target, out, newLength);
}

TagWrite WriteOver(const LockedFile& target, std::int64_t OldTagSize, const ByteString& NewTag,
                   const ByteString* OldTag, bool moveInFile)
{
    if (OldTagSize < 0 || OldTagSize > target.length())
        throw Error(kDeviceIOError, target.path() + ": the ID3v2 tag runs past the end of the file");
    if (static_cast<std::int64_t>(NewTag.size()) == OldTagSize) {
        // Only the bytes that change are written: a title edited to one of
        // the same length is a write within one page, which a kill cannot
        // cut in two. A write across pages can be cut at any of them, so it
        // goes through a record beside the file, where the folder takes one.
        const auto [first, last] = DifferingSpan(target, NewTag, OldTag);
        if (first == last)
            return TagWrite::Unchanged;
        CheckFileSizeLimit(target.path(), static_cast<std::int64_t>(last));
        // The record comes before any byte of the file is written: written
        // first, the file could be torn by a kill before the record exists.
        const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        if (first / page != (last - 1) / page &&
            WriteRecorded(target, static_cast<std::int64_t>(first), NewTag.data() + first, last - first))
            return TagWrite::Recorded;
        target.file().writeAt(static_cast<std::int64_t>(first), NewTag.data() + first, last - first);
        return TagWrite::InPlace;
    }
    return Rewrite(target, OldTagSize, NewTag, moveInFile);
}

} // namespace

void TakeOwnerAndMode(const LockedFile& target, const PosixFile& out)
{
    const struct stat& st = target.status();
    const bool owned = ::fchown(out.fd(), st.st_uid, st.st_gid) == 0;
    if (::fchmod(out.fd(), st.st_mode & (owned ? 07777 : 0777)) != 0)
        ThrowFileError(errno, target.path());
}

TagWrite PutInPlaceOfTarget(const LockedFile& target, NewFileBeside& out, std::int64_t newLength)
{
    // A rename would give the name a new file: other hard links would keep
    // the old content, and attributes that cannot be copied would be lost.
    if (target.status().st_nlink > 1 || !CopyAttributes(target.file().fd(), out.file().fd())) {
        CopyBack(target, out, newLength);
        return TagWrite::CopiedBack;
    }
    out.file().sync();
    out.ReplaceTarget();
    return TagWrite::Rewritten;
}

const char* TagWriteName(TagWrite write)
{
    switch (write) {
    case TagWrite::Unchanged:
        return "unchanged";
    case TagWrite::InPlace:
    case TagWrite::Recorded:
        return "in place";
    case TagWrite::Rewritten:
        return "rewritten";
    case TagWrite::CopiedBack:
        return "copied back";
    case TagWrite::MovedInFile:
        return "rewritten in place";
    }
    return "";
}

TagWrite WriteTag(const LockedFile& target, std::int64_t OldTagSize, const ByteString& NewTag, bool moveInFile)
{
    return WriteOver(target, OldTagSize, NewTag, nullptr, moveInFile);
}

TagWrite WriteTag(const LockedFile& target, const ByteString& OldTag, const ByteString& NewTag, bool moveInFile)
{
    return WriteOver(target, static_cast<std::int64_t>(OldTag.size()), NewTag, &OldTag, moveInFile);
}

TagWrite WriteTag(const std::string& FileName, std::int64_t OldTagSize, const ByteString& NewTag)
{
    const LockedFile target(FileName);
    return WriteTag(target, OldTagSize, NewTag);
}

} // namespace kestrel::modID3
