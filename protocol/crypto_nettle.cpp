#include <dlfcn.h>
#include <nettle/hmac.h>
#include <nettle/memops.h>
#include <nettle/version.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "protocol/crypto.h"

namespace {

// The soname nettle has kept since 3.6.
static_assert(NETTLE_VERSION_MAJOR == 3 && NETTLE_VERSION_MINOR >= 6);
constexpr const char* kNettle = "libnettle.so.8";

// nettle is loaded at the first token check, not at every program start: a run against the
// virtual booth never makes one, and each library loaded at start costs every run its
// relocations.
class Nettle {
    // First of the members: the functions below are taken from it.
    void* library_ = Open();

public:
    decltype(&nettle_hmac_sha256_set_key) setKey = Take<decltype(setKey)>("nettle_hmac_sha256_set_key");
    decltype(&nettle_hmac_sha256_update) update = Take<decltype(update)>("nettle_hmac_sha256_update");
    decltype(&nettle_hmac_sha256_digest) digest = Take<decltype(digest)>("nettle_hmac_sha256_digest");
    decltype(&nettle_memeql_sec) equal = Take<decltype(equal)>("nettle_memeql_sec");

private:
    static void* Open() {
        void* library = ::dlopen(kNettle, RTLD_NOW | RTLD_LOCAL);
        if (!library) throw std::runtime_error(std::string("cannot load the token check's library: ") + ::dlerror());
        return library;
    }

    template <typename Function>
    Function Take(const char* symbol) {
        void* found = ::dlsym(library_, symbol);
        if (!found) throw std::runtime_error(std::string(kNettle) + " has no " + symbol);
        return reinterpret_cast<Function>(found);
    }
};

const Nettle& Loaded() {
    static const Nettle nettle;
    return nettle;
}

}  // namespace

Digest HmacSha256(const std::string& key, const std::vector<std::uint8_t>& data) {
    const Nettle& nettle = Loaded();
    hmac_sha256_ctx context{};
    nettle.setKey(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
    nettle.update(&context, data.size(), data.data());
    Digest digest{};
    nettle.digest(&context, digest.size(), digest.data());
    return digest;
}

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::size_t filled = 0;
    while (filled < count) {
        // The kernel's generator, once seeded at boot, never blocks and fails only on a signal.
        const ssize_t got = ::getrandom(bytes.data() + filled, count - filled, 0);
        if (got < 0 && errno != EINTR) throw std::runtime_error("no random bytes");
        if (got > 0) filled += static_cast<std::size_t>(got);
    }
    return bytes;
}

bool SameDigest(const std::uint8_t* a, const std::uint8_t* b, std::size_t count) {
    return Loaded().equal(a, b, count) != 0;
}
