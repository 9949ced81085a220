#include "ShowCommand.h"

#include "Batch.h"
#include "JsonReport.h"
#include "TextReport.h"

#include <kestrel/Error.h>

#include <CLI/CLI.hpp>

namespace kestrel::tool {

ShowCommand::ShowCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("show",
                                 "Show the ID3v1 trailer, every frame of the ID3v2 tag and the MPEG audio properties");
    batch_.AddTo(*app_);
    app_->add_flag("--json", json_, "One JSON object per file, one line each");
}

int ShowCommand::Run()
{
    const bool json = json_;
    if (json)
        batch_.failedLine = [](const FileOutcome& failed) {
            return JsonErrorReport(failed.file, failed.number, failed.message);
        };
    return RunBatch(batch_, [json](ID3Tag& tag, const std::string& file) {
        FileSnapshot tags;
        if (const std::int32_t r = ReadFileSnapshot(tag, file, tags); r != 0)
            return Failed(file, r);
        FileOutcome outcome{FileOutcome::Kind::Read, json ? JsonReport(tags) : TextReport(tags), {}};
        outcome.noAudio = !tags.mpeg && tags.mpegCode == kTypeMismatch;
        return outcome;
    });
}

} // namespace kestrel::tool
