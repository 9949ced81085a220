/*
 * Registers the options of the fix-encoding subcommand and runs the repair over a batch of files.
 * For each file Run first reads the ID3v1 texts if --v1 asks for them, then hands EditFile an edit
 * whose apply step calls RepairEncoding on the ID3v2 tag. The result of that call sits in one
 * shared EncodingRepair: the apply step fills it, and the changes step and the final outcome read
 * it afterwards.
 */
#include "FixEncodingCommand.h"

#include "Batch.h"
#include "EditFile.h"
#include "EncodingRepair.h"
#include "ShownText.h"

#include <kestrel/CodePage.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <CLI/CLI.hpp>

#include <memory>

namespace kestrel::tool {

FixEncodingCommand::FixEncodingCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("fix-encoding",
                                 "Repair ID3v2 frames marked ISO-8859-1 that hold text of another code page");
    app_->description(
        "Shows, per ID3v2 frame marked ISO-8859-1 (text, TXXX, COMM, USLT), the text as stored and as the code page "
        "that reads it best gives it, and rewrites the frame in Unicode (UTF-16 in ID3v2.3, UTF-8 in 2.4) where "
        "that code page beats ISO-8859-1 by the detector's margin, or where --from names it. A frame the detector "
        "is unsure of is reported and left alone.");
    app_->add_option("--from", from_,
                     "The code page the frames hold: CP1250, CP1251, CP1252, KOI8-R, Shift-JIS, EUC-KR, GBK or Big5 "
                     "(no detection: every frame that it reads otherwise is rewritten)")
        ->type_name("CP");
    app_->add_flag("--v1", v1_,
                   "Also put the repaired text of the ID3v1 trailer's title, artist, album and comment into "
                   "TIT2, TPE1, TALB and COMM where that frame is missing; the trailer keeps its bytes");
    batch_.AddTo(*app_);
    write_.AddTo(*app_, false);
}

int FixEncodingCommand::Run()
{
    // Stays empty without --from, which leaves the choice of code page to RepairEncoding. An
    // unknown name ends the command here, before RunBatch starts.
    std::optional<CodePage> from;
    if (!from_.empty()) {
        from = FindCodePage(from_);
        if (!from)
            throw CLI::ValidationError("--from", "unknown code page '" + from_ + "'");
    }
    // RunBatch is given batch_ alone, so the choices parsed into write_ have to be copied over
    // first.
    batch_.writes = true;
    batch_.dryRun = write_.dryRun;
    batch_.json = write_.json;
    return RunBatch(batch_, [this, from](ID3Tag& tag, const std::string& file) {
        std::optional<TrailerTexts> trailer;
        if (v1_) {
            // An object of its own: the trailer is read, never written.
            ID3Tag trailerTag;
            const std::int32_t r = trailerTag.GetID3v1Tag(file);
            // 2 fills the trailer texts; 1 and kFileTooShort leave them empty and the repair goes
            // on without them. Any other result ends this file before it is edited.
            if (r == 2)
                trailer = TrailerTexts{trailerTag.TitleV1(), trailerTag.ArtistV1(), trailerTag.AlbumV1(),
                                       trailerTag.CommentsV1()};
            else if (r != 1 && r != kFileTooShort)
                return NotWritten(file, r);
        }
        // Both lambdas of the edit hold this pointer, so they share the object that is read once
        // EditFile is back.
        const auto repair = std::make_shared<EncodingRepair>();
        FileEdit edit;
        edit.id3v2 = true;
        edit.apply = [&, repair](ID3Tag& t, const TagRegions&,
                                 std::vector<std::string>&) -> std::optional<FileOutcome> {
            *repair = RepairEncoding(t, from, trailer);
            // nullopt lets the edit go on to the write; a returned outcome ends it there.
            if (repair->changes)
                return std::nullopt;
            if (repair->report.empty())
                return FileOutcome{};
            FileOutcome alone{FileOutcome::Kind::Read, Shown(file) + "\n" + repair->report, {}};
            alone.notes = repair->notes;
            return alone;
        };
        edit.changes = [repair] { return repair->repaired; };
        FileOutcome outcome = EditFile(tag, file, write_, edit);
        // Any other outcome, a failure for one, keeps the text and notes that it came with.
        if (outcome.kind == FileOutcome::Kind::Changed) {
            outcome.out = Shown(file) + "\n" + repair->report;
            outcome.notes = repair->notes;
        }
        return outcome;
    });
}

} // namespace kestrel::tool
