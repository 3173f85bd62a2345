/*
 * Drives CFirmwareDownload against a ScriptedBooth whose answers are queued in the exact order of
 * the expected requests, then checks the recorded requests byte for byte. A full run reads the
 * identification and switches to the boot loader unless already there. It then asks the buffer
 * size, sends the stamped and checksummed image in chunks, programs it, reboots and reads the new
 * identification. Other tests cut the run short with a bad package, a wrong status, an unusable
 * buffer size or a rejected identification. The log file written for each attempt is checked as
 * well.
 */
#include "firmware/firmware_download.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fakes/fake_clock.h"
#include "tests/firmware/firmware_test_support.h"
#include "tests/support/environment.h"
#include "tests/support/failure_of.h"

namespace {

// Command codes, compared with the first two bytes of each recorded request.
constexpr std::uint16_t kGetFirmwareID = 0x7701;
constexpr std::uint16_t kComBufSize = 0x7811;
constexpr std::uint16_t kBootLoader = 0x7810;
constexpr std::uint16_t kDownload = 0x7603;
constexpr std::uint16_t kProgNand = 0x7713;
constexpr std::uint16_t kReboot = 0x7714;

// Turns each progress callback into one line, so a single vector comparison checks both the order
// and the numbers.
class ProgressRecorder : public DownloadProgress {
public:
    void BootLoaderReached(const std::string& id) override { events.push_back("boot loader: " + id); }
    void ChunkSent(std::uint32_t sent, std::uint32_t total) override {
        events.push_back("sent " + std::to_string(sent) + " of " + std::to_string(total));
    }
    void Programming(std::uint32_t length) override { events.push_back("programming " + std::to_string(length)); }
    void Restarting() override { events.push_back("restarting"); }
    void NewFirmware(const std::string& id) override { events.push_back("new: " + id); }
    std::vector<std::string> events;
};

class FirmwareDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        download.SetDevice(device);
        download.SetProgress(&progress);
    }

    std::string Package(std::size_t size) {
        // Every call rewrites the same package.bin, so a test that loops over sizes replaces the
        // previous file.
        const std::string path = folder.path() + "package.bin";
        WriteFile(path, PackageBytes(size));
        return path;
    }

    // A booth with normal firmware that takes the image without complaint.
    void ScriptWholeRun(std::int32_t bufferSize, int chunks, const std::string& newId) {
        // Answers are consumed strictly in order whatever the code. The chunks count must
        // therefore equal the Download requests the run makes, or every later answer shifts by
        // one.
        booth.Queue(Id("ORB-LB V4.20"));
        // Ok for the BootLoader switch; the boot loader identification that follows is what lets
        // the run go on.
        booth.Queue(Ok());
        booth.Queue(Id("ORB-LB Boot V1.0"));
        booth.Queue(BufferSize(bufferSize));
        for (int i = 0; i < chunks; ++i) booth.Queue(Ok());
        booth.Queue(Ok());  // ProgNand
        booth.Queue(Id("ORB-LB Boot V1.0"));
        booth.Queue(Ok());  // Reboot
        booth.Queue(Id(newId));
    }

    std::string DownloadError(const std::string& file) {
        // FailureOf gives the failure's text; tests compare it with "(no failure)" when nothing
        // fails.
        return FailureOf([&] { download.DownloadFirmware(file); });
    }

    // The log test's expected timestamps are written for this zone.
    LocalZone zone{"UTC"};
    TempFolder folder;
    ScriptedBooth booth;
    FakeClock clock;
    // device holds booth and clock, so they are declared before it; download's log path likewise
    // needs folder above it.
    CBoothDevice device{booth, clock, Edition::OrbRemote};
    ProgressRecorder progress;
    CFirmwareDownload download{folder.path() + "firmware.log"};
};

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> bytes;
    for (int v : values) bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

// from + count must lie within bytes.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
    return {bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count)};
}

