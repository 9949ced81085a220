#pragma once

#include <span>
#include <string>

namespace kestrel::tool {

// An ID3v2 frame kind that GetFrameV2 and SetFrameV2 reach by its
// four-character name, with its title in words.
struct FrameName {
    const char* name;
    const char* title;
};

// Every such kind, by name; APIC and COMM are left out, since pictures and
// comments are reached through their collections.
std::span<const FrameName> FrameNames();

// The entry for a name (exact, upper case); nullptr when there is none.
const FrameName* FindFrameName(const std::string& name);

// True for the frames whose whole content is the one value that
// SetFrameV2 writes: text and URL frames (but TXXX, which needs a
// description), the lyrics and the play counter. The others hold
// structured data that a write by name would pass over.
bool WholeValueFrame(const std::string& name);

} // namespace kestrel::tool
