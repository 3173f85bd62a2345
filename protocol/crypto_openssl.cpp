/*
 * Gives the same three token-check functions on OpenSSL, throwing std::runtime_error when a call
 * fails.
 */
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "protocol/crypto.h"

Digest HmacSha256(const std::string& key, const std::vector<std::uint8_t>& data) {
    Digest digest{};
    unsigned int length = 0;
    // HMAC returns null on failure; the length check also rejects any output other than the 32
    // bytes Digest holds.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), digest.data(),
              &length) ||
        length != digest.size())
        throw std::runtime_error("HMAC-SHA256 failed");
    return digest;
}

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    // RAND_bytes reports success only as 1.
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) throw std::runtime_error("no random bytes");
    return bytes;
}

bool SameDigest(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    return CRYPTO_memcmp(a, b, count) == 0;
}
