#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// \addtogroup frames
/// @{

/// The separator of the values of one text frame shown as one line: "A / B".
inline constexpr std::string_view kDisplaySeparator = " / ";
/// The values of one text frame as one line for display, joined by
/// kDisplaySeparator: "A / B". The tool's show, the file snapshot and the
/// Python module's File join values so.
KESTREL_API std::string DisplayJoin(const std::vector<std::string>& Values);

/// The values of a text as GetFrameV2 and GetUserTextV2 give it: the strings
/// of a frame that holds several are joined by NUL characters. One value
/// (perhaps empty) for a text without one.
KESTREL_API std::vector<std::string> SplitValues(std::string_view Text);

/// The frames whose values ID3v2.3, which has no lists, joins with "/" by
/// the format's own rule: TPE1, TCOM, TEXT, TOLY, TOPE (and their 2.2 ids).
KESTREL_API bool HasSlashSeparatedValues(std::string_view FrameName);

/// @}

} // namespace kestrel
