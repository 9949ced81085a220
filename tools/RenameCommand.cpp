/*
 * Moves the files of a batch to names built from their tags. Run parses the pattern once, and the
 * jobs of a batch share one NameClaims, through which they learn of each other's names. Each job
 * reads the tags, builds the target, claims it and checks it against the batch and the disk; only
 * then does it make folders and move the file. A refusal is returned as the outcome of that one
 * file.
 */
#include "RenameCommand.h"

#include "Batch.h"
#include "NameFields.h"
#include "NameClaims.h"
#include "NamePattern.h"
#include "OutputFile.h"
#include "ShownText.h"
#include "TagReads.h"
#include "TagRegions.h"

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/MoveFile.h>

#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace kestrel::tool {

namespace {

namespace fs = std::filesystem;

} // namespace

RenameCommand::RenameCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("rename", "Move files to names made from their tags");
    batch_.AddTo(*app_);
    app_->add_option("-p,--pattern", pattern_,
                     "The new name, e.g. '%artist%/%album%/%track:02% %title%' (fields: artist, album, title, track, "
                     "disc, year, genre, albumartist, composer; %track:02% pads with zeros, %albumartist|artist% "
                     "takes the first field that is not empty, %disc:?%-%track:02% leaves out an empty disc and "
                     "the text after it up to the next field or /); the extension stays. A file that lacks a "
                     "field is not renamed")
        ->required();
    app_->add_option("--to", to_, "The folder below which the names are made (default: each file's own folder)");
    app_->add_flag("-n,--dry-run", dryRun_, "Tell what would move where, and what would be refused; move nothing");
    app_->add_flag("--json", json_, "One JSON line per file: its name before and after (field \"name\"), or the error");
}

int RenameCommand::Run()
{
    const NamePattern pattern(pattern_);
    batch_.dryRun = dryRun_;
    batch_.json = json_;
    batch_.writes = true;
    return RunBatch(batch_, [this, pattern](const std::vector<SongFile>& files) -> PositionedFileJob {
        // Shared because the returned job outlives this call: each copy of the job keeps the
        // claims alive.
        auto claims = std::make_shared<NameClaims>(files);
        return [this, pattern, claims](ID3Tag& tag, const std::string& file, std::size_t position) {
            // Made before the first return, so that its destructor runs whichever way the job
            // leaves.
            NameClaims::Turn turn(*claims, position);
            if (const std::optional<std::size_t> first = turn.SameFileBefore())
                return Failed(file, kPathFileAccessError,
                              "the same file as " + claims->FileAt(*first) + ", which moves by that name",
                              "not renamed");
            const TagRegions regions = TagRegions::Read(file);
            // The ID3v1 read is made only when the file has a trailer; a failure of it ends the
            // job before a name is built from half the tags.
            if (regions.hasTrailer()) {
                if (const std::int32_t r = tag.GetID3v1Tag(file); r != 1 && r != 2)
                    return Failed(file, r, {}, "not renamed");
            }
            if (const std::int32_t r = ReadID3v2Tag(tag, file); r != 0)
                return Failed(file, r, {}, "not renamed");
            const fs::path from(file);
            // For a bare "a.mp3" the parent path is empty, and the target stays relative to the
            // current folder.
            const fs::path base = to_.empty() ? from.parent_path() : fs::path(to_);
            const NamePattern::Name name =
                pattern.Expand([&](const std::string& field) { return NameFieldOf(tag, field); });
            // A name with a field left out would be another file's name.
            if (!name.missing.empty())
                return Failed(file, 0, MissingFieldsText(name.missing), "not renamed");
            // The extension is appended as text, since replace_extension would cut a name such as
            // "Vol. 1" at its dot. With --to out, the name "B/01 C" for "in/a.mp3" gives "out/B/01
            // C.mp3".
            const fs::path target = base / (name.name + from.extension().string());
            std::error_code ec;
            // A file already at its target is left as it is, with no change reported. When the
            // target does not exist, equivalent sets ec and gives false, and the job goes on.
            if (fs::equivalent(from, target, ec))
                return FileOutcome{};
            // Claims are compared as text, so "./x.mp3" and "x.mp3" must become one spelling. This
            // works on the name alone, as the target need not exist yet.
            const std::string claimed = fs::absolute(target).lexically_normal();
            // The claim comes before the checks and before the dry run leaves, so a dry run claims
            // names just as a real run does.
            turn.Claim({claimed});
            if (const std::optional<std::size_t> first = turn.ClaimedBefore(claimed))
                return Failed(file, kPathFileAccessError,
                              target.string() + ": " + claims->FileAt(*first) + " goes to that name", "not renamed");
            // The name of another song of the batch counts as taken even once
            // that song has moved: whether it has depends on the workers.
            if (claims->NamesFileOfBatch(claimed) || fs::exists(fs::symlink_status(target, ec)))
                return Failed(file, kPathFileAccessError, target.string() + ": a file of that name is there",
                              "not renamed");
            FileOutcome moved{FileOutcome::Kind::Changed, Shown(file) + " -> " + Shown(target.string()) + "\n", {}};
            moved.changes.push_back({"name", file, target.string()});
            // All refusals above apply to a dry run too; failures in making folders or in the move
            // itself show only in a real run.
            if (dryRun_)
                return moved;
            std::string message;
            // Folders are made only after the last refusal, so a refused file leaves no new
            // folders behind.
            if (const std::int32_t r = MakeFoldersOf(target.string(), message); r != 0)
                return Failed(file, r, message, "not renamed");
            // MoveFile reports failure by throwing, unlike the calls above that return a number;
            // the catch turns its Error into this file's outcome.
            try {
                MoveFile(file, target);
            } catch (const Error& e) {
                return Failed(file, e.number(), e.what(), "not renamed");
            }
            return moved;
        };
    });
}

} // namespace kestrel::tool