TEST_F(FirmwareDownloadTest, SendsTheImageInBufferSizedChunksThenProgramsAndRestarts) {
    const std::string file = Package(2048);
    // A 1044-byte buffer gives 1024-byte chunks, so the 2052-byte image goes as 1024, 1024 and 4.
    ScriptWholeRun(1044, 3, "ORB-LB V4.21");

    EXPECT_EQ(download.DownloadFirmware(file), "ORB-LB V4.21");

    EXPECT_EQ(Codes(booth),
              (std::vector<std::uint16_t>{kGetFirmwareID, kBootLoader, kGetFirmwareID, kComBufSize, kDownload,
                                          kDownload, kDownload, kProgNand, kGetFirmwareID, kReboot, kGetFirmwareID}));
    // The BootLoader request carries these four bytes after its code.
    EXPECT_EQ(booth.requests[1].bytes, Bytes({0x78, 0x10, 0x5A, 0x3C, 0x96, 0xE1}));
    // Three opens in this run; a booth already in its boot loader needs two.
    EXPECT_EQ(booth.openCalls, 3);

    // The image: the file with its length field stamped, then its checksum low byte first.
    std::vector<std::uint8_t> image = PackageBytes(2048);
    // 2048 + 4 = 2052 = 0x0804, stamped low byte first at offset 20.
    image[20] = 0x04;
    image[21] = 0x08;
    image[22] = 0x00;
    image[23] = 0x00;
    // Checksum 0x0574C61E, the value the log test also records.
    for (int b : {0x1E, 0xC6, 0x74, 0x05}) image.push_back(static_cast<std::uint8_t>(b));

    struct Chunk {
        std::vector<std::uint8_t> header;
        std::size_t offset, count;
    };
    const Chunk chunks[] = {
        {Bytes({
             0x76, 0x03,              // Download
             0x02,                    // image kind: firmware
             0x00, 0x00, 0x00, 0x00,  // offset
             0x00, 0x00, 0x04, 0x00,  // count
         }),
         0, 1024},
        {Bytes({
             0x76, 0x03,              // Download
             0x02,                    // image kind: firmware
             0x00, 0x00, 0x04, 0x00,  // offset
             0x00, 0x00, 0x04, 0x00,  // count
         }),
         1024, 1024},
        {Bytes({
             0x76, 0x03,              // Download
             0x02,                    // image kind: firmware
             0x00, 0x00, 0x08, 0x00,  // offset
             0x00, 0x00, 0x00, 0x04,  // count
         }),
         2048, 4},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "chunk " << i);
        // Requests 0 to 3 are GetFirmwareID, BootLoader, GetFirmwareID and ComBufSize, so the
        // chunks start at index 4.
        const auto& sent = booth.requests[4 + i].bytes;
        // The slices below read within the request only when it has the chunk's length.
        ASSERT_EQ(sent.size(), 11 + chunks[i].count);
        EXPECT_EQ(Slice(sent, 0, 11), chunks[i].header);
        EXPECT_EQ(Slice(sent, 11, chunks[i].count), Slice(image, chunks[i].offset, chunks[i].count));
        EXPECT_EQ(booth.requests[4 + i].timeout, 1000);
    }
    const std::vector<std::uint8_t> progNand{
        0x77, 0x13,              // ProgNand
        0x02,                    // image kind: firmware
        0x00, 0x00, 0x08, 0x04,  // image length
    };
    // ProgNand names the image kind and the whole image length, 0x0804 = 2052, big-endian.
    EXPECT_EQ(booth.requests[7].bytes, progNand);
    EXPECT_EQ(booth.requests[7].timeout, 15000);

    // "sent" counts bytes so far, not chunks; programming and the new identification follow the
    // last chunk.
    EXPECT_EQ(progress.events,
              (std::vector<std::string>{"boot loader: ORB-LB Boot V1.0", "sent 1024 of 2052", "sent 2048 of 2052",
                                        "sent 2052 of 2052", "programming 2052", "restarting", "new: ORB-LB V4.21"}));
}

