/*
 * Computes HMAC-SHA256, fills random bytes and compares digests through Windows CNG (bcrypt),
 * turning a failed status into std::runtime_error. Each HMAC call opens and closes its own
 * algorithm provider and hash object, so no state outlives a call.
 */
#include <windows.h>
// bcrypt.h needs windows.h's types first.
#include <bcrypt.h>

#include <stdexcept>
#include <string>

#include "protocol/crypto.h"

namespace {

// Throws with the step's name, so a failure reads "HMAC-SHA256 failed" or "BCryptGenRandom
// failed".
void Check(NTSTATUS status, const char* what) {
    if (!BCRYPT_SUCCESS(status)) throw std::runtime_error(std::string(what) + " failed");
}

}  // namespace

Digest HmacSha256(const std::string& key, const std::vector<std::uint8_t>& data) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    Check(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG),
          "HMAC-SHA256");
    Digest digest{};
    BCRYPT_HASH_HANDLE hash = nullptr;
    // BCrypt reads the key and the data but takes them as writable pointers.
    NTSTATUS status =
        ::BCryptCreateHash(algorithm, &hash, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(key.data())),
                           static_cast<ULONG>(key.size()), 0);
    // The status is carried along instead of checked at once, so the hash object and the provider
    // are both released before Check throws at the end.
    if (BCRYPT_SUCCESS(status)) {
        status = ::BCryptHashData(hash, const_cast<PUCHAR>(data.data()), static_cast<ULONG>(data.size()), 0);
        // Finishing writes exactly 32 bytes, the SHA-256 output size that Digest holds.
        if (BCRYPT_SUCCESS(status)) status = ::BCryptFinishHash(hash, digest.data(), digest.size(), 0);
        ::BCryptDestroyHash(hash);
    }
    ::BCryptCloseAlgorithmProvider(algorithm, 0);
    Check(status, "HMAC-SHA256");
    return digest;
}

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    Check(::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG),
          "BCryptGenRandom");
    return bytes;
}

bool SameDigest(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    // Every byte is looked at, wherever the first difference lies.
    std::uint8_t difference = 0;
    // OR-ing the XORs leaves zero only when every pair of bytes matches; a count of 0 compares
    // equal.
    for (std::size_t i = 0; i < count; ++i) difference |= a[i] ^ b[i];
    return difference == 0;
}
