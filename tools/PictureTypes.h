#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel::tool {

// The picture types of ID3v2 (APIC), by number: 0 "other" to 20
// "publisher-logo"; the name of one with dashes, as options take it.
std::string PictureTypeName(std::uint8_t type);
// The same in words, for reports: "Front cover", "Type 99".
std::string PictureTypeTitle(std::uint8_t type);
// A type by its number or its name (any case, dashes, spaces or
// underscores); nothing for neither.
std::optional<std::uint8_t> PictureTypeFrom(const std::string& text);
// One line a type: number and name.
std::string PictureTypeList();

} // namespace kestrel::tool
