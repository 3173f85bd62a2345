// Loading firmware into the virtual booth through the real device link: boot loader,
// chunks, programming with the image check, restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "protocol/checksum.h"
#include "tests/sim/sim_booth.h"
#include "tests/support/failure_of.h"

namespace {

// Passed as the first argument to every Download and ProgNand call in these tests.
constexpr int kFirmwareKind = 2;
// Subtracted from comBufSize to get the chunk size. With the booth's 4116 bytes a chunk carries
// 4096, so the 4097-byte case below is one byte too many.
constexpr std::size_t kChunkOverhead = 20;

// A package as the download sends it: header, body, the length field stamped and the
// checksum appended.
std::vector<std::uint8_t> Image(const std::string& version, std::size_t fileSize) {
    // fileSize bytes of package, plus four at the end for the checksum.
    std::vector<std::uint8_t> image(fileSize + 4);
    // Bytes from 36 on get a varying pattern, so a flipped bit changes the checksum; bytes 0 to 35
    // are the header.
    for (std::size_t i = 36; i < fileSize; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // The version text fills the start of the header. The 17 characters of "ORB-LB FW V4.30.1"
    // come back as the first 17 of the firmware ID after the restart.
    std::copy(version.begin(), version.end(), image.begin());
    // The cases below change byte 33, 34 or 35 away from these values and get PARAM_OUT_OF_RANGE
    // from ProgNand.
    image[32] = 0x02;
    image[33] = 0x60;
    image[34] = 3;
    image[35] = 0x10;
    std::uint32_t checksum = 0;
    // The checksum covers only the first fileSize bytes, header and body.
    AppendChecksum(image.data(), fileSize, checksum);
    return image;
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

void EnterBootLoader(CBoothDevice& device) {
    // The link is opened first so GetFirmwareID can tell whether the boot loader already runs; a
    // booth that runs it is not switched again.
    device.OpenWithRetry();
    if (!Contains(device.GetFirmwareID(), "Boot")) {
        // The board restarts after the switch, so the link is opened again.
        device.BootLoader();
        device.OpenWithRetry();
    }
}

void SendImage(CBoothDevice& device, const std::vector<std::uint8_t>& image) {
    // The do-while sends at least one chunk and writes each chunk at its own offset, in order,
    // until the offset reaches the image size.
    const auto chunk = static_cast<std::uint32_t>(device.comBufSize() - kChunkOverhead);
    std::uint32_t offset = 0;
    do {
        const std::uint32_t n = std::min<std::uint32_t>(chunk, static_cast<std::uint32_t>(image.size()) - offset);
        device.Download(kFirmwareKind, offset, n, image.data() + offset);
        offset += n;
    } while (offset < image.size());
    // Programming asks for the full image length, checksum included; a shorter download gives
    // NOT_ALL_READ.
    device.ProgNand(kFirmwareKind, static_cast<std::uint32_t>(image.size()));
}

std::string Restart(CBoothDevice& device) {
    // The board restarts and drops off the bus, so the open is retried before the ID is read.
    device.Reboot();
    device.OpenWithRetry();
    return device.GetFirmwareID();
}

TEST(SimFirmware, GoodImageIsProgrammedAndRunsAfterTheRestart) {
    SimBooth booth;
    const std::string old = booth.device.GetFirmwareID();
    EnterBootLoader(booth.device);
    EXPECT_TRUE(Contains(booth.device.GetFirmwareID(), "Boot"));
    // The restarting board is off the bus for a few open attempts.
    EXPECT_GT(booth.clock.sleeps.size(), 1u);

    // 10004 bytes at 4096 per chunk are sent as 4096, 4096 and 1812.
    const auto image = Image("ORB-LB FW V4.30.1", 10'000);  // three chunks, the last one short
    SendImage(booth.device, image);
    const std::string fresh = Restart(booth.device);
    EXPECT_EQ(fresh.substr(0, 17), "ORB-LB FW V4.30.1");
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(Contains(fresh, "Boot"));
    // Reading the LCD works again after the restart, while the boot loader answers it with
    // UNKNOWN_CMD.
    auto picture = std::make_unique<LcdPicture>();
    booth.device.GetLcdPicture(*picture);
}

TEST(SimFirmware, AnImageWithoutVersionTextIsNamedByItsChecksum) {
    SimBooth booth;
    EnterBootLoader(booth.device);
    // Seventeen 0x01 bytes are no version text. The ID then keeps the "ORB-LB FW " prefix and is
    // 28 characters long.
    SendImage(booth.device, Image(std::string(17, '\x01'), 100));
    const std::string fresh = Restart(booth.device);
    EXPECT_EQ(fresh.substr(0, 10), "ORB-LB FW ");
    EXPECT_EQ(fresh.size(), 17u + 11u);
}

TEST(SimFirmware, CorruptedImageFailsWithCrcAndLeavesTheBootLoader) {
    SimBooth booth;
    const std::string old = booth.device.GetFirmwareID();
    EnterBootLoader(booth.device);
    auto image = Image("ORB-LB FW V4.30.1", 5000);
    // One body bit is flipped after the checksum was stamped, so every download passes and only
    // ProgNand's image check fails.
    image[4321] ^= 0x10;
    EXPECT_EQ(FailureOf([&] { SendImage(booth.device, image); }),
              "prog NAND failed \r\nwrong result code \r\nCMD: 0x7713\r\nERROR_CRC32");
    EXPECT_TRUE(Contains(booth.device.GetFirmwareID(), "Boot"));
    // The failed programming leaves the old firmware in place.
    EXPECT_EQ(Restart(booth.device), old);
}

TEST(SimFirmware, ImageChecksAndChunkRulesGiveStatusWords) {
    const auto good = Image("ORB-LB FW V4.30.1", 5000);
    // Builds the expected failure text from a command code and a status name, for example
    // "7713\r\nNOT_ALL_READ".
    const auto refusedWith = [](const char* status) { return std::string("wrong result code \r\nCMD: 0x") + status; };
    struct Case {
        const char* name;
        std::function<void(CBoothDevice&)> action;
        std::string failure;
    };
    // Changes one byte and stamps the checksum again over all but the last four bytes, so only the
    // header checks can refuse the image.
    const auto withHeader = [&](std::size_t at, std::uint8_t value) {
        auto image = good;
        image[at] = value;
        std::uint32_t checksum = 0;
        AppendChecksum(image.data(), image.size() - 4, checksum);
        return image;
    };
    const Case cases[] = {
        {"wrong signature", [&](CBoothDevice& d) { SendImage(d, withHeader(33, 0x02)); },
         "prog NAND failed \r\n" + refusedWith("7713\r\nPARAM_OUT_OF_RANGE")},
        {"no control board target", [&](CBoothDevice& d) { SendImage(d, withHeader(34, 7)); },
         "prog NAND failed \r\n" + refusedWith("7713\r\nPARAM_OUT_OF_RANGE")},
        {"boot program as firmware", [&](CBoothDevice& d) { SendImage(d, withHeader(35, 0x01)); },
         "prog NAND failed \r\n" + refusedWith("7713\r\nPARAM_OUT_OF_RANGE")},
        {"chunk out of order", [&](CBoothDevice& d) { d.Download(kFirmwareKind, 100, 100, good.data()); },
         "download failed \r\n" + refusedWith("7603\r\nPARAM_OUT_OF_RANGE")},
        {"chunk larger than the buffer allows",
         [&](CBoothDevice& d) { d.Download(kFirmwareKind, 0, 4097, good.data()); },
         "download failed \r\n" + refusedWith("7603\r\nPARAM_OUT_OF_RANGE")},
        {"programming a part of the image",
         [&](CBoothDevice& d) {
             // Only the first 1000 bytes arrive before the full length is programmed.
             d.Download(kFirmwareKind, 0, 1000, good.data());
             d.ProgNand(kFirmwareKind, static_cast<std::uint32_t>(good.size()));
         },
         "prog NAND failed \r\n" + refusedWith("7713\r\nNOT_ALL_READ")},
        {"programming nothing", [&](CBoothDevice& d) { d.ProgNand(kFirmwareKind, 0); },
         "prog NAND failed \r\n" + refusedWith("7713\r\nERROR_ZERO_SIZE")},
        {"the LCD in the boot loader",
         [&](CBoothDevice& d) {
             // The buffer has the LCD data size, so only the boot loader's refusal of the command
             // can make this fail.
             std::vector<std::uint8_t> lcd(kLcdDataSize);
             d.GetLcdData(lcd.data());
         },
         "could read LCD data \r\n" + refusedWith("780e\r\nUNKNOWN_CMD")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh booth, so no downloaded chunk carries over to the next case.
        SimBooth booth;
        EnterBootLoader(booth.device);
        EXPECT_EQ(FailureOf([&] { c.action(booth.device); }), c.failure);
    }
}

TEST(SimFirmware, NormalFirmwareRefusesLoadingAndAWrongUnlockWord) {
    SimBooth booth;
    // Even a one-byte download is refused in normal firmware.
    const std::uint8_t byte = 0;
    EXPECT_EQ(FailureOf([&] { booth.device.Download(kFirmwareKind, 0, 1, &byte); }),
              "download failed \r\nwrong result code \r\nCMD: 0x7603\r\nUNKNOWN_CMD");
    // A hand-built 0x7810 request whose long the booth does not accept as its unlock word gets
    // ERROR_NO_ACCESS, and the booth stays in its firmware.
    booth.device.StartRequest(0x7810);
    booth.device.PutLong(0x5A3C96E0);
    EXPECT_EQ(FailureOf([&] { booth.device.Exchange(1000); }), "wrong result code \r\nCMD: 0x7810\r\nERROR_NO_ACCESS");
    EXPECT_FALSE(Contains(booth.device.GetFirmwareID(), "Boot"));
}

TEST(SimFirmware, BoothStartingInItsBootLoaderNeedsNoSwitch) {
    // The scenario starts the booth in its boot loader, so the image is sent without
    // EnterBootLoader.
    SimBooth booth(ParseScenario(R"({"bootLoader": true})"));
    EXPECT_TRUE(Contains(booth.device.GetFirmwareID(), "Boot"));
    SendImage(booth.device, Image("ORB-LB FW V5.00.0", 500));
    EXPECT_EQ(Restart(booth.device).substr(0, 17), "ORB-LB FW V5.00.0");
}

}  // namespace
