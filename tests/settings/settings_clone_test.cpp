/*
 * Checks the settings backup, file loading and the restore summary. BackUpSettings reads the
 * booth's serial, then every settings block, and writes the image under a name built from serial
 * and clock. When writing or renaming fails it must leave an earlier file of that name whole and
 * no partial file behind. LoadSettingsFile accepts only an image of exactly 12288 bytes, and
 * RestoreSummary counts the blocks two images differ in and names their areas.
 */
#include "settings/settings_clone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fakes/fake_clock.h"
#include "tests/fakes/scripted_booth.h"
#include "tests/support/environment.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr std::uint16_t kGetIntCalibValue = 0x77DE;
constexpr std::uint16_t kReadSettings = 0x7726;

// A distinct image: every byte tells its block.
SettingsImage NumberedImage() {
    // Byte i holds i / 256 * 5 + i % 7, so byte 300 is 1 * 5 + 6 = 11, and neighbouring blocks
    // hold different bytes.
    SettingsImage image(kSettingsImageSize);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i / 256 * 5 + i % 7);
    return image;
}

class SettingsCloneTest : public testing::Test {
protected:
    SettingsCloneTest() : device(booth, clock, Edition::OrbRemote) {}
    // The booth's serial, then its 48 blocks in reading order.
    void QueueBackup(const SettingsImage& image) {
        // The serial reply is big-endian: 00 00 00 7B is 123, which names the file 0123.
        booth.Queue({{0x00, 0x00, 0x00, 0x7B}});
        // One reply per block, queued in the order BackUpSettings requests them.
        for (std::size_t offset = 0; offset < image.size(); offset += kSettingsBlockSize) {
            booth.Queue({{image.begin() + offset, image.begin() + offset + kSettingsBlockSize}});
        }
    }
    // The name joins serial 0123 with the fake clock's time in the local zone.
    std::string BackupPath() const { return folder.path() + "SystemSettings/SysSetting 0123 20120515 143005 .dat"; }

    // Pins the local zone to UTC, so the clock's time gives the same file name on every host.
    LocalZone zone{"UTC"};
    TempFolder folder;
    ScriptedBooth booth;
    FakeClock clock{1337092205};  // 15.05.2012 14:30:05
    CBoothDevice device;
};

TEST_F(SettingsCloneTest, BackupReadsAreaMajorAndStoresTheImageInAFreshFolder) {
    QueueBackup(NumberedImage());
    const SettingsBackup backup = BackUpSettings(device, clock, folder.path());
    EXPECT_EQ(backup.path, BackupPath());
    EXPECT_EQ(backup.image, NumberedImage());
    EXPECT_EQ(ReadText(backup.path), AsText(NumberedImage()));
    // One serial request plus 48 block reads.
    ASSERT_EQ(booth.requests.size(), 49u);
    EXPECT_EQ(booth.requests[0].bytes, (std::vector<std::uint8_t>{0x77, 0xDE, 0x01}));
    for (int i = 0; i < 48; ++i) {
        // Block i is requested as area i / 16 and index i % 16, so block 17 is area 1, index 1.
        const std::vector<std::uint8_t> read = {0x77, 0x26, static_cast<std::uint8_t>(i / 16),
                                                static_cast<std::uint8_t>(i % 16)};
        EXPECT_EQ(booth.requests[1 + i].bytes, read) << i;
    }
    // Only the backup is left in the folder, with no partial file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() + "SystemSettings"), {}), 1);
}

TEST_F(SettingsCloneTest, FailedWriteLeavesTheEarlierBackupOfThatNameWhole) {
    std::filesystem::create_directories(folder.path() + "SystemSettings");
    WriteFile(BackupPath(), NumberedImage());
    // The partial file cannot be made.
    std::filesystem::create_directory(BackupPath() + ".part");
    QueueBackup(SettingsImage(kSettingsImageSize, 0));
    // The failure names the backup, not the partial file the program writes first.
    EXPECT_EQ(FailureOf([&] { BackUpSettings(device, clock, folder.path()); }),
              "could not open file: \r\n" + BackupPath());
    // The earlier backup of that name keeps its bytes after the failure.
    EXPECT_EQ(ReadText(BackupPath()), AsText(NumberedImage()));
}

