#include "Scanner.h"

#include <kestrel/Automation.h>
#include <kestrel/Error.h>
#include <kestrel/ID3Tag.h>

#include <algorithm>
#include <exception>

namespace kestrel::python {

namespace {

ScanResult ReadOne(kestrel::ID3Tag& tag, const SongFile& file, bool lazyPictures)
{
    ScanResult result;
    result.tags.file = file.path;
    if (file.error != 0) {
        result.error = file.error;
        result.message = file.message;
        return result;
    }
    try {
        result.error = ReadFileSnapshot(tag, file.path, result.tags, FileSnapshot::Frames::Listing);
    } catch (const kestrel::Error& e) {
        result.error = e.number();
        result.message = e.what();
    } catch (const std::bad_alloc&) {
        result.error = kestrel::automation::kOutOfMemory;
    }
    if (result.error != 0) {
        const std::string path = result.tags.file;
        result.tags = FileSnapshot();
        result.tags.file = path;
    } else {
        PrepareFrames(result, !lazyPictures);
    }
    return result;
}

} // namespace

Scanner::Scanner(const std::vector<std::string>& paths, bool recursive, unsigned jobs, std::size_t window,
                 bool lazyPictures)
    : files_(CollectSongFiles(paths, recursive)), window_(std::max<std::size_t>(window, 1)), lazyPictures_(lazyPictures)
{
    jobs = std::clamp<unsigned>(jobs, 1, static_cast<unsigned>(std::max<std::size_t>(files_.size(), 1)));
    workers_.reserve(jobs);
    spent_.resize(jobs);
    try {
        for (unsigned i = 0; i < jobs; ++i)
            workers_.emplace_back(&Scanner::Work, this, i);
    } catch (...) {
        Stop();
        throw;
    }
}

Scanner::~Scanner()
{
    Stop();
}

// The workers finish the file they read and take no other.
void Scanner::Stop()
{
    {
        // Set under the mutex, so a worker between its check and its wait can't miss the wake-up.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    taken_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
    workers_.clear();
}

void Scanner::Work(std::size_t worker)
{
    kestrel::ID3Tag tag;
    tag.LazyPicturesV2(lazyPictures_);
    std::vector<Taken> spent;
    for (;;) {
        std::size_t index = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!stopping_ && nextToRead_ < files_.size() && nextToRead_ >= nextToTake_ + window_) {
                ++idleWorkers_;
                taken_.wait(lock, [&] {
                    return stopping_ || nextToRead_ >= files_.size() || nextToRead_ < nextToTake_ + window_;
                });
                --idleWorkers_;
            }
            if (stopping_ || nextToRead_ >= files_.size())
                return;
            index = nextToRead_++;
            spent.swap(spent_[worker]);
        }
        spent.clear();
        ScanResult result = ReadOne(tag, files_[index], lazyPictures_);
        result.worker = worker;
        bool awaited = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ready_.emplace(index, std::move(result));
            awaited =
                consumerWaiting_ && index >= nextToTake_ && index < nextToTake_ + wanted_ && ReadyInOrder() >= wanted_;
        }
        // A wake-up costs more than reading a small file: the consumer is
        // woken only when the results it waits for are all there.
        if (awaited)
            done_.notify_all();
    }
}

// The results ready from the next to take on, up to wanted_; under mutex_.
std::size_t Scanner::ReadyInOrder() const
{
    std::size_t count = 0;
    for (auto it = ready_.find(nextToTake_); it != ready_.end() && it->first == nextToTake_ + count && count < wanted_;
         ++it)
        ++count;
    return count;
}

bool Scanner::Ready()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return nextToTake_ >= files_.size() || ready_.count(nextToTake_) != 0;
}

const ScanResult* Scanner::Next()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (current_) {
        const std::size_t worker = current_.mapped().worker;
        spent_[worker].push_back(std::move(current_));
    }
    if (nextToTake_ >= files_.size())
        return nullptr;
    auto found = ready_.find(nextToTake_);
    if (found == ready_.end()) {
        // Waking the consumer for every file would cost a switch of threads
        // each: it waits for half the window at once (the workers read that
        // far ahead), or for the files left when fewer.
        wanted_ = std::min(std::max<std::size_t>(window_ / 2, 1), files_.size() - nextToTake_);
        consumerWaiting_ = true;
        done_.wait(lock, [&] { return ReadyInOrder() >= wanted_; });
        consumerWaiting_ = false;
        found = ready_.find(nextToTake_);
    }
    current_ = ready_.extract(found);
    ++nextToTake_;
    // Idle workers start again when half the window is free, all at once.
    const bool wake = idleWorkers_ > 0 && nextToRead_ - nextToTake_ <= window_ / 2;
    lock.unlock();
    if (wake)
        taken_.notify_all();
    return &current_.mapped();
}

} // namespace kestrel::python
