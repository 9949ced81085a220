#include "mpeg/modMP3Info.h"

#include <kestrel/Error.h>

#include <algorithm>
#include <limits>

namespace kestrel::modMP3Info {

VBRLength VBRInfo(const FrameHeader& Header, std::uint32_t XingFrames, std::int64_t AudioBytes, const LAMETag::Gap& Gap)
{
    if (XingFrames == 0)
        throw Error(kDivisionByZero, "Division by zero: the VBR header counts no frames");
    const std::int64_t samples = std::int64_t{XingFrames} * Header.samplesPerFrame();
    const std::int64_t rate = Header.samplingRate();
    if (AudioBytes > std::numeric_limits<std::int64_t>::max() / rate)
        throw Error(kOverflow, "Overflow: the stream is too long");
    // bytes × 8 × rate ÷ (samples × 1000): the rate over the exact play time,
    // so that a short file is not given the bit rate of its rounded-down length.
    const std::int64_t kbit = AudioBytes * rate / (samples * 125);
    // Old LAME versions wrote a gap longer than a very short stream.
    const std::int64_t played = std::max<std::int64_t>(samples - Gap.delay - Gap.padding, 0);
    return {kbit, samples / rate, static_cast<double>(played) / static_cast<double>(rate),
            (played * 1000 + rate / 2) / rate};
}

} // namespace kestrel::modMP3Info
