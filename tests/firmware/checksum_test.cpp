/*
 * Pins AppendChecksum with fixed values: it stamps the new length, byte count plus four, into
 * bytes 20 to 23, sums the image, appends the checksum low byte first and returns that length.
 * StampedChecksum must give the same sum without writing anything.
 */
#include "protocol/checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct OneByteCase {
    std::uint8_t byte;
    std::uint32_t checksum;  // 0x00FFFFFF ^ T[0xFF ^ byte]: one table entry each
};

// A single byte b reaches table entry 0xFF ^ b, so these pin T[1], T[128] and T[255].
TEST(AppendChecksum, SingleBytesExposeTableEntries) {
    const OneByteCase cases[] = {
        {0xFE, 0x06DCC968},  // T[1] = 0x06233697
        {0x7F, 0x043EE248},  // T[128] = 0x04C11DB7
        {0x00, 0x059F04A8},  // T[255] = 0x0560FB57
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << int(c.byte));
        // Twenty-four bytes leave room for both the appended checksum and the length field at 20
        // to 23.
        std::array<std::uint8_t, 24> buffer{c.byte};
        std::uint32_t checksum = 0;
        // The returned length is the byte count plus the four checksum bytes.
        EXPECT_EQ(AppendChecksum(buffer.data(), 1, checksum), 5u);
        EXPECT_EQ(checksum, c.checksum);
    }
}

TEST(AppendChecksum, AbcAppendsLowByteFirstAndStampsLength) {
    std::array<std::uint8_t, 24> buffer{'a', 'b', 'c'};
    std::uint32_t checksum = 0;
    EXPECT_EQ(AppendChecksum(buffer.data(), 3, checksum), 7u);
    EXPECT_EQ(checksum, 0x0529C02Bu);
    const std::vector<std::uint8_t> head(buffer.begin(), buffer.begin() + 7);
    const std::vector<std::uint8_t> expectedHead{
        0x61, 0x62, 0x63,        // "abc"
        0x2B, 0xC0, 0x29, 0x05,  // checksum, low byte first
    };
    EXPECT_EQ(head, expectedHead);
    // The stamp 7 is written little-endian at offset 20, beyond the seven bytes of image and
    // checksum.
    const std::vector<std::uint8_t> lengthField(buffer.begin() + 20, buffer.end());
    EXPECT_EQ(lengthField, (std::vector<std::uint8_t>{0x07, 0x00, 0x00, 0x00}));
}

TEST(AppendChecksum, EmptyImageIsAllOnes) {
    std::array<std::uint8_t, 24> buffer{};
    std::uint32_t checksum = 0;
    EXPECT_EQ(AppendChecksum(buffer.data(), 0, checksum), 4u);
    // With no bytes summed, the checksum stays all ones.
    EXPECT_EQ(checksum, 0xFFFFFFFFu);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 4),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(buffer[20], 0x04);
}

// With n >= 24 the stamp lies inside the summed bytes: 24 'a' are summed as 20 'a', 1C 00 00 00.
TEST(AppendChecksum, StampedLengthIsPartOfTheSum) {
    std::string text(24, 'a');
    // Resizing to 28 leaves the four bytes the checksum is appended into.
    text.resize(28);
    std::uint32_t checksum = 0;
    AppendChecksum(reinterpret_cast<std::uint8_t*>(text.data()), 24, checksum);
    EXPECT_EQ(checksum, 0x00BEAB7Eu);
}

TEST(AppendChecksum, BytesTwentyToTwentyThreeCountOnlyThroughTheStamp) {
    std::vector<std::uint8_t> first(68);
    for (std::size_t i = 0; i < 64; ++i) first[i] = static_cast<std::uint8_t>(i);
    std::vector<std::uint8_t> second = first;
    // Both buffers get the same stamp, 68, over bytes 20 to 23 before summing, so these changes
    // vanish.
    second[20] = 0xAA;
    second[21] = 0xBB;
    second[22] = 0xCC;
    second[23] = 0xDD;
    std::vector<std::uint8_t> third = first;
    // Byte 24 lies just past the stamp, so changing it must change the sum.
    third[24] ^= 0x01;

    std::uint32_t a = 0, b = 0, c = 0;
    AppendChecksum(first.data(), 64, a);
    AppendChecksum(second.data(), 64, b);
    AppendChecksum(third.data(), 64, c);
    EXPECT_EQ(a, 0x073909D9u);
    EXPECT_EQ(b, a);
    EXPECT_NE(c, a);
    // After stamping and appending, the two buffers are identical byte for byte.
    EXPECT_EQ(first, second);
}

// Bytes i * 7 + 3: long enough to be taken eight at a time, with an odd tail left over.
std::vector<std::uint8_t> Counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n + 4);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(AppendChecksum, LongImagesSumAsByteByByte) {
    std::uint32_t checksum = 0;
    std::vector<std::uint8_t> short31 = Counting(31);
    AppendChecksum(short31.data(), 31, checksum);
    EXPECT_EQ(checksum, 0x019E254Du);
    // Just over a million bytes, leaving three over when taken eight at a time; 31 leaves seven.
    std::vector<std::uint8_t> long1M = Counting(1'000'003);
    AppendChecksum(long1M.data(), 1'000'003, checksum);
    EXPECT_EQ(checksum, 0x07083A8Au);
}

TEST(StampedChecksum, IsWhatAppendChecksumAppendsAndWritesNothing) {
    // 0 and 3 end before the length field and 21 ends inside it; 31 and 4099 leave odd tails.
    for (const std::size_t n : {0u, 3u, 21u, 31u, 4099u}) {
        SCOPED_TRACE(testing::Message() << n << " bytes");
        // At least 24 bytes plus four spare, so both the stamp and the appended checksum fit.
        const std::vector<std::uint8_t> image = Counting(std::max<std::size_t>(n, 24));
        std::vector<std::uint8_t> stamped = image;
        std::uint32_t appended = 0;
        AppendChecksum(stamped.data(), n, appended);
        // StampedChecksum reads the unstamped copy, so it must account for the length field
        // itself.
        EXPECT_EQ(StampedChecksum(image.data(), n), appended);
    }
}

}  // namespace
