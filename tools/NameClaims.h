#pragma once

#include <kestrel/SongFiles.h>

#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrel::tool {

// The names of new files that the files of one batch make (the new names
// of a rename, the images of a picture extract). A name goes to the first
// file of the batch that asks for it, in the batch's order and not in the
// order the workers happen to reach the files, so that a dry run tells
// what the real run does. A file named twice in the batch (the same name
// again, or a link to it) is worked on by its first name only, and its
// later names have no turn: a worker holds a file's lock while it waits.
class NameClaims {
public:
    explicit NameClaims(const std::vector<SongFile>& files);

    // The claim of one file, made once its names are known. Whatever way
    // the job leaves, the file's turn passes on to the files after it.
    class Turn {
    public:
        Turn(NameClaims& claims, std::size_t position) : claims_(claims), position_(position) {}
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        // The earlier file of the batch that is this same file.
        std::optional<std::size_t> SameFileBefore() const;
        // Claims the names and waits until every file before this one has
        // claimed its own or passed.
        void Claim(const std::vector<std::string>& names);
        // After the claim: the first earlier file that claimed `name`.
        std::optional<std::size_t> ClaimedBefore(const std::string& name) const;

    private:
        NameClaims& claims_;
        std::size_t position_;
        bool claimed_ = false;
    };

    const std::string& FileAt(std::size_t position) const { return files_[position]; }
    // Whether a normal absolute name is that of a file of the batch, which
    // may or may not have left it yet when a later file asks.
    bool NamesFileOfBatch(const std::string& name) const { return batchNames_.contains(name); }

private:
    void Decide(std::size_t position, const std::vector<std::string>& names);

    std::vector<std::string> files_;
    std::set<std::string> batchNames_;
    std::vector<std::optional<std::size_t>> sameFileBefore_;
    mutable std::mutex mutex_;
    std::condition_variable decided_;
    std::vector<bool> done_;
    std::size_t doneBefore_ = 0;                 // every position below it has decided
    std::map<std::string, std::size_t> firstOf_; // the first position that claimed a name
};

} // namespace kestrel::tool