TEST_F(FirmwareDownloadTest, ChunkCountFollowsTheBoothBuffer) {
    struct Case {
        std::size_t fileSize;
        std::int32_t bufferSize;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> chunks;  // offset, count
    };
    // Chunk size is buffer size minus 20. 100 + 4 = 104 fits one chunk, 1020 + 4 fills 1024
    // exactly, and 1021 + 4 spills one byte. A 2068 buffer takes 2048 at a time.
    const Case cases[] = {
        {100, 1044, {{0, 104}}},
        {1020, 1044, {{0, 1024}}},
        {1021, 1044, {{0, 1024}, {1024, 1}}},
        {2048, 2068, {{0, 2048}, {2048, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << c.fileSize << ", buffer " << c.bufferSize);
        // The same booth and download serve every round, so the round before must have used up its
        // queued answers, or they would answer this round first.
        booth.requests.clear();
        ScriptWholeRun(c.bufferSize, static_cast<int>(c.chunks.size()), "ORB-LB V4.21");
        download.DownloadFirmware(Package(c.fileSize));
        std::vector<std::pair<std::uint32_t, std::uint32_t>> sent;
        for (const auto& request : booth.requests) {
            if (request.code() != kDownload) continue;
            const auto& b = request.bytes;
            // Offset from bytes 3 to 6 and count from bytes 7 to 10, both big-endian.
            sent.emplace_back(b[3] << 24 | b[4] << 16 | b[5] << 8 | b[6], b[7] << 24 | b[8] << 16 | b[9] << 8 | b[10]);
        }
        EXPECT_EQ(sent, c.chunks);
    }
}

TEST_F(FirmwareDownloadTest, BoothAlreadyInItsBootLoaderGetsNoSwitch) {
    const std::string file = Package(100);
    // Already a boot loader identification, so no BootLoader request is sent and the queue holds
    // no Ok for it.
    booth.Queue(Id("ORB-LB Boot V1.0"));
    booth.Queue(Id("ORB-LB Boot V1.0"));
    booth.Queue(BufferSize(1044));
    booth.Queue(Ok());
    booth.Queue(Ok());
    booth.Queue(Id("ORB-LB Boot V1.0"));
    booth.Queue(Ok());
    booth.Queue(Id("ORB-LB V4.21"));

    EXPECT_EQ(download.DownloadFirmware(file), "ORB-LB V4.21");
    EXPECT_EQ(Codes(booth), (std::vector<std::uint16_t>{kGetFirmwareID, kGetFirmwareID, kComBufSize, kDownload,
                                                        kProgNand, kGetFirmwareID, kReboot, kGetFirmwareID}));
    EXPECT_EQ(booth.openCalls, 2);
}

TEST_F(FirmwareDownloadTest, BoothThatStaysInNormalFirmwareIsRefusedBeforeThePackageIsRead) {
    booth.Queue(Id("ORB-LB V4.20"));
    booth.Queue(Ok());
    // Still normal firmware after the switch, so the run ends with "bootloader not found" before
    // ComBufSize.
    booth.Queue(Id("ORB-LB V4.20"));

    EXPECT_EQ(DownloadError(Package(100)), "bootloader not found");
    EXPECT_EQ(Codes(booth), (std::vector<std::uint16_t>{kGetFirmwareID, kBootLoader, kGetFirmwareID}));
}

// A wrong or damaged file is refused before the booth is asked anything, so it never leaves
// a booth stranded in its boot loader.
TEST_F(FirmwareDownloadTest, BadPackageIsRefusedBeforeAnyExchange) {
    struct Case {
        const char* name;
        std::string file;
        std::string failure;
    };
    const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
        WriteFile(folder.path() + name, bytes);
        return folder.path() + name;
    };
    // A folder with a package's name must fail like a missing file.
    std::filesystem::create_directory(folder.path() + "folder.bin");
    // Truncated stops at 35 bytes, one short of the full header at 32 to 35. The other package
    // cases change bytes 32 and 33, byte 34 or byte 35.
    const Case cases[] = {
        {"truncated", write("short.bin", PackageBytes(35)), "no ORB4 code"},
        {"foreign", write("foreign.bin", PackageBytes(100, {0x60, 0x02, 0x03, 0x10})), "no ORB4 code"},
        {"other target", write("target.bin", PackageBytes(100, {0x02, 0x60, 0x07, 0x10})), "no code for control board"},
        {"boot program", write("boot.bin", PackageBytes(100, {0x02, 0x60, 0x03, 0x01})), "no ORB4 firmware"},
        {"missing", folder.path() + "missing.bin", "could not open file: " + folder.path() + "missing.bin"},
        {"a folder", folder.path() + "folder.bin", "could not open file: " + folder.path() + "folder.bin"},
    };
    for (const Edition edition : {Edition::OrbRemote, Edition::OrbRemote21}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (edition == Edition::OrbRemote ? " 4.2" : " 2.1"));
            // A fresh booth, device and download for each case, so the requests and openCalls
            // checked below count only this case.
            ScriptedBooth quiet;
            CBoothDevice editionDevice(quiet, clock, edition);
            CFirmwareDownload fresh("");
            fresh.SetDevice(editionDevice);
            const std::string failure = FailureOf([&] { fresh.DownloadFirmware(c.file); });
            EXPECT_EQ(failure, c.failure);
            EXPECT_TRUE(quiet.requests.empty());
            // openCalls 0 shows the device was not even opened.
            EXPECT_EQ(quiet.openCalls, 0);
        }
    }
}

