#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <kestrel/Export.h>

namespace kestrel {

/// The values of one text frame as one line for display: "A / B". The tool's
/// show, the file snapshot and the Python module's File join values so.
inline constexpr std::string_view kDisplaySeparator = " / ";
KESTREL_API std::string DisplayJoin(const std::vector<std::string>& Values);

/// The values of a text as GetFrameV2 and GetUserTextV2 give it: the strings
/// of a frame that holds several are joined by NUL characters. One value
/// (perhaps empty) for a text without one.
KESTREL_API std::vector<std::string> SplitValues(std::string_view Text);

/// The frames whose values ID3v2.3, which has no lists, joins with "/" by
/// the format's own rule: TPE1, TCOM, TEXT, TOLY, TOPE (and their 2.2 ids).
KESTREL_API bool HasSlashSeparatedValues(std::string_view FrameName);

} // namespace kestrel
