#pragma once

#include "BatchOptions.h"
#include "FieldChange.h"

#include <kestrel/SongFiles.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kestrel {
class ID3Tag;
}

namespace kestrel::tool {

// What one file of a batch gave: its kind for the summary, and the text
// for standard output and standard error, printed in the order of the files.
struct FileOutcome {
    enum class Kind { Read, Changed, Failed };
    FileOutcome() = default;
    FileOutcome(Kind k, std::string output, std::string errors)
        : kind(k), out(std::move(output)), err(std::move(errors))
    {
    }

    Kind kind = Kind::Read;
    std::string out;
    std::string err;
    bool noAudio = false; // read, but no MPEG audio frame in it: counted apart
    // What a write changed or a dry run would, for a report in JSON; notes
    // tell what else a script should know ("converted to ID3v2.3").
    ChangeList changes;
    std::vector<std::string> notes;
    // A failed file: which, the error number and why, for a report in JSON.
    std::string file;
    std::int32_t number = 0;
    std::string message;
};

// A failed file; `what` tells what happened to it ("not read").
FileOutcome Failed(const std::string& file, std::int32_t number, const std::string& message = {},
                   const char* what = "not read");
FileOutcome NotWritten(const std::string& file, std::int32_t number, const std::string& message = {});

// The work on one file, with a fresh tag object of its own. It may throw
// kestrel::Error (the library's untrapped failures): that fails the file.
using FileJob = std::function<FileOutcome(kestrel::ID3Tag& tag, const std::string& file)>;

// Runs the job over the files that the options name on a pool of worker
// threads, each file with a fresh tag object, while this thread prints the
// outcomes in file order, draws the progress bar and, unless quiet, ends
// with the summary line. A bad file never stops the batch. Returns the exit
// status: kExitFileFailed when any file failed.
int RunBatch(const BatchOptions& options, const FileJob& job);

// The same for a job whose files depend on each other: `plan` sees the
// batch's whole list of files before any work starts and gives the job,
// which is told each file's position in that list.
using PositionedFileJob = std::function<FileOutcome(ID3Tag& tag, const std::string& file, std::size_t position)>;
using BatchPlan = std::function<PositionedFileJob(const std::vector<SongFile>& files)>;
int RunBatch(const BatchOptions& options, const BatchPlan& plan);

} // namespace kestrel::tool
