#pragma once

#include <span>
#include <string_view>

namespace kestrel::modConst {

// The text and link frames that the catalogue lacks but clients may name by
// their own id: those new in ID3v2.4 and the common extensions of iTunes
// and others. Such a frame is reached by its id, never by an identifier.
bool IsExtendedFrameID(std::string_view id);
// All of them, in order.
std::span<const std::string_view> ExtendedFrameIDs();

} // namespace kestrel::modConst