TEST_F(FirmwareDownloadTest, NewIdentificationMustNameAcceptedFirmware) {
    struct Case {
        Edition edition;
        const char* identification;
        bool accepted;
    };
    // The 4.2 edition accepts only its first case here. The 2.1 edition accepts its first three
    // and refuses the lower-case text and the boot loader text.
    const Case cases[] = {
        {Edition::OrbRemote, "ORB-LB V4.21", true},   {Edition::OrbRemote, "Zezevi 2.0", false},
        {Edition::OrbRemote, "TX500 R3", false},      {Edition::OrbRemote, "orb lower case", false},
        {Edition::OrbRemote21, "Zezevi 2.0", true},   {Edition::OrbRemote21, "TX500 R3", true},
        {Edition::OrbRemote21, "ORB4 V2.1", true},    {Edition::OrbRemote21, "zezevi tx500", false},
        {Edition::OrbRemote21, "Boot loader", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.edition == Edition::OrbRemote ? "4.2" : "2.1") << ", "
                                        << c.identification);
        ScriptedBooth caseBooth;
        CBoothDevice caseDevice(caseBooth, clock, c.edition);
        CFirmwareDownload caseDownload("");
        caseDownload.SetDevice(caseDevice);
        // CheckNewVersion alone: a boot loader identification, Ok for Reboot, then the
        // identification under test.
        caseBooth.Queue(Id("ORB-LB Boot V1.0"));
        caseBooth.Queue(Ok());
        caseBooth.Queue(Id(c.identification));
        std::string identification;
        const std::string failure = FailureOf([&] { identification = caseDownload.CheckNewVersion(); });
        // A rejected identification fails with "Firmware not found" after the same three requests.
        EXPECT_EQ(failure, c.accepted ? "(no failure)" : "Firmware not found");
        if (c.accepted) {
            EXPECT_EQ(identification, c.identification);
        }
        EXPECT_EQ(Codes(caseBooth), (std::vector<std::uint16_t>{kGetFirmwareID, kReboot, kGetFirmwareID}));
    }
}