TEST_F(SettingsCloneTest, FailedRenameLeavesNoPartialFile) {
    // A non-empty directory at the backup path makes the final rename fail.
    std::filesystem::create_directories(BackupPath() + "/occupied");
    QueueBackup(NumberedImage());
    EXPECT_EQ(FailureOf([&] { BackUpSettings(device, clock, folder.path()); }),
              "could not write file: " + BackupPath());
    // The partial file must be gone after the rename fails.
    EXPECT_FALSE(std::filesystem::exists(BackupPath() + ".part"));
}

TEST_F(SettingsCloneTest, BoothFailureWritesNoFile) {
    // Answer scripts a reply per command, so the serial read succeeds while every block read
    // fails.
    booth.Answer(kReadSettings, {.status = 0x3305});
    booth.Answer(kGetIntCalibValue, {{0, 0, 0, 1}});
    EXPECT_EQ(FailureOf([&] { BackUpSettings(device, clock, folder.path()); }),
              "could not ReadSettingswrong result code \r\nCMD: 0x7726\r\nPARAM_OUT_OF_RANGE");
    // Passes when the folder is missing or empty.
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "SystemSettings") &&
                 !std::filesystem::is_empty(folder.path() + "SystemSettings"));
}

TEST(SettingsFile, OnlyAWholeImageLoads) {
    TempFolder folder;
    const struct {
        std::size_t size;
        const char* failure;
    } cases[] = {
        {0, "wrong file size"},
        {12'287, "wrong file size"},
        {12'288, "(no failure)"},
        {12'289, "file too big"},
    };
    // Sizes one below and one above 12288 fail with different messages, and an empty file counts
    // as the wrong size.
    for (const auto& c : cases) {
        const std::string path = folder.path() + std::to_string(c.size) + ".dat";
        WriteFile(path, std::vector<std::uint8_t>(c.size, 0xA5));
        EXPECT_EQ(FailureOf([&] { LoadSettingsFile(path, Edition::OrbRemote); }), c.failure) << c.size;
    }
    EXPECT_EQ(FailureOf([&] { LoadSettingsFile(folder.path() + "none.dat", Edition::OrbRemote); }),
              "could not open file: " + folder.path() + "none.dat");
}

TEST(RestoreSummary, CountsChangedBlocksAndNamesTheirAreas) {
    // Flips the last byte of each listed block, so only those blocks differ.
    const auto changed = [](std::vector<int> blocks) {
        SettingsImage image = NumberedImage();
        for (int b : blocks) image[static_cast<std::size_t>(b) * kSettingsBlockSize + 255] ^= 1;
        return image;
    };
    const std::string backup = "/x/SystemSettings/SysSetting 0123 20120515 143005 .dat";
    const std::string saved = " (current settings saved as SysSetting 0123 20120515 143005 .dat)";
    const struct {
        std::vector<int> blocks;
        std::string text;
    } cases[] = {
        {{}, "the booth already holds these settings"},
        {{17}, "this changes 1 of the 48 settings blocks, in area 1"},
        {{0, 47}, "this changes 2 of the 48 settings blocks, in areas 0 and 2"},
        {{3, 4, 16, 40}, "this changes 4 of the 48 settings blocks, in areas 0, 1 and 2"},
    };
    // Areas hold 16 blocks each, so blocks 0 and 47 fall in areas 0 and 2. The summary also names
    // the saved current settings by the backup's file name without its folder.
    for (const auto& c : cases) {
        EXPECT_EQ(RestoreSummary(NumberedImage(), changed(c.blocks), backup), c.text + saved) << c.text;
    }
}

}  // namespace
