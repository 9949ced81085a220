#pragma once

#include <atomic>
#include <cstdint>

namespace kestrel::id3v2 {

// How often the codec did its costly steps, counted in every build: a
// relaxed increment costs next to nothing beside a parse, and lets tests
// check that a read or an update does each step only as often as it must.
struct WorkCounters {
    std::atomic<std::uint64_t> tagParses{0};  // ParseTag over a tag's bytes
    std::atomic<std::uint64_t> bodyParses{0}; // a frame body of a document parsed by its layout
    std::atomic<std::uint64_t> tagChecks{0};  // IsWellFormedTag over a rendered tag

    struct Snapshot {
        std::uint64_t tagParses = 0;
        std::uint64_t bodyParses = 0;
        std::uint64_t tagChecks = 0;
    };
    Snapshot snapshot() const
    {
        return {tagParses.load(std::memory_order_relaxed), bodyParses.load(std::memory_order_relaxed),
                tagChecks.load(std::memory_order_relaxed)};
    }
};

// The counters of the process.
WorkCounters& Work();

inline void Count(std::atomic<std::uint64_t>& counter)
{
    counter.fetch_add(1, std::memory_order_relaxed);
}

} // namespace kestrel::id3v2
