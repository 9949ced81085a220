/*
 * Registers `lyrics export` and carries it out as a batch job. The constructor binds the options
 * to members, so they must be parsed before Run reads them. Run hands RunBatch a function that
 * reads a file's tag, settles on a description, fetches the lyrics as text or LRC, and either
 * returns them for standard output or writes them to the output file.
 */
#include "LyricsCommand.h"

#include "Batch.h"
#include "LanguageCode.h"
#include "OutputFile.h"
#include "ShownText.h"

#include <kestrel/Catalogue.h>
#include <kestrel/Error.h>
#include <kestrel/FramesV2.h>
#include <kestrel/ID3Tag.h>
#include <kestrel/LRC.h>

#include <CLI/CLI.hpp>

#include <optional>

namespace kestrel::tool {

namespace {

// Lyrics without --desc are those without a description where the file
// has them (in the language, when one is given), else its first of that id.
std::optional<std::string> DefaultDescription(ID3Tag& tag, const std::string& id, const std::string& language)
{
    // Stays empty when no frame matches, which Run reports as missing lyrics; that differs from an
    // empty string, a match without a description.
    std::optional<std::string> first;
    for (const auto& frame : *tag.FramesV2()) {
        // The frames of an ID3v2.2 tag by their later ids (SLT, ULT).
        const std::string later = Catalogue::LaterID(frame->ID());
        if ((later.empty() ? frame->ID() : later) != id || !frame->Parsed() ||
            (!language.empty() && frame->Language() != language))
            continue;
        // A frame without a description ends the search even when it comes late: "live" then ""
        // gives "", while "live" then "demo" gives "live".
        if (frame->Description().empty())
            return std::string();
        if (!first)
            first = frame->Description();
    }
    return first;
}

} // namespace

LyricsCommand::LyricsCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("lyrics", "Export the lyrics of files as text or LRC");
    app_->require_subcommand(1);
    export_ = app_->add_subcommand(
        "export", "Write the unsynchronised lyrics (USLT) of the files, or with --lrc their synchronised lyrics "
                  "(SYLT, [mm:ss.xx]text lines), to standard output or into a file");
    batch_.AddTo(*export_);
    export_->add_flag("--lrc", lrc_, "The synchronised lyrics (SYLT) as LRC, in place of the unsynchronised ones");
    export_->add_option("--desc", description_,
                        "The lyrics of that description (default: those without one, else the file's first)");
    export_->add_option("--lang", language_, "The lyrics of that language, three letters (default: any)")
        ->check(LanguageCode());
    export_->add_option("-o,--output", output_, "Write into this file (one MP3 file only; - standard output)")
        ->type_name("FILE");
    export_->add_flag("--force", overwrite_, "Write over a file that is there");
}

int LyricsCommand::Run()
{
    // The count tells an explicit empty --desc, which insists on lyrics without a description,
    // from an option left out, which may fall back to the file's first.
    descriptionGiven_ = export_->count("--desc") > 0;
    // A recursive run is refused even with a single path, because a folder can hold many files and
    // all would go to the same output.
    if (output_ != "-" && (batch_.paths.size() > 1 || batch_.recursive))
        throw CLI::ValidationError("--output", "takes the lyrics of one file: give one MP3 file");
    batch_.writes = output_ != "-";
    return RunBatch(batch_, [this](ID3Tag& tag, const std::string& file) {
        const std::int32_t r = tag.GetID3v2Tag(file);
        if (r != 1 && r != 2)
            return Failed(file, r);
        const char* id = lrc_ ? "SYLT" : "USLT";
        const std::optional<std::string> description =
            descriptionGiven_ ? std::optional(description_) : DefaultDescription(tag, id, language_);
        std::string text;
        bool found = false;
        if (lrc_ && description) {
            if (const std::optional<SyncedLyrics> synced = tag.GetSyncedLyricsV2(*description, language_)) {
                // Here the frame's presence counts, not its text; unsynchronised lyrics below
                // count as found only when their text is not empty.
                found = true;
                if (synced->timeFormat != SyncedLyrics::kMilliseconds)
                    return Failed(file, kInvalidArgument,
                                  "its synced lyrics are timed in MPEG frames, not in LRC's "
                                  "milliseconds");
                text = tag.GetSyncedLyricsLRCV2(*description, language_);
            }
        } else if (description) {
            text = tag.GetLyricsV2(*description, language_);
            found = !text.empty();
            // Text that already ends in a newline is left alone, so no blank line is added.
            if (found && text.back() != '\n')
                text += '\n';
        }
        if (!found)
            return Failed(file, 0,
                          std::string("no ") + (lrc_ ? "synchronised" : "unsynchronised") + " lyrics" +
                              (descriptionGiven_ ? " of that description" : "") +
                              (language_.empty() ? "" : " in " + language_));
        if (output_ == "-")
            return FileOutcome{FileOutcome::Kind::Read, text, {}};
        std::string message;
        // The file is written only once its folders are there; w and message then belong to
        // whichever step failed.
        std::int32_t w = MakeFoldersOf(output_, message);
        if (w == 0)
            w = WriteOutputFile(output_, ByteString(text.begin(), text.end()), overwrite_, message);
        if (w != 0)
            return NotWritten(output_, w, message);
        return FileOutcome{FileOutcome::Kind::Read, Shown(file) + " -> " + Shown(output_) + "\n", {}};
    });
}

} // namespace kestrel::tool
