/*
 * Settles who gets a name by position in the batch. Decide records a file's target, or that it has
 * none, and moves doneBefore_ over the unbroken run of decided positions; Claim waits for that
 * mark and then searches the earlier targets.
 */
#include "RenameClaims.h"

#include <map>
#include <sys/stat.h>
#include <utility>

namespace kestrel::tool {

RenameClaims::RenameClaims(const std::vector<FileEntry>& files)
    : sameFileBefore_(files.size()), done_(files.size()), targets_(files.size())
{
    std::map<std::pair<dev_t, ino_t>, std::size_t> first;
    for (std::size_t i = 0; i < files.size(); ++i) {
        files_.push_back(files[i].path);
        struct stat st {};
        if (files[i].error == 0 && ::stat(files[i].path.c_str(), &st) == 0) {
            // Device and inode identify a file under any name: with a.mp3, b.mp3 and a link to
            // a.mp3, position 2 gets 0.
            const auto [at, fresh] = first.try_emplace({st.st_dev, st.st_ino}, i);
            if (!fresh)
                sameFileBefore_[i] = at->second;
        }
        // The batch fails such a file without a job, and a later name of a
        // file moves never: neither has a turn to wait for.
        if (files[i].error != 0 || sameFileBefore_[i])
            done_[i] = true;
    }
    while (doneBefore_ < done_.size() && done_[doneBefore_])
        ++doneBefore_;
}

void RenameClaims::Decide(std::size_t position, std::optional<std::string> target)
{
    {
        std::lock_guard lock(mutex_);
        targets_[position] = std::move(target);
        done_[position] = true;
        // With 0 and 2 decided the mark stays at 1; once 1 decides, it goes to 3.
        while (doneBefore_ < done_.size() && done_[doneBefore_])
            ++doneBefore_;
    }
    decided_.notify_all();
}

RenameClaims::Turn::~Turn()
{
    // Without this, a job that left before Claim would keep later files waiting forever.
    if (!decided_ && !claims_.sameFileBefore_[position_])
        claims_.Decide(position_, std::nullopt);
}

std::optional<std::size_t> RenameClaims::Turn::SameFileBefore() const
{
    return claims_.sameFileBefore_[position_];
}

std::optional<std::size_t> RenameClaims::Turn::Claim(const std::string& target)
{
    decided_ = true;
    claims_.Decide(position_, target);
    std::unique_lock lock(claims_.mutex_);
    claims_.decided_.wait(lock, [&] { return claims_.doneBefore_ >= position_; });
    for (std::size_t i = 0; i < position_; ++i)
        if (claims_.targets_[i] == target)
            return i;
    return std::nullopt;
}

} // namespace kestrel::tool
