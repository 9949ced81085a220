#pragma once

#include <kestrel/ReplayGain.h>

#include <array>
#include <optional>
#include <string>

namespace kestrel {

// The key of each quantity, as TXXX descriptions and APEv2 keys spell it
// (both compared without regard to case).
struct ReplayGainKey {
    ReplayGain::Quantity quantity;
    const char* key;
};

inline constexpr std::array<ReplayGainKey, 4> kReplayGainKeys = {{
    {ReplayGain::Quantity::TrackGain, "REPLAYGAIN_TRACK_GAIN"},
    {ReplayGain::Quantity::TrackPeak, "REPLAYGAIN_TRACK_PEAK"},
    {ReplayGain::Quantity::AlbumGain, "REPLAYGAIN_ALBUM_GAIN"},
    {ReplayGain::Quantity::AlbumPeak, "REPLAYGAIN_ALBUM_PEAK"},
}};

bool SameKey(const std::string& a, const std::string& b);
// The number at the start of a stored value: "-6.54 dB", "+1.2", " 0.98".
std::optional<double> LeadingNumber(const std::string& text);

} // namespace kestrel
