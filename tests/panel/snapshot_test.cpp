/*
 * Tests how a picture of the LCD becomes a 24-bit bitmap, how snapshot files are named, which
 * edition gets a snapshot folder, and how saving reports a failure. SnapshotTest fixes the zone at
 * UTC so the time part of each name is predictable.
 */
#include "panel/snapshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/environment.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

// 2012-05-15 14:30:05 UTC
constexpr std::time_t kMoment = 1337092205;

class SnapshotTest : public ::testing::Test {
protected:
    LocalZone zone{"UTC"};
};

TEST_F(SnapshotTest, BitmapHeaderAndPixelOrder) {
    auto picture = std::make_unique<LcdPicture>();
    for (std::size_t pixel = 0; pixel < kLcdPictureSize; pixel += 3) {
        (*picture)[pixel] = 0x00;
        (*picture)[pixel + 1] = 0x32;
        (*picture)[pixel + 2] = 0xFF;
    }
    // Top-left pixel lit; the last pixel of the first row a mixed colour.
    (*picture)[0] = (*picture)[1] = (*picture)[2] = 0xFF;
    (*picture)[719 * 1 - 2] = 0x11;
    (*picture)[719 * 1 - 1] = 0x22;
    (*picture)[719 * 1] = 0x33;

    const std::vector<std::uint8_t> file = SnapshotBitmap(*picture);
    // The file is a 54-byte header followed by 240 × 64 × 3 = 46,080 pixel bytes. The negative
    // height stores rows from the top down.
    ASSERT_EQ(file.size(), 46'134u);
    const std::vector<std::uint8_t> header = {
        'B', 'M', 0,  0, 0,   0, 0, 0, 0,    0,    54,   0,    0, 0,  // file header
        40,  0,   0,  0, 240, 0, 0, 0, 0xC0, 0xFF, 0xFF, 0xFF,        // size, width, height -64
        1,   0,   24, 0, 0,   0, 0, 0, 0x00, 0xB4, 0x00, 0x00,        // planes, bits, compression, 46,080
        0,   0,   0,  0, 0,   0, 0, 0, 0,    0,    0,    0,    0, 0, 0, 0,
    };
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 54), header);
    // Blue, green, red; rows from the top with no padding.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 54, file.begin() + 60),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x32, 0x00}));
    // The last pixel of the first row, at bytes 717 to 719 of the picture, comes out reversed
    // (0x33, 0x22, 0x11). The first pixel of the second row follows straight after, because a
    // 720-byte row needs no padding.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 54 + 717, file.begin() + 54 + 723),
              (std::vector<std::uint8_t>{0x33, 0x22, 0x11, 0xFF, 0x32, 0x00}));
    EXPECT_EQ(std::vector<std::uint8_t>(file.end() - 3, file.end()), (std::vector<std::uint8_t>{0xFF, 0x32, 0x00}));
}

TEST_F(SnapshotTest, NameCarriesTimeNumberAndTrailingBlank) {
    // The number is padded to four digits, and longer numbers are written in full.
    EXPECT_EQ(SnapshotFileName(kMoment, 3), "snapshot 20120515 143005 0003 .bmp");
    EXPECT_EQ(SnapshotFileName(kMoment, 12345), "snapshot 20120515 143005 12345 .bmp");
}

TEST_F(SnapshotTest, FolderDependsOnTheEdition) {
    EXPECT_EQ(SnapshotFolder(Edition::OrbRemote, "/nonexistent/orb/"), "/nonexistent/orb/snapshots/");
    // OrbRemote21 gets an empty folder, which means no snapshots are saved for that edition.
    EXPECT_EQ(SnapshotFolder(Edition::OrbRemote21, "/nonexistent/orb/"), "");
}

// Two saves in the same second keep apart only through their numbers. The first save also creates
// the missing folder.
TEST_F(SnapshotTest, MissingFolderIsCreatedAndSnapshotsInOneSecondKeepApart) {
    TempFolder folder;
    const std::string snapshots = SnapshotFolder(Edition::OrbRemote, folder.path());
    LcdPicture picture{};
    const std::string first = SaveSnapshot(picture, snapshots, kMoment, 1, Edition::OrbRemote);
    const std::string second = SaveSnapshot(picture, snapshots, kMoment, 2, Edition::OrbRemote);
    EXPECT_EQ(first, snapshots + "snapshot 20120515 143005 0001 .bmp");
    EXPECT_EQ(second, snapshots + "snapshot 20120515 143005 0002 .bmp");
    EXPECT_EQ(std::filesystem::file_size(first), 46'134u);
    EXPECT_EQ(std::filesystem::file_size(second), 46'134u);
}

TEST_F(SnapshotTest, UnwritableFolderFailsWithTheFileText) {
    TempFolder folder;
    // A plain file where the folder should be: neither the folder nor the snapshot can be made.
    WriteFile(folder.path() + "snapshots", {1});
    const std::string snapshots = folder.path() + "snapshots/";
    LcdPicture picture{};
    // The failure text names the full file path, not the folder that could not be created.
    EXPECT_EQ(FailureOf([&] { SaveSnapshot(picture, snapshots, kMoment, 1, Edition::OrbRemote); }),
              "could not open file: \r\n" + snapshots + "snapshot 20120515 143005 0001 .bmp");
}

}  // namespace
