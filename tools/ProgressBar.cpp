/*
 * Redraws one terminal line in place, paced by a steady clock so that changes of the system time
 * do not disturb it. Update sets shown_ once a bar is on the screen, and Clear, which the
 * destructor also calls, erases the line only then.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace kestrel::tool {

namespace {

constexpr auto kDelay = std::chrono::seconds(1);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr std::size_t kWidth = 40;

} // namespace

ProgressBar::ProgressBar(std::size_t total)
    : total_(total), enabled_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()), lastDraw_(start_)
{
}

ProgressBar::~ProgressBar()
{
    Clear();
}

void ProgressBar::Update(std::size_t done)
{
    if (!enabled_ || total_ == 0)
        return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < kDelay || now - lastDraw_ < kRedrawInterval)
        return;
    lastDraw_ = now;
    // Division rounds down: 3 of 7 files give 120 / 7 = 17 marks and 23 dots. filled must not pass
    // kWidth, or the unsigned subtraction below wraps.
    const std::size_t filled = done * kWidth / total_;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '.');
    std::fprintf(stderr, "\r[%s] %zu/%zu files  %.1f s\033[K", bar.c_str(), done, total_, seconds);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressBar::Clear()
{
    if (!shown_)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    shown_ = false;
}

} // namespace kestrel::tool