TEST_F(FirmwareDownloadTest, FailingChunkEndsTheProcedureWithItsText) {
    const std::string file = Package(2048);
    booth.Queue(Id("ORB-LB Boot V1.0"));
    booth.Queue(Id("ORB-LB Boot V1.0"));
    booth.Queue(BufferSize(1044));
    booth.Queue(Ok());
    // The second chunk gets status 0x3305, which the text below names PARAM_OUT_OF_RANGE.
    booth.Queue(Status(0x3305));

    EXPECT_EQ(DownloadError(file), "download failed \r\nwrong result code \r\nCMD: 0x7603\r\nPARAM_OUT_OF_RANGE");
    // No third chunk and no ProgNand follow a failed chunk.
    EXPECT_EQ(Codes(booth),
              (std::vector<std::uint16_t>{kGetFirmwareID, kGetFirmwareID, kComBufSize, kDownload, kDownload}));
}

TEST_F(FirmwareDownloadTest, UnusableBufferSizeSendsNothing) {
    // 20 would leave chunks of 20 - 20 = 0 bytes. -5 is sent as FF FF FF FB and still reported as
    // -5. 2,000,010 is refused, while LoadImageTest uses 1,000,020.
    for (std::int32_t size : {20, 0, -5, 2'000'010}) {
        SCOPED_TRACE(testing::Message() << "buffer size " << size);
        booth.requests.clear();
        booth.Queue(Id("ORB-LB Boot V1.0"));
        booth.Queue(Id("ORB-LB Boot V1.0"));
        booth.Queue(BufferSize(size));
        // Each round uses exactly its three queued answers, so the next round starts with an empty
        // queue.
        EXPECT_EQ(DownloadError(Package(100)), "booth buffer size " + std::to_string(size) + " is unusable\r\n");
        EXPECT_EQ(Codes(booth), (std::vector<std::uint16_t>{kGetFirmwareID, kGetFirmwareID, kComBufSize}));
    }
}

TEST_F(FirmwareDownloadTest, LogKeepsEachAttemptWithItsOutcome) {
    const std::string file = Package(2048);
    ScriptWholeRun(1044, 3, "ORB-LB V4.21");
    download.DownloadFirmware(file);

    // A second attempt from the new firmware: all three chunks pass, and ProgNand gets status
    // 0x3328, named ERROR_CRC32 below.
    booth.Queue(Id("ORB-LB V4.21"));
    booth.Queue(Ok());
    booth.Queue(Id("ORB-LB Boot V1.0"));
    booth.Queue(BufferSize(1044));
    for (int i = 0; i < 3; ++i) booth.Queue(Ok());
    booth.Queue(Status(0x3328));
    DownloadError(file);

    // The fake clock stands at 2023-11-14 22:13:20 UTC and moves only with the open waits.
    EXPECT_EQ(ReadText(folder.path() + "firmware.log"),
              "2023-11-14 22:13:21  firmware download\n"
              "  package file:        " +
                  file +
                  "\n"
                  "  old identification:  ORB-LB V4.20\n"
                  "  image:               2052 bytes, checksum 0x0574C61E\n"
                  "  new identification:  ORB-LB V4.21\n"
                  "  outcome:             complete\n"
                  "2023-11-14 22:13:22  firmware download\n"
                  "  package file:        " +
                  file +
                  "\n"
                  "  old identification:  ORB-LB V4.21\n"
                  "  image:               2052 bytes, checksum 0x0574C61E\n"
                  "  outcome:             failed: prog NAND failed / wrong result code / CMD: 0x7713 / "
                  "ERROR_CRC32\n");
}

TEST_F(FirmwareDownloadTest, UnwritableLogDoesNotFailTheDownload) {
    // The log's folder does not exist; the download must still complete.
    CFirmwareDownload unlogged(folder.path() + "no such folder/firmware.log");
    unlogged.SetDevice(device);
    // A 100-byte package is 104 bytes with its checksum: one chunk.
    ScriptWholeRun(1044, 1, "ORB-LB V4.21");
    EXPECT_EQ(unlogged.DownloadFirmware(Package(100)), "ORB-LB V4.21");
}

}  // namespace
