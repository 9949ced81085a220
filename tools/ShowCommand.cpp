/*
 * Registers the show subcommand, then reads each file of a batch into a snapshot and prints it.
 * The constructor binds the options to members, so Run needs them parsed first. Run hands RunBatch
 * one of two callbacks: one line per file for --short or --format, otherwise a full report as JSON
 * or text. In both, a read that returns a nonzero code ends that file through Failed.
 */
#include "ShowCommand.h"

#include "Batch.h"
#include "JsonReport.h"
#include "ShowLine.h"
#include "TextReport.h"

#include <kestrel/Error.h>

#include <CLI/CLI.hpp>

#include <optional>

namespace kestrel::tool {

ShowCommand::ShowCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("show",
                                 "Show the ID3v1 trailer, every frame of the ID3v2 tag and the MPEG audio properties");
    batch_.AddTo(*app_);
    CLI::Option* json = app_->add_flag("--json", json_, "One JSON object per file, one line each");
    CLI::Option* brief =
        app_->add_flag("-s,--short", short_, "One line per file: track, artist - title (album, year) [length]");
    app_->add_option("--format", format_,
                     "One line per file made from the fields of rename and length, bitrate, file, e.g. "
                     "'%track:02% %artist% - %title% [%length%]' (%albumartist|artist% and %disc:?% as in rename)")
        ->excludes(json)
        ->excludes(brief);
    brief->excludes(json);
}

int ShowCommand::Run()
{
    if (short_ || !format_.empty()) {
        // Built once, before the batch. It stays empty for --short, and the callback picks the
        // line by that.
        std::optional<NamePattern> pattern;
        if (!format_.empty())
            pattern.emplace(format_, kListingFields, "--format");
        return RunBatch(batch_, [pattern](ID3Tag& tag, const std::string& file) {
            FileSnapshot tags;
            if (const std::int32_t r = ReadFileSnapshot(tag, file, tags, FileSnapshot::Frames::None); r != 0)
                return Failed(file, r);
            return FileOutcome{
                FileOutcome::Kind::Read, pattern ? FormatLine(*pattern, tag, tags) : ShortLine(tag, tags), {}};
        });
    }
    const bool json = json_;
    // With --json a failed file gets a JSON line too, so the output keeps one format.
    if (json)
        batch_.failedLine = [](const FileOutcome& failed) {
            return JsonErrorReport(failed.file, failed.number, failed.message);
        };
    return RunBatch(batch_, [json](ID3Tag& tag, const std::string& file) {
        FileSnapshot tags;
        if (const std::int32_t r = ReadFileSnapshot(tag, file, tags); r != 0)
            return Failed(file, r);
        FileOutcome outcome{FileOutcome::Kind::Read, json ? JsonReport(tags) : TextReport(tags), {}};
        // Only a type mismatch counts as no audio; missing properties with another code leave the
        // flag alone.
        outcome.noAudio = !tags.mpeg && tags.mpegCode == kTypeMismatch;
        return outcome;
    });
}

} // namespace kestrel::tool
