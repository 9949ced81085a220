#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup othertags
/// @{

/// A file's ReplayGain values from wherever taggers put them, read-only:
///  - TXXX REPLAYGAIN_TRACK_GAIN ... (foobar2000, mutagen, most players read these),
///  - RVA2 "track" / "album" (ID3v2.4; the master volume channel),
///  - APEv2 REPLAYGAIN_TRACK_GAIN ... (MP3Gain, foobar2000),
///  - APEv2 MP3GAIN_UNDO, MP3GAIN_MINMAX, MP3GAIN_ALBUM_MINMAX (MP3Gain's undo data).
///
/// \code
/// kestrel::ReplayGain gain;
/// kestrel::ReadReplayGain("song.mp3", gain);
/// if (auto g = gain.Get(kestrel::ReplayGain::Quantity::TrackGain))
///     std::cout << g->value << " dB from " << g->source << '\n';
/// \endcode
struct ReplayGain {
    /// The four values of ReplayGain.
    enum class Quantity : std::uint8_t {
        TrackGain, ///< the gain of the track, dB
        TrackPeak, ///< the track's peak, a fraction of full scale
        AlbumGain, ///< the gain of the album, dB
        AlbumPeak  ///< the album's peak
    };

    /// One value and where it was found.
    struct Reading {
        Quantity quantity;  ///< which value
        double value = 0;   ///< dB for a gain, a fraction of full scale for a peak
        std::string text;   ///< as stored ("-6.54 dB"); an RVA2 value as Kestrel prints it
        std::string source; ///< "TXXX:REPLAYGAIN_TRACK_GAIN", "RVA2:track", "APEv2:REPLAYGAIN_TRACK_GAIN"
    };

    /// Every value found, TXXX first, then RVA2, then APEv2, each in the
    /// order of Quantity. Text that is no number is left out.
    std::vector<Reading> readings;
    /// MP3Gain's undo data as stored (MP3GAIN_UNDO, MP3GAIN_MINMAX,
    /// MP3GAIN_ALBUM_MINMAX); empty when absent.
    ///@{
    std::string mp3gainUndo, mp3gainMinMax, mp3gainAlbumMinMax;
    ///@}

    /// The value that a player reading the first of those places gets.
    KESTREL_API std::optional<Reading> Get(Quantity quantity) const;
};

/// "track gain", "track peak", "album gain", "album peak".
KESTREL_API const char* QuantityName(ReplayGain::Quantity quantity);

/// Reads the view of the file. 0, or the error number of a file that
/// cannot be read; a file without ReplayGain gives 0 and no readings.
KESTREL_API std::int32_t ReadReplayGain(const std::string& FileName, ReplayGain& out);

/// One frame that CopyReplayGainToID3 sets.
struct ReplayGainChange {
    std::string frame;  ///< "TXXX:REPLAYGAIN_TRACK_GAIN"
    std::string before; ///< empty when the frame is new
    std::string after;  ///< the value written
};

/// Copies the APEv2 tag's REPLAYGAIN_* values into TXXX frames of the ID3v2
/// tag (made as a 2.3 tag where the file has none), overwriting differing
/// ones, and lists them in `changes` (unchanged frames are not listed).
/// With removeAPE the APEv2 tag's ReplayGain and MP3Gain items go too, and
/// the tag with them when nothing else is left in it. With dryRun nothing is
/// written. 0 when done (also when there was nothing to copy), 1 when the
/// APEv2 tag is malformed (nothing written), otherwise the error number.
KESTREL_API std::int32_t CopyReplayGainToID3(const std::string& FileName, bool removeAPE, bool dryRun,
                                             std::vector<ReplayGainChange>& changes);

/// @}

} // namespace kestrel
