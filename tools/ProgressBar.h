#pragma once

#include <chrono>
#include <cstddef>

namespace kestrel::tool {

// A one-line progress bar on standard error. It shows only when standard
// error is a terminal and the run has lasted longer than about a second, so
// short runs and pipes never see it.
class ProgressBar {
public:
    explicit ProgressBar(std::size_t total);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Redraws with `done` files finished, at most ten times a second.
    void Update(std::size_t done);
    // Takes the bar off the screen before other output; the next Update draws it again.
    void Clear();

private:
    using Clock = std::chrono::steady_clock;

    std::size_t total_;
    bool enabled_;
    bool shown_ = false;
    Clock::time_point start_;
    Clock::time_point lastDraw_;
};

} // namespace kestrel::tool
