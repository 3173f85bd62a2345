// The token check's crypto against RFC 4231's HMAC-SHA256 test vectors: client and server use the
// same function, so a wrong digest would pass every connection test and still refuse the other
// platform's peers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "protocol/crypto.h"

namespace {

std::string Hex(const Digest& digest) {
    std::string text;
    for (const std::uint8_t byte : digest) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

TEST(TokenCheck, HmacSha256IsRfc4231s) {
    const struct {
        const char* name;
        std::string key;
        std::string data;
        const char* digest;
    } cases[] = {
        {"case 1", std::string(20, '\x0b'), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"case 2", "Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"a key longer than the block", std::string(131, '\xaa'),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Hex(HmacSha256(c.key, {c.data.begin(), c.data.end()})), c.digest);
    }
}

TEST(TokenCheck, DigestsCompareWholeAndNoncesDiffer) {
    const Digest a = HmacSha256("token", {1, 2, 3});
    Digest b = a;
    EXPECT_TRUE(SameDigest(a.data(), b.data(), a.size()));
    b.back() ^= 1;
    EXPECT_FALSE(SameDigest(a.data(), b.data(), a.size()));
    const std::vector<std::uint8_t> first = RandomBytes(32);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_NE(first, RandomBytes(32));
}

}  // namespace
