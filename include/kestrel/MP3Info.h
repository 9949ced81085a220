#pragma once

#include <cstdint>
#include <string>

namespace kestrel {

/// \addtogroup mpeg
/// @{

/// The MPEG audio stream of an MP3 file, as ID3Tag::GetMP3Info measures it:
/// the first frame header that the next frame confirms, in the 64 KiB after
/// the ID3v2 tags at the start, and the Xing, Info or VBRI header and LAME
/// tag of that frame. Where a VBR header leads the stream, the frame after
/// it gives the bit rate, the modes and the flags.
///
/// \code
/// kestrel::ID3Tag tag;
/// if (tag.GetMP3Info("song.mp3") == 0) {
///     const kestrel::MP3Info info = tag.MP3Info();
///     std::cout << info.bitRate << " kbit/s, " << info.length << " s\n";
/// }
/// \endcode
struct MP3Info {
    /// The MPEG version of the frame headers.
    enum class Version : std::uint8_t {
        None,   ///< no frame header was found: only fileSize is set
        Mpeg1,  ///< MPEG-1
        Mpeg2,  ///< MPEG-2 (the half sampling rates)
        Mpeg25, ///< MPEG-2.5, the low sampling rates of Fraunhofer's extension
    };
    /// The channel mode of the frame headers.
    enum class ChannelMode : std::uint8_t {
        Stereo,      ///< two channels coded apart
        JointStereo, ///< two channels, mid/side or intensity coded
        DualChannel, ///< two independent mono channels
        Mono         ///< one channel
    };
    /// The emphasis field: none, 50/15 microseconds, the reserved value 2, CCITT J.17.
    enum class Emphasis : std::uint8_t { None, Microseconds50_15, Reserved, CcittJ17 };

    Version version = Version::None; ///< None when no frame header was found
    int layer = 0;                   ///< 1, 2 or 3
    /// kbit/s: the frames' rate; for a VBR stream, and for a free-format one
    /// that a VBR header counts, the average over the stream (which a
    /// hostile header's counts can make any size).
    std::int64_t bitRate = 0;
    bool vbr = false;     ///< a Xing or VBRI header counts the frames of a stream of varying rate
    int samplingRate = 0; ///< Hz
    ChannelMode channelMode = ChannelMode::Stereo; ///< the frame header's channel mode
    Emphasis emphasis = Emphasis::None;            ///< the frame header's emphasis
    bool crcProtection = false;                    ///< a CRC follows each frame header
    bool copyrighted = false;                      ///< the frame header's copyright bit
    bool original = false;                         ///< the frame header's original bit (not a copy)
    /// The frames that the Xing, Info or VBRI header counts, its own frame
    /// left out; 0 without such a header.
    std::uint32_t frames = 0;
    /// The play length in seconds with its fraction, as a gapless player
    /// plays it: without the encoder delay and padding of a LAME tag.
    double length = 0;
    /// `length` in whole milliseconds, rounded (ID3Tag::LengthMs).
    std::int64_t lengthMs = 0;
    /// Whole seconds of every frame's samples, the encoder's gap included,
    /// rounded down (ID3Tag::Length).
    std::int64_t seconds = 0;
    std::string encoder;       ///< the LAME tag's encoder string ("LAME3.100"); empty without one
    std::int64_t fileSize = 0; ///< the file's size in bytes, also without a frame header
    /// The first frame's offset in the file, and where the tags at the end
    /// (ID3v1, APEv2, Lyrics3v2, an ID3v2 tag with a footer) begin: the
    /// stream's bytes lie between them. 0 without a frame header.
    std::int64_t audioStart = 0;
    std::int64_t audioEnd = 0; ///< where the stream's bytes end (see audioStart)
    /// The samples that the LAME tag says the encoder put before the first
    /// sample of the source and after its last; 0 without a LAME tag.
    int encoderDelay = 0;
    int encoderPadding = 0; ///< the samples after the source's last (see encoderDelay)
    /// Where an ID3v2 tag begins that junk precedes: bytes that are neither
    /// a tag nor audio between the start of the file (or the tags there)
    /// and that tag, in the 64 KiB where the stream is looked for. Readers
    /// that look for a tag at the start do not see it (ID3Tag does not read
    /// it, nor does mutagen); the analysis takes its bytes for no audio and
    /// looks for the stream after it; ID3Tag::UpdateID3v2Tag gives 5 and
    /// writes nothing, as a new tag at the start would hide it. 0 when there
    /// is none.
    std::int64_t id3v2BehindJunk = 0;
};

/// @}

} // namespace kestrel
