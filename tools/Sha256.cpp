/*
 * Hashes a byte view with a single OpenSSL call and spells the digest in hex, throwing where that
 * call does not succeed.
 */
#include "Sha256.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <stdexcept>

namespace kestrel::tool {

std::string Sha256Hex(const ByteView& bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits and the null that snprintf writes after them.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

} // namespace kestrel::tool
