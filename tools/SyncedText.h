#pragma once

#include <kestrel/FramesV2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::tool {

// A time of synchronised lyrics as show prints it: "[01:39.99]" in
// milliseconds (as LRC writes it), "[frame 10]" in MPEG frames.
std::string SyncedTime(std::uint32_t time, std::int32_t timeFormat);

// The first `count` timed texts, one a line ("[00:01.50] \"text\""), each
// further line starting at `indent`, and how many more there are.
std::string SyncedLines(const std::vector<FrameV2::TimedText>& lines, std::int32_t timeFormat, std::size_t count,
                        std::size_t indent);

} // namespace kestrel::tool
