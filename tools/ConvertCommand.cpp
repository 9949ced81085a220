/*
 * Rewrites the ID3v2 tags of a batch of files in the version given by --to. Run turns the parsed
 * options into a version number and an edit, and RunBatch passes each file with them to
 * EditAndConvert.
 */
#include "ConvertCommand.h"

#include "Batch.h"
#include "EditAndConvert.h"
#include "EditFile.h"

#include <CLI/CLI.hpp>

namespace kestrel::tool {

ConvertCommand::ConvertCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("convert", "Convert the ID3v2 tags to version 2.3 or 2.4");
    app_->add_option("--to", to_,
                     "The version: 2.3 (TDRC becomes TYER, TDAT and TIME; TIPL and TMCL become IPLS; UTF-8 texts "
                     "UTF-16) or 2.4 (the reverse); each file's line names the frames that the version has no form "
                     "for, which are left out")
        ->required()
        ->check(CLI::IsMember({"2.3", "2.4"}))
        ->type_name("2.3|2.4");
    batch_.AddTo(*app_);
    write_.AddTo(*app_, false);
}

int ConvertCommand::Run()
{
    // IsMember has refused all but "2.3" and "2.4", so whatever is not "2.3" is 4.
    const int version = to_ == "2.3" ? 3 : 4;
    FileEdit edit;
    edit.id3v2 = true;
    batch_.writes = true;
    batch_.dryRun = write_.dryRun;
    batch_.json = write_.json;
    return RunBatch(batch_, [this, edit, version](ID3Tag& tag, const std::string& file) {
        return EditAndConvert(tag, file, write_, edit, version, true);
    });
}

} // namespace kestrel::tool
