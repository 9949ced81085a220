#include "RemoveCommand.h"

#include "EditFile.h"

#include "Batch.h"
#include "ErrorText.h"
#include "FileTimes.h"
#include "ShownText.h"
#include "TagReads.h"
#include "TagRegions.h"

#include <kestrel/APETag.h>
#include <kestrel/AppendedTag.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/Lyrics3.h>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace kestrel::tool {

namespace {

// A removed ID3v2 tag means a new file without it, made in the file's
// folder: where the folder refuses it, say so rather than that the file
// is not writable.
FileOutcome RemovalFailed(const std::string& file, std::int32_t number, const WriteOptions& options)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::canonical(file, ec).parent_path();
    if (number == kPermissionDenied && !ec && ::access(folder.c_str(), W_OK) != 0)
        return NotWritten(file, number,
                          WithInPlaceHint(Error(number, folder.string() + ": the file is made anew without its ID3v2 "
                                                                          "tag, and no new file can be made in this "
                                                                          "folder"),
                                          options));
    return NotWritten(file, number);
}

// The APEv2 tag and Lyrics3 block that the command is asked to remove, as
// the file has them.
struct TrailingBlocks {
    std::int32_t number = 0; // of a file that could not be read
    bool ape = false, apeMalformed = false;
    std::int64_t apeSize = 0;
    std::optional<Lyrics3> lyrics3;

    std::optional<AppendedID3v2Tag> appended;

    static TrailingBlocks Read(const std::string& file, bool ape, bool lyrics3, bool appended)
    {
        TrailingBlocks found;
        // 0 found, 1 none, else the file's error.
        const auto take = [&found](std::int32_t r, auto& block, auto& into) {
            if (r == 0)
                into = std::move(block);
            else if (r != 1)
                found.number = r;
        };
        if (appended) {
            AppendedID3v2Tag tag;
            take(ReadAppendedID3v2Tag(file, tag), tag, found.appended);
        }
        if (ape) {
            APETag tag;
            const std::int32_t r = ReadAPETag(file, tag);
            found.ape = r == 0;
            // A malformed tag is none for reading, but its footer still
            // gives its extent, which RemoveAPETag takes.
            found.apeMalformed = r == 1 && tag.size > 0;
            found.apeSize = tag.size;
            if (r != 0 && r != 1)
                found.number = r;
        }
        if (lyrics3) {
            Lyrics3 block;
            take(ReadLyrics3(file, block), block, found.lyrics3);
        }
        return found;
    }

    bool any() const { return ape || apeMalformed || lyrics3 || appended; }

    ChangeList Changes() const
    {
        ChangeList changes;
        const auto gone = [&](std::string field, std::string old) { changes.push_back({field, old, std::nullopt}); };
        if (appended)
            gone("appended ID3v2 tag", std::to_string(appended->size) + " bytes");
        if (ape)
            gone("APEv2 tag", std::to_string(apeSize) + " bytes");
        if (apeMalformed)
            gone("APEv2 tag", std::to_string(apeSize) + " bytes, malformed");
        if (lyrics3)
            gone("Lyrics3v" + std::to_string(lyrics3->version) + " block", std::to_string(lyrics3->size) + " bytes");
        return changes;
    }

    std::int32_t Remove(const std::string& file) const
    {
        if (appended)
            if (const std::int32_t r = RemoveAppendedID3v2Tag(file); r != 0 && r != 1)
                return r;
        if (ape || apeMalformed)
            if (const std::int32_t r = RemoveAPETag(file); r != 0 && r != 1)
                return r;
        if (lyrics3)
            if (const std::int32_t r = RemoveLyrics3(file); r != 0 && r != 1)
                return r;
        return 0;
    }
};

} // namespace

RemoveCommand::RemoveCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("remove", "Remove the ID3v1 trailer, the ID3v2 tag, or both");
    batch_.AddTo(*app_);
    app_->add_flag("--v1", v1_, "Remove the ID3v1 trailer");
    app_->add_flag("--v2", v2_,
                   "Remove the ID3v2 tag, and one appended at the end (without --v1, --v2, --ape or --lyrics3: "
                   "both)");
    app_->add_flag("--ape", ape_, "Remove the APEv2 tag (also a malformed one)");
    app_->add_flag("--lyrics3", lyrics3_, "Remove the Lyrics3 block (v1 or v2)");
    write_.AddTo(*app_, false);
}

int RemoveCommand::Run()
{
    const bool onlyOthers = (ape_ || lyrics3_) && !v1_ && !v2_;
    const bool v1 = !onlyOthers && (v1_ || !v2_);
    const bool v2 = !onlyOthers && (v2_ || !v1_);
    batch_.writes = true;
    batch_.dryRun = write_.dryRun;
    batch_.json = write_.json;
    return RunBatch(batch_, [this, v1, v2](ID3Tag& tag, const std::string& file) {
        const TagRegions before = TagRegions::Read(file);
        // Both reads come first, so that a file that cannot be read is left whole.
        const std::int32_t r1 = tag.GetID3v1Tag(file);
        if (r1 != 1 && r1 != 2 && r1 != kFileTooShort)
            return NotWritten(file, r1);
        const TrailingBlocks blocks = TrailingBlocks::Read(file, ape_, lyrics3_, v2);
        if (blocks.number != 0)
            return NotWritten(file, blocks.number);
        const bool hasV1 = v1 && tag.TagPresentV1();
        bool hasV2 = false;
        if (v2) {
            if (const std::int32_t r = ReadID3v2Tag(tag, file); r != 0)
                return NotWritten(file, r);
            hasV2 = tag.TagPresentV2();
        }
        if (!hasV1 && !hasV2 && !blocks.any())
            return FileOutcome{};
        // The removal refuses a tag that runs past the end of the file: so
        // does a dry run, with the same words, and the trailer stays too.
        if (hasV2 && tag.TruncatedV2())
            return NotWritten(file, kDeviceIOError, kTruncatedTag);
        ChangeList changes = blocks.Changes();
        if (hasV2)
            changes.push_back({"ID3v2 tag", std::to_string(before.id3v2.size()) + " bytes", std::nullopt});
        if (hasV1)
            changes.push_back({"ID3v1 trailer", "128 bytes", std::nullopt});
        FileOutcome done{
            FileOutcome::Kind::Changed, write_.dryRun ? Shown(file) + "\n" + ChangeLines(changes) : "", {}};
        done.changes = std::move(changes);
        if (write_.dryRun)
            return done;
        if (hasV2) {
            tag.InPlaceWritesV2(write_.inPlace);
            if (const std::int32_t r = tag.RemoveID3v2Tag(file); r != 0)
                return RemovalFailed(file, r, write_);
        }
        // The blocks before the trailer go first: the trailer marks where they end.
        if (const std::int32_t r = blocks.Remove(file); r != 0)
            return NotWritten(file, r);
        if (hasV1) {
            if (const std::int32_t r = tag.RemoveID3v1Tag(file); r != 0)
                return NotWritten(file, r);
        }
        if (write_.preserveTimes)
            KeepTimes(file, before.status);
        if (hasV2 && tag.LastWriteV2() == kMovedInFile) {
            done.out = Shown(file) + ": " + kMovedInFileNote + "\n";
            done.notes.push_back(kMovedInFileNote);
        }
        return done;
    });
}

} // namespace kestrel::tool
