#pragma once

#include <span>
#include <string>

namespace kestrel {

// A frame that GetFrameV2 reaches by its four-character name, with its
// title in words.
struct SnapshotFrameName {
    std::string name;
    std::string title;
};

// Every such frame in catalogue order, as a snapshot by name takes them;
// APIC and COMM are left out, since pictures and comments have their
// collections.
std::span<const SnapshotFrameName> SnapshotFrameNames();

} // namespace kestrel
