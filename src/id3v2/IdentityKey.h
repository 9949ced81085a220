#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::id3v2 {

// The fields that an identity key may name, as a frame's body gives them.
struct KeyFields {
    bool parsed = false; // false: the body was not read, and the key is the id alone
    std::string description;
    std::string language; // without trailing NUL bytes
    std::string owner;
    std::string email;
    std::string elementID;   // of CHAP and CTOC
    std::int32_t symbol = 0; // the method or group symbol of ENCR and GRID
};

// The identity key of a frame by the id the tag holds it with, in the
// manner of mutagen's HashKey: the catalogue's later id, then the fields
// that the catalogue's key rule names ("COMM:description:eng").
std::string IdentityKey(std::string_view heldID, const KeyFields& fields);

} // namespace kestrel::id3v2
