/*
 * Lists, imports, exports and removes the chapters of many files, each as one batch under
 * RunBatch. The constructor registers the options, and Run, called once the command line is
 * parsed, picks the work by the subcommand given. Listing and exporting only read the tag, while
 * import and removal go through EditChapters, which hands EditFile the change to make and a way to
 * report it. The jobs run on several threads at once, so they only read the command's members.
 */
#include "ChaptersCommand.h"

#include "Batch.h"
#include "ChapterLines.h"
#include "EditFile.h"
#include "ShownText.h"
#include "TextArgument.h"

#include <kestrel/ChapterText.h>
#include <kestrel/Error.h>
#include <kestrel/FileSnapshot.h>
#include <kestrel/ID3Tag.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>

namespace kestrel::tool {

namespace {

// The changes of a dry run, chapter by chapter in order: "Chapter 2"
// with its span and title before and after, (none) where it is no more or
// is new.
ChangeList ChapterChanges(const std::vector<std::string>& before, const std::vector<std::string>& after)
{
    ChangeList changes;
    // Chapters are paired by position, not by title or time: where A, B, C become B, C, chapters 1
    // and 2 are reported as changed and chapter 3 as gone.
    for (std::size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        std::optional<std::string> old = i < before.size() ? std::optional(before[i]) : std::nullopt;
        std::optional<std::string> now = i < after.size() ? std::optional(after[i]) : std::nullopt;
        // The texts are compared as they are shown, so a difference below a millisecond is no
        // change. An absent chapter differs from one with any text, which reports the longer
        // side's extra chapters.
        if (old != now)
            changes.push_back({"Chapter " + std::to_string(i + 1), std::move(old), std::move(now)});
    }
    return changes;
}

// Reads the chapters of the tag object, changes them and writes the tag;
// a dry run shows the chapters before and after.
FileOutcome EditChapters(ID3Tag& tag, const std::string& file, const WriteOptions& options,
                         const std::function<void(ChaptersV2&)>& change)
{
    // Filled by apply and read by changes, both through references: they must outlive the EditFile
    // call, and changes has something to compare only once apply has run.
    std::vector<std::string> before, after;
    FileEdit edit;
    edit.id3v2 = true;
    edit.apply = [&](ID3Tag& t, const TagRegions&, std::vector<std::string>&) -> std::optional<FileOutcome> {
        const std::shared_ptr<ChaptersV2> chapters = t.ChaptersV2();
        // Taken as text before the change, since the change alters this same object in place.
        before = ChapterEntries(*chapters);
        change(*chapters);
        after = ChapterEntries(*chapters);
        return std::nullopt;
    };
    edit.changes = [&] { return ChapterChanges(before, after); };
    return EditFile(tag, file, options, edit);
}

} // namespace

ChaptersCommand::ChaptersCommand(CLI::App& parent)
{
    app_ = parent.add_subcommand("chapters", "List, import, export or remove the chapters (CHAP, CTOC) of files");
    listBatch_.AddTo(*app_);
    // The files are the list's; the subcommands take their own.
    app_->get_option("FILE")->required(false);
    // At most one subcommand, and none is fine too: Run then falls through to the list.
    app_->require_subcommand(0, 1);

    import_ = app_->add_subcommand("import", "Replace the chapters of files with those of a chapter list");
    importBatch_.AddTo(*import_, "FILE... CHAPTERS",
                       "MP3 files, or folders with -r, then the chapter list: 'HH:MM:SS.mmm Title' lines, or "
                       "ffmpeg's metadata format (;FFMETADATA1); '-' reads standard input");
    importWrite_.AddTo(*import_);

    export_ = app_->add_subcommand("export", "Print the chapters of files as a chapter list");
    exportBatch_.AddTo(*export_);
    export_->add_flag("--ffmetadata", ffmetadata_,
                      "In ffmpeg's metadata format (ffmpeg -i FILE -i LIST -map_metadata 1)");

    remove_ = app_->add_subcommand("remove", "Remove the chapters and their table of contents from files");
    removeBatch_.AddTo(*remove_);
    removeWrite_.AddTo(*remove_);
}

int ChaptersCommand::Run()
{
    if (import_->parsed())
        return Import();
    if (export_->parsed())
        return Export();
    if (remove_->parsed())
        return Remove();
    return List();
}

int ChaptersCommand::List()
{
    // FILE is optional to the parser, so that a subcommand can be given without it; a bare list
    // with no files has to be refused here.
    if (listBatch_.paths.empty())
        throw CLI::ValidationError("FILE", "give the MP3 files whose chapters to list");
    return RunBatch(listBatch_, [](ID3Tag& tag, const std::string& file) {
        if (const std::int32_t r = ReadID3v2Tag(tag, file); r != 0)
            return Failed(file, r);
        const std::string lines = ChapterLines(*tag.ChaptersV2());
        return FileOutcome{
            FileOutcome::Kind::Read, Shown(file) + "\n" + (lines.empty() ? "  no chapters\n" : lines), {}};
    });
}

int ChaptersCommand::Import()
{
    // The last word is the list and those before it are the files: "a.mp3 b.mp3 list.txt" gives
    // two files. The list's name must come off the paths before RunBatch, which would otherwise
    // work on it as one more song.
    if (importBatch_.paths.size() < 2)
        throw CLI::ValidationError("give the MP3 files and then the chapter list");
    const std::string name = importBatch_.paths.back();
    importBatch_.paths.pop_back();
    // Read once for the whole batch, as standard input could not be read again for a second file.
    const std::string text = ReadArgumentBytes("CHAPTERS", name);
    // Every refusal of the list's own lines comes before any file is
    // touched; the audio's end is checked file by file.
    try {
        // No file's length is known yet, so a huge one takes its place; half the largest value
        // leaves room for sums before they overflow. Only the sorted flag of this parse is used,
        // which gives the warning once rather than once a file.
        if (ParseChapterText(text, std::numeric_limits<std::int64_t>::max() / 2).sorted)
            std::fprintf(stderr, "kestrel: %s: the chapters' starts were not in time order: they are sorted\n",
                         Shown(name).c_str());
    } catch (const Error& e) {
        throw CLI::ValidationError("CHAPTERS", Shown(name) + ": " + e.what());
    }
    // The flag is parsed into the write options, and the batch needs it as well: its summary then
    // says "would change", and writes makes a failure read "not written".
    importBatch_.dryRun = importWrite_.dryRun;
    importBatch_.writes = true;
    return RunBatch(importBatch_, [this, text](ID3Tag& tag, const std::string& file) {
        // The last chapter of a simple list ends where the audio does.
        const std::int32_t analysis = tag.GetMP3Info(file);
        // A file whose audio cannot be analysed is not failed here: it goes on with a length of 0,
        // and ParseChapterText decides whether the list can do with that.
        const auto audioMs = analysis == 0 ? static_cast<std::int64_t>(tag.LengthMs()) : std::int64_t{0};
        ChapterText parsed;
        try {
            // Parsed anew for each file, since the end of the last chapter may depend on its
            // audio. A refusal returns before EditChapters, so this file's tag is not edited and
            // the batch goes on.
            parsed = ParseChapterText(text, audioMs);
        } catch (const Error& e) {
            return NotWritten(file, e.number(), e.what());
        }
        return EditChapters(tag, file, importWrite_, [&](ChaptersV2& chapters) {
            // Cleared first, so that the list replaces the old chapters rather than joining them.
            chapters.Clear();
            for (const ChapterMark& mark : parsed.chapters)
                chapters.Add(static_cast<double>(mark.startMs), static_cast<double>(mark.endMs), mark.title);
        });
    });
}

int ChaptersCommand::Export()
{
    const bool ffmetadata = ffmetadata_;
    return RunBatch(exportBatch_, [ffmetadata](ID3Tag& tag, const std::string& file) {
        if (const std::int32_t r = ReadID3v2Tag(tag, file); r != 0)
            return Failed(file, r);
        const std::vector<ChapterMark> marks = ChapterMarks(*tag.ChaptersV2());
        // No file name is added, unlike in the listing, so the output can serve as a chapter list;
        // those of several files follow one another in file order.
        return FileOutcome{
            FileOutcome::Kind::Read, ffmetadata ? FormatFFMetadata(marks) : FormatChapterList(marks), {}};
    });
}

int ChaptersCommand::Remove()
{
    removeBatch_.dryRun = removeWrite_.dryRun;
    removeBatch_.writes = true;
    return RunBatch(removeBatch_, [this](ID3Tag& tag, const std::string& file) {
        // For a file without chapters, before and after are both empty and ChapterChanges reports
        // nothing.
        return EditChapters(tag, file, removeWrite_, [](ChaptersV2& chapters) { chapters.Clear(); });
    });
}

} // namespace kestrel::tool
