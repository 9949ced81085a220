#pragma once

#include "ScanResult.h"

#include <kestrel/SongFiles.h>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::python {

// Reads files on a pool of C++ threads, each with its own tag object, ahead
// of the Python code that takes the results in file order. At most `window`
// results wait, so a slow consumer holds little memory; the threads never
// take the GIL.
class Scanner {
public:
    // With `lazyPictures` the threads leave picture data in the files
    // (ID3Tag::LazyPicturesV2): results give their sizes, no data.
    Scanner(const std::vector<std::string>& paths, bool recursive, unsigned jobs, std::size_t window,
            bool lazyPictures = false);
    ~Scanner();
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    std::size_t size() const { return files_.size(); }
    // The next result in file order, waiting until a thread has it; nullptr
    // after the last. It stays valid until the next call, which hands it
    // back to the worker that made it to be freed: memory freed by another
    // thread than the one that allocated it waits on that thread's malloc
    // arena, which serialised the workers. One caller at a time.
    const ScanResult* Next();
    // True when Next would not wait.
    bool Ready();

    std::mutex consumer; // held by the caller of Next while it uses the result

private:
    void Work(std::size_t worker);
    void Stop();
    std::size_t ReadyInOrder() const;

    std::vector<SongFile> files_;
    std::size_t window_;
    bool lazyPictures_;
    std::mutex mutex_;
    std::condition_variable done_;  // a result arrived
    std::condition_variable taken_; // a result was taken: room in the window
    std::map<std::size_t, ScanResult> ready_;
    using Taken = std::map<std::size_t, ScanResult>::node_type;
    Taken current_;                         // the result that Next gave last
    std::vector<std::vector<Taken>> spent_; // by worker: results given before, for it to free
    std::size_t nextToRead_ = 0;
    std::size_t nextToTake_ = 0;
    bool stopping_ = false;
    bool consumerWaiting_ = false;
    std::size_t wanted_ = 1; // the results in order that the waiting consumer wants
    std::size_t idleWorkers_ = 0;
    std::vector<std::thread> workers_;
};

} // namespace kestrel::python
