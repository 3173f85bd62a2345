/*
 * Tests LoadImage alone, with a standing ComBufSize answer of 1044 and Ok for everything else. It
 * covers the order in which the package header at bytes 32 to 35 is checked, and which image kinds
 * get the length stamp and checksum. It also covers the file name and size limits.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "firmware/firmware_download.h"
#include "protocol/package_layout.h"
#include "tests/fakes/fake_clock.h"
#include "tests/firmware/firmware_test_support.h"
#include "tests/support/failure_of.h"

namespace {

constexpr std::uint16_t kComBufSize = 0x7811;
constexpr std::uint16_t kDownload = 0x7603;
constexpr std::uint16_t kProgNand = 0x7713;
// The text FailureOf gives when nothing fails.
const std::string kPasses = "(no failure)";

// LoadImage runs with the booth already in its boot loader; it only asks for the buffer
// size and sends.
class LoadImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A standing answer serves every ComBufSize request, so a test may load any number of
        // times.
        booth.Answer(kComBufSize, BufferSize(1044));
        download.SetDevice(device);
    }

    std::string Load(const std::string& file, int imageKind = package::kFirmwareImageKind) {
        return FailureOf([&] { download.LoadImage(file, imageKind); });
    }

    std::string Package(std::size_t size, std::vector<std::uint8_t> header = {0x02, 0x60, 0x03, 0x10}) {
        const std::string path = folder.path() + "package.bin";
        WriteFile(path, PackageBytes(size, std::move(header)));
        return path;
    }

    TempFolder folder;
    ScriptedBooth booth;
    FakeClock clock;
    CBoothDevice device{booth, clock, Edition::OrbRemote};
    CFirmwareDownload download{""};
};

TEST_F(LoadImageTest, HeaderChecksComeInOrder) {
    struct Case {
        std::vector<std::uint8_t> header;  // bytes 32 to 35
        std::string outcome;
    };
    // Bytes 32 and 33 are checked first, then byte 34, then byte 35. 60 02 00 01 fails on the
    // first check and 02 60 00 01 on the second, not the third. Byte 34 passes at 1, 3 and 6 and
    // fails at 0, 7 and 0x81.
    const Case cases[] = {
        {{0x02, 0x60, 0x03, 0x10}, kPasses},
        {{0x02, 0x60, 0x01, 0x10}, kPasses},
        {{0x02, 0x60, 0x06, 0x10}, kPasses},
        {{0x02, 0x60, 0x00, 0x10}, "no code for control board"},
        {{0x02, 0x60, 0x07, 0x10}, "no code for control board"},
        {{0x02, 0x60, 0x81, 0x10}, "no code for control board"},
        {{0x60, 0x02, 0x03, 0x10}, "no ORB4 code"},
        {{0x60, 0x02, 0x00, 0x01}, "no ORB4 code"},
        {{0x02, 0x60, 0x03, 0x01}, "no ORB4 firmware"},
        {{0x02, 0x60, 0x00, 0x01}, "no code for control board"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "header " << std::hex << int(c.header[0]) << " " << int(c.header[1]) << " "
                                        << int(c.header[2]) << " " << int(c.header[3]));
        booth.requests.clear();
        // Package rewrites the same file each round.
        EXPECT_EQ(Load(Package(100, c.header)), c.outcome);
        // Nothing reaches the booth from a refused package.
        EXPECT_EQ(booth.requests.empty(), c.outcome != kPasses);
    }
}

TEST_F(LoadImageTest, BootProgramImagePassesOnlyAsKindOne) {
    const std::string file = Package(100, {0x02, 0x60, 0x03, 0x01});
    EXPECT_EQ(Load(file, package::kBootImageKind), kPasses);
    // ComBufSize, one Download and ProgNand.
    ASSERT_EQ(booth.requests.size(), 3u);
    // The chunk request carries the image kind in byte 2.
    EXPECT_EQ(booth.requests[1].bytes[2], package::kBootImageKind);
    const std::vector<std::uint8_t> progNand{
        0x77, 0x13,              // ProgNand
        0x01,                    // image kind: boot program
        0x00, 0x00, 0x00, 0x68,  // image length
    };
    // Length 0x68 = 104 = 100 + 4, so a boot program is stamped and checksummed too.
    EXPECT_EQ(booth.requests[2].bytes, progNand);
}

// Any other kind sends the file as it is: no stamp and no checksum.
TEST_F(LoadImageTest, OtherKindsAppendNoChecksum) {
    EXPECT_EQ(Load(Package(100), 3), kPasses);
    ASSERT_EQ(booth.requests.size(), 3u);
    const auto& chunk = booth.requests[1].bytes;
    EXPECT_EQ(std::vector<std::uint8_t>(chunk.begin() + 11, chunk.end()), PackageBytes(100));
    // ProgNand's length is 100, the file size with no checksum added.
    EXPECT_EQ(booth.requests[2].bytes.back(), 100);
}

TEST_F(LoadImageTest, ShortPackageIsRefusedBeforeItsHeaderIsRead) {
    // Every size up to 35 is refused, including 33 to 35, which hold a correct start of the
    // header; 36 is the first size that passes.
    for (std::size_t size : {0, 20, 24, 35}) {
        // The first bytes of a valid header, as far as the file reaches.
        EXPECT_EQ(Load(Package(size)), "no ORB4 code") << size;
    }
    EXPECT_TRUE(booth.requests.empty());
    EXPECT_EQ(Load(Package(36)), kPasses);
}

TEST_F(LoadImageTest, FileNameFailures) {
    // An empty name has its own failure text rather than the could-not-open one.
    EXPECT_EQ(Load(""), "no filename");
    const std::string missing = folder.path() + "missing.bin";
    EXPECT_EQ(Load(missing), "could not open file: " + missing);
    EXPECT_TRUE(booth.requests.empty());
}

TEST_F(LoadImageTest, SizeLimitLeavesRoomForTheChecksum) {
    // Large chunks keep the recorded exchange short.
    booth.Answer(kComBufSize, BufferSize(1'000'020));
    const std::string path = folder.path() + "big.bin";

    // The largest accepted file: ProgNand below reports 0x01000000 = 16,777,216 = file + 4, so
    // kMaxPackageSize is 16,777,212.
    std::vector<std::uint8_t> bytes = PackageBytes(kMaxPackageSize);
    WriteFile(path, bytes);
    EXPECT_EQ(Load(path), kPasses);
    ASSERT_FALSE(booth.requests.empty());
    EXPECT_EQ(booth.requests.back().code(), kProgNand);
    const std::vector<std::uint8_t> progNand{
        0x77, 0x13,              // ProgNand
        0x02,                    // image kind: firmware
        0x01, 0x00, 0x00, 0x00,  // image length: 16,777,212 + 4
    };
    EXPECT_EQ(booth.requests.back().bytes, progNand);
    int chunks = 0;
    for (const auto& request : booth.requests) chunks += request.code() == kDownload;
    // Chunks are 1,000,020 - 20 = 1,000,000 bytes, so 16,777,216 bytes need 16 full chunks and one
    // of 777,216.
    EXPECT_EQ(chunks, 17);

    booth.requests.clear();
    // One byte over the limit is refused before anything is sent.
    bytes.push_back(0);
    WriteFile(path, bytes);
    EXPECT_EQ(Load(path), "file too big");
    EXPECT_TRUE(booth.requests.empty());
}

}  // namespace
