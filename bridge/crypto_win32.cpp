/*
 * Computes HMAC-SHA256 and draws random bytes through the Windows CNG (bcrypt) API. Any failing
 * call becomes a std::runtime_error that names it.
 */
#include <windows.h>
// bcrypt.h needs windows.h's types first.
#include <bcrypt.h>

#include <stdexcept>

#include "bridge/crypto.h"

namespace {

constexpr std::size_t kSha256Size = 32;

void Check(NTSTATUS status, const char* what) {
    if (!BCRYPT_SUCCESS(status)) throw std::runtime_error(std::string(what) + " failed");
}

}  // namespace

std::vector<std::uint8_t> HmacSha256(const std::vector<std::uint8_t>& key, const std::vector<std::uint8_t>& data) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    // The HMAC flag makes the provider keyed; the key itself is given when the hash is created.
    Check(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG),
          "BCryptOpenAlgorithmProvider");
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::vector<std::uint8_t> mac(kSha256Size);
    NTSTATUS status = ::BCryptCreateHash(algorithm, &hash, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                         static_cast<ULONG>(key.size()), 0);
    // Each step runs only if the one before it succeeded, and the hash handle is destroyed either
    // way.
    if (BCRYPT_SUCCESS(status)) {
        status = ::BCryptHashData(hash, const_cast<PUCHAR>(data.data()), static_cast<ULONG>(data.size()), 0);
        if (BCRYPT_SUCCESS(status)) status = ::BCryptFinishHash(hash, mac.data(), static_cast<ULONG>(mac.size()), 0);
        ::BCryptDestroyHash(hash);
    }
    ::BCryptCloseAlgorithmProvider(algorithm, 0);
    // The status is checked only after both handles are released, so a failure throws without
    // leaking them.
    Check(status, "HMAC-SHA256");
    return mac;
}

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    // No algorithm handle is needed when the system's preferred generator is asked for.
    Check(::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG),
          "BCryptGenRandom");
    return bytes;
}
