#pragma once

#include <cstdint>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup frames
/// @{

/// The e-mail under which Windows Media Player keeps its rating in POPM,
/// which most players and taggers read and write too: the default of
/// ID3Tag::GetRatingV2 and SetRatingV2.
inline constexpr const char* kDefaultRatingEmail = "Windows Media Player 9 Series";

/// The POPM rating byte of 0 to 5 stars as Windows Media Player writes it:
/// 0, 1, 64, 128, 196, 255. Throws kestrel::Error 5 outside 0 to 5.
KESTREL_API std::int32_t RatingFromStars(std::int32_t Stars);
/// The stars of a rating byte (0 to 255) as Windows Media Player shows them:
/// 0 none, 1 to 31 one, 32 to 95 two, 96 to 159 three, 160 to 223 four, 224
/// to 255 five. Throws kestrel::Error 5 outside 0 to 255.
KESTREL_API std::int32_t StarsFromRating(std::int32_t Rating);

/// @}

} // namespace kestrel
