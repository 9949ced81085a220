/*
 * Settles which file of a batch gets an output name when several workers ask at once. The
 * constructor marks repeats of a file by device and inode; each other position records its names
 * through Decide, and doneBefore_ advances over the unbroken run of decided positions. Claim
 * blocks until that run reaches its own position, after which ClaimedBefore gives a final answer.
 * Once workers run, mutex_ guards firstOf_, done_ and doneBefore_.
 */
#include "NameClaims.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <utility>

namespace kestrel::tool {

NameClaims::NameClaims(const std::vector<SongFile>& files) : sameFileBefore_(files.size()), done_(files.size())
{
    std::map<std::pair<dev_t, ino_t>, std::size_t> first;
    for (std::size_t i = 0; i < files.size(); ++i) {
        files_.push_back(files[i].path);
        std::error_code ec;
        batchNames_.insert(std::filesystem::absolute(files[i].path, ec).lexically_normal());
        struct stat st {};
        if (files[i].error == 0 && ::stat(files[i].path.c_str(), &st) == 0) {
            const auto [at, fresh] = first.try_emplace({st.st_dev, st.st_ino}, i);
            if (!fresh)
                sameFileBefore_[i] = at->second;
        }
        // The batch fails such a file without a job: no turn to wait for.
        if (files[i].error != 0 || sameFileBefore_[i])
            done_[i] = true;
    }
    while (doneBefore_ < done_.size() && done_[doneBefore_])
        ++doneBefore_;
}

void NameClaims::Decide(std::size_t position, const std::vector<std::string>& names)
{
    {
        std::lock_guard lock(mutex_);
        for (const std::string& name : names) {
            // try_emplace keeps an existing entry, so a later position that came first must be
            // lowered: 5, then 2, leaves 2.
            std::size_t& first = firstOf_.try_emplace(name, position).first->second;
            first = std::min(first, position);
        }
        done_[position] = true;
        while (doneBefore_ < done_.size() && done_[doneBefore_])
            ++doneBefore_;
    }
    decided_.notify_all();
}

NameClaims::Turn::~Turn()
{
    // A job that leaves early decides with no names; otherwise later positions would wait in Claim
    // forever.
    if (!claimed_ && !claims_.sameFileBefore_[position_])
        claims_.Decide(position_, {});
}

std::optional<std::size_t> NameClaims::Turn::SameFileBefore() const
{
    return claims_.sameFileBefore_[position_];
}

void NameClaims::Turn::Claim(const std::vector<std::string>& names)
{
    claimed_ = true;
    claims_.Decide(position_, names);
    std::unique_lock lock(claims_.mutex_);
    // Position 2 goes on once 0 and 1 have decided, whatever later positions do.
    claims_.decided_.wait(lock, [&] { return claims_.doneBefore_ >= position_; });
}

std::optional<std::size_t> NameClaims::Turn::ClaimedBefore(const std::string& name) const
{
    std::lock_guard lock(claims_.mutex_);
    const auto at = claims_.firstOf_.find(name);
    if (at == claims_.firstOf_.end() || at->second >= position_)
        return std::nullopt;
    return at->second;
}

} // namespace kestrel::tool
