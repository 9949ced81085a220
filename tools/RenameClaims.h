#pragma once

#include "FileCollector.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::tool {

// The new names that the files of one rename batch take. A name goes to
// the first file of the batch that asks for it, in the batch's order and
// not in the order the workers happen to reach the files, so that a dry
// run tells what the real run does. A file named twice in the batch (the
// same name again, or a link to it) moves only by its first name.
class RenameClaims {
public:
    explicit RenameClaims(const std::vector<FileEntry>& files);

    // The claim of one file, made once its new name is known. Whatever way
    // the job leaves, the file's turn passes on to the files after it.
    class Turn {
    public:
        Turn(RenameClaims& claims, std::size_t position) : claims_(claims), position_(position) {}
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        // The earlier file that is this same file; it alone moves.
        std::optional<std::size_t> SameFileBefore() const;
        // Claims `target` (a normal absolute name) and waits until every
        // file before this one has claimed its own or passed; then gives the
        // first of them that claimed the same name.
        std::optional<std::size_t> Claim(const std::string& target);

    private:
        RenameClaims& claims_;
        std::size_t position_;
        bool decided_ = false;
    };

    const std::string& FileAt(std::size_t position) const { return files_[position]; }

private:
    void Decide(std::size_t position, std::optional<std::string> target);

    std::vector<std::string> files_;
    std::vector<std::optional<std::size_t>> sameFileBefore_;
    std::mutex mutex_;
    std::condition_variable decided_;
    std::vector<bool> done_;
    std::vector<std::optional<std::string>> targets_;
    std::size_t doneBefore_ = 0; // every position below it has decided
};

} // namespace kestrel::tool
