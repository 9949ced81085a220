#include "RemoveCommand.h"

#include "Batch.h"
#include "ErrorText.h"
#include "FileTimes.h"
#include "ShownText.h"
#include "TagReads.h"
#include "TagRegions.h"

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace kestrel::tool {

namespace {

// A removed ID3v2 tag means a new file without it, made in the file's
// folder: where the folder refuses it, say so rather than that the file
// is not writable.
FileOutcome RemovalFailed(const std::string& file, std::int32_t number)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::canonical(file, ec).parent_path();
    if (number == kPermissionDenied && !ec && ::access(folder.c_str(), W_OK) != 0)
        return NotWritten(file, number,
                          folder.string() + ": the file is made anew without its ID3v2 tag, and no new file can be "
                                            "made in this folder");
    return NotWritten(file, number);
}

} // namespace

RemoveCommand::RemoveCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("remove", "Remove the ID3v1 trailer, the ID3v2 tag, or both");
    batch_.AddTo(*app_);
    app_->add_flag("--v1", v1_, "Remove the ID3v1 trailer");
    app_->add_flag("--v2", v2_, "Remove the ID3v2 tag (without --v1 or --v2: both)");
    write_.AddTo(*app_, false);
}

int RemoveCommand::Run()
{
    const bool v1 = v1_ || !v2_;
    const bool v2 = v2_ || !v1_;
    batch_.writes = true;
    batch_.dryRun = write_.dryRun;
    return RunBatch(batch_, [this, v1, v2](ID3Tag& tag, const std::string& file) {
        const TagRegions before = TagRegions::Read(file);
        // Both reads come first, so that a file that cannot be read is left whole.
        const std::int32_t r1 = tag.GetID3v1Tag(file);
        if (r1 != 1 && r1 != 2 && r1 != kFileTooShort)
            return NotWritten(file, r1);
        const bool hasV1 = v1 && tag.TagPresentV1();
        bool hasV2 = false;
        if (v2) {
            if (const std::int32_t r = ReadID3v2Tag(tag, file); r != 0)
                return NotWritten(file, r);
            hasV2 = tag.TagPresentV2();
        }
        if (!hasV1 && !hasV2)
            return FileOutcome{};
        // The removal refuses a tag that runs past the end of the file: so
        // does a dry run, with the same words, and the trailer stays too.
        if (hasV2 && tag.TruncatedV2())
            return NotWritten(file, kDeviceIOError, kTruncatedTag);
        if (write_.dryRun) {
            std::string changes = Shown(file) + "\n";
            if (hasV2)
                changes += "  ID3v2 tag: " + std::to_string(before.id3v2.size()) + " bytes -> (none)\n";
            if (hasV1)
                changes += "  ID3v1 trailer: 128 bytes -> (none)\n";
            return FileOutcome{FileOutcome::Kind::Changed, changes, {}};
        }
        if (hasV2) {
            if (const std::int32_t r = tag.RemoveID3v2Tag(file); r != 0)
                return RemovalFailed(file, r);
        }
        if (hasV1) {
            if (const std::int32_t r = tag.RemoveID3v1Tag(file); r != 0)
                return NotWritten(file, r);
        }
        if (write_.preserveTimes)
            KeepTimes(file, before.status);
        return FileOutcome{FileOutcome::Kind::Changed, {}, {}};
    });
}

} // namespace kestrel::tool
