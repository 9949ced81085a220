#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <kestrel/FramesV2.h>

namespace kestrel {

/// \addtogroup frames
/// @{

/// The timed texts of one synchronised lyrics frame (SYLT), as
/// ID3Tag::GetSyncedLyricsV2 gives them and SetSyncedLyricsV2 takes them.
/// Plain data.
struct SyncedLyrics {
    /// The unit of the times: MPEG frames from the start of the audio.
    static constexpr std::int32_t kMPEGFrames = 1;
    /// The unit of the times: milliseconds from the start of the audio.
    static constexpr std::int32_t kMilliseconds = 2;

    /// kMilliseconds or kMPEGFrames.
    std::int32_t timeFormat = kMilliseconds;
    /// What the texts are: 0 other, 1 lyrics, 2 transcription, 3 movement, 4
    /// events, 5 chords, 6 trivia, 7 web pages, 8 images.
    std::int32_t contentType = 1;
    /// The texts (UTF-8) with their times in timeFormat's unit, in the
    /// frame's order.
    std::vector<FrameV2::TimedText> lines;
};

/// @}

} // namespace kestrel
