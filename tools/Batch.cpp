#include "Batch.h"

#include "Command.h"
#include "ErrorText.h"
#include "JsonReport.h"
#include "ProgressBar.h"

#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestrel::tool {

namespace {

FileOutcome RunJob(const PositionedFileJob& job, ID3Tag& tag, const SongFile& entry, std::size_t position, bool writes)
{
    const char* what = writes ? "not written" : "not read";
    if (entry.error != 0)
        return Failed(entry.path, entry.error, entry.message, what);
    try {
        FileOutcome outcome = job(tag, entry.path, position);
        // A write refused for a record beside the file that is not acted
        // on: the read named the record and why.
        if (writes && outcome.kind == FileOutcome::Kind::Failed && outcome.number == kPathFileAccessError &&
            outcome.message == ErrorMessage(kPathFileAccessError) && !tag.PendingCopy().empty())
            return Failed(entry.path, outcome.number, tag.PendingCopy(), what);
        return outcome;
    } catch (const Error& e) {
        return Failed(entry.path, e.number(), e.what(), what);
    } catch (const std::exception& e) {
        return Failed(entry.path, 0, e.what(), what);
    }
}

void Write(std::FILE* stream, const std::string& text)
{
    if (!text.empty())
        std::fwrite(text.data(), 1, text.size(), stream);
}

// The outcomes that workers hand to the printing thread, by file position.
class OutcomeBoard {
public:
    explicit OutcomeBoard(std::size_t count) : slots_(count) {}

    void Post(std::size_t index, FileOutcome outcome)
    {
        {
            std::lock_guard lock(mutex_);
            slots_[index] = std::move(outcome);
            ++done_;
        }
        // One waiter is enough to wake, since just the printing thread calls Take.
        ready_.notify_one();
    }

    // Waits a little for the outcome at `index`; empty when it is not there yet.
    std::optional<FileOutcome> Take(std::size_t index, std::size_t& done)
    {
        std::unique_lock lock(mutex_);
        // The wait ends after 50 ms even without the outcome, so that the caller can redraw the
        // progress bar while a slow file is worked on.
        ready_.wait_for(lock, std::chrono::milliseconds(50), [&] { return slots_[index].has_value(); });
        done = done_;
        std::optional<FileOutcome> outcome;
        // The swap empties the slot, so an outcome can be taken once; the caller must then go on
        // to the next index.
        outcome.swap(slots_[index]);
        return outcome;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::optional<FileOutcome>> slots_;
    std::size_t done_ = 0;
};

// Names that reach one file (given twice, or linked) share a lock, so that
// the file is worked on by one thread at a time: two writers of one file
// would mix their tags. Empty for a name that reaches no file.
class FileLocks {
public:
    explicit FileLocks(const std::vector<SongFile>& files) : lockOf_(files.size(), kNone)
    {
        std::map<std::pair<dev_t, ino_t>, std::size_t> seen;
        for (std::size_t i = 0; i < files.size(); ++i) {
            struct stat st {};
            if (files[i].error == 0 && ::stat(files[i].path.c_str(), &st) == 0)
                lockOf_[i] = seen.try_emplace({st.st_dev, st.st_ino}, seen.size()).first->second;
        }
        locks_ = std::vector<std::mutex>(seen.size());
    }

    std::unique_lock<std::mutex> Lock(std::size_t index)
    {
        return lockOf_[index] == kNone ? std::unique_lock<std::mutex>() : std::unique_lock(locks_[lockOf_[index]]);
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> lockOf_;
    std::vector<std::mutex> locks_;
};

} // namespace

FileOutcome Failed(const std::string& file, std::int32_t number, const std::string& message, const char* what)
{
    FileOutcome outcome{FileOutcome::Kind::Failed, {}, FileErrorLine(file, what, number, message)};
    outcome.file = file;
    outcome.number = number;
    outcome.message = message.empty() ? ErrorMessage(number) : message;
    return outcome;
}

FileOutcome NotWritten(const std::string& file, std::int32_t number, const std::string& message)
{
    return Failed(file, number, message, "not written");
}

int RunBatch(const BatchOptions& options, const FileJob& job)
{
    return RunBatch(options, [&job](const std::vector<SongFile>&) -> PositionedFileJob {
        return [&job](ID3Tag& tag, const std::string& file, std::size_t) { return job(tag, file); };
    });
}

int RunBatch(const BatchOptions& options, const BatchPlan& plan)
{
    const std::vector<SongFile> files = CollectSongFiles(options.paths, options.recursive);
    const PositionedFileJob job = plan(files);
    const std::size_t count = files.size();
    unsigned workers = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    workers = static_cast<unsigned>(std::min<std::size_t>(workers, std::max<std::size_t>(count, 1)));

    OutcomeBoard board(count);
    FileLocks locks(files);
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> pool;
    pool.reserve(workers);
    for (unsigned w = 0; w < workers; ++w) {
        pool.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) {
                // Each file is read into a fresh tag object: nothing of the
                // file before (a trailer's fields, frames) can reach it.
                ID3Tag tag;
                std::unique_lock lock = locks.Lock(i);
                FileOutcome outcome = RunJob(job, tag, files[i], i, options.writes);
                lock = {};
                board.Post(i, std::move(outcome));
            }
        });
    }

    std::size_t read = 0, changed = 0, failed = 0, noAudio = 0;
    ProgressBar bar(count);
    const bool stdoutIsTerminal = ::isatty(STDOUT_FILENO) == 1;
    for (std::size_t printed = 0; printed < count;) {
        std::size_t done = 0;
        std::optional<FileOutcome> outcome = board.Take(printed, done);
        if (outcome) {
            if (outcome->kind == FileOutcome::Kind::Failed && options.failedLine)
                outcome->out += options.failedLine(*outcome);
            if (options.json)
                outcome->out = JsonWriteReport(files[printed].path, *outcome, options.dryRun);
            // The bar shares the terminal only with what is printed on it.
            if (!outcome->err.empty() || (stdoutIsTerminal && !outcome->out.empty()))
                bar.Clear();
            Write(stdout, outcome->out);
            if (!outcome->err.empty()) {
                std::fflush(stdout); // keeps a file's report and its error together on one terminal
                Write(stderr, outcome->err);
            }
            noAudio += outcome->noAudio ? 1 : 0;
            switch (outcome->kind) {
            case FileOutcome::Kind::Changed:
                ++changed;
                [[fallthrough]];
            case FileOutcome::Kind::Read:
                ++read;
                break;
            case FileOutcome::Kind::Failed:
                ++failed;
                break;
            }
            ++printed;
        }
        bar.Update(done);
    }
    pool.clear();
    bar.Clear();

    if (!options.quiet) {
        std::fflush(stdout); // the summary ends the run, also where both streams go to one pipe
        std::string apart;
        if (noAudio != 0)
            apart = ", " + std::to_string(noAudio) + " without MPEG audio";
        std::fprintf(stderr, "%zu file%s: %zu read, %zu %s, %zu failed%s\n", count, count == 1 ? "" : "s", read,
                     changed, options.dryRun ? "would change" : "changed", failed, apart.c_str());
    }
    return failed != 0 ? kExitFileFailed : kExitOk;
}

} // namespace kestrel::tool
