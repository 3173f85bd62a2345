/*
 * Tests the two settings-cloning commands: copying the booth's settings to a file, and restoring a
 * file to the booth. Most tests use a scripted booth that replays queued answers and records each
 * request. The last two tests use a simulated booth behind a cable wrapper that can fail one
 * write. Each restore is expected to follow the same order: save the current settings as a backup,
 * ask the user, write all 48 blocks, show the reboot notice, then send the reboot request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/settings_clone.h"
#include "sim/scenario.h"
#include "tests/fakes/manual_sim_clock.h"
#include "tests/fakes/sim_driver.h"
#include "tests/panel/panel_fixture.h"
#include "tests/support/environment.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint16_t kGetIntCalibValue = 0x77DE;
constexpr std::uint16_t kReadSettings = 0x7726;
constexpr std::uint16_t kWriteSettings = 0x7727;
constexpr std::uint16_t kReboot = 0x7714;
constexpr char kQuestion[] = "\r\nthis will overwrite the system settings\r\nCONTINUE ?";
constexpr char kRebootNotice[] = "ORB-LB will reboot\r\nto activate the new settings";

// Builds a test image of kSettingsImageSize bytes where byte i is i / 256 * 3 + i % 11 + salt,
// truncated to a byte. For example, i = 300 with salt 1 gives 3 + 3 + 1 = 7. Two images with
// different salts differ in every byte, which is why Image(1) against Image(7) changes all 48
// blocks.
SettingsImage Image(std::uint8_t salt) {
    SettingsImage image(kSettingsImageSize);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i / 256 * 3 + i % 11 + salt);
    return image;
}

// Copies block index out of an image, starting at index * kSettingsBlockSize. The caller must keep
// index below kSettingsBlocks.
Bytes BlockOf(const SettingsImage& image, int index) {
    const auto first = image.begin() + index * kSettingsBlockSize;
    return {first, first + kSettingsBlockSize};
}

// The window on a scripted booth with serial 123, in a program folder of its own.
struct CloneWindow {
    // The serial query answers 0, 0, 0, 123, which shows up as "0123" in backup file names. The
    // request count is noted after Connect so that Sent() leaves out the connection traffic.
    CloneWindow() {
        f.booth.Answer(kGetIntCalibValue, {{0, 0, 0, 123}});
        f.Connect();
        before = f.booth.requests.size();
    }
    // The booth's blocks in reading order, as the next backup reads them.
    void BoothHolds(const SettingsImage& image) {
        // Queues the answers in the order a backup asks for them: the serial first, then each
        // block from index 0 upward.
        f.booth.Queue({{0, 0, 0, 123}});
        for (int i = 0; i < kSettingsBlocks; ++i) f.booth.Queue({BlockOf(image, i)});
    }
    // Returns only the requests sent since the constructor's count.
    std::vector<RecordedRequest> Sent() const { return {f.booth.requests.begin() + before, f.booth.requests.end()}; }
    // The backup folder sits beside the program folder, directly inside the temporary folder.
    std::string SettingsFolder() const { return folder.path() + "SystemSettings/"; }

    // folder must be declared before f, because members are built in declaration order and f's
    // program folder path is taken from folder.
    TempFolder folder;
    PanelFixture f{folder.path() + "OrbRemote"};
    std::size_t before = 0;
};

TEST(CopySettingsToPc, StoresTheBlocksAndAnnouncesTheFile) {
    CloneWindow w;
    w.BoothHolds(Image(1));
    w.f.window.OnCommand(kControlCopySettingsToPc);
    const std::string path = w.SettingsFolder() + "SysSetting 0123 20231114 221320 .dat";
    ASSERT_EQ(w.f.view.messages.size(), 1u);
    EXPECT_EQ(w.f.view.messages[0].text, "settings stored in file:\r\n\r\n" + path);
    EXPECT_EQ(w.f.view.messages[0].caption, "ORB-LB");
    EXPECT_EQ(w.f.view.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(ReadText(path), AsText(Image(1)));
    // The 49 requests are the serial query plus 48 block reads, one for each queued answer.
    EXPECT_EQ(w.Sent().size(), 49u);
}

TEST(CopySettingsToBooth, RestoreWritesEveryBlockInOrderThenRebootsAfterTheNotice) {
    CloneWindow w;
    const std::string file = w.folder.path() + "reference.dat";
    WriteFile(file, Image(7));
    w.BoothHolds(Image(1));
    w.f.view.files.push_back(file);
    w.f.view.answers.push_back(MessageAnswer::Yes);
    std::size_t sentAtNotice = 0;
    w.f.view.duringMessage = [&] {
        if (w.f.view.messages.back().text == kRebootNotice) sentAtNotice = w.f.booth.requests.size();
    };
    w.f.window.OnCommand(kControlCopySettingsToBooth);

    ASSERT_EQ(w.f.view.fileDialogs.size(), 1u);
    EXPECT_EQ(w.f.view.fileDialogs[0].filter, "dat files (*.dat)|*.dat|All Files (*.*)|*.*||");
    EXPECT_EQ(w.f.view.fileDialogs[0].initialName, w.SettingsFolder() + "*.dat");
    ASSERT_EQ(w.f.view.messages.size(), 2u);
    // All 48 blocks differ, and the backup is named before the question. The backup is taken
    // before the user answers.
    EXPECT_EQ(w.f.view.messages[0].text,
              "this changes 48 of the 48 settings blocks, in areas 0, 1 and 2 (current settings saved as "
              "SysSetting 0123 20231114 221320 .dat)" +
                  std::string(kQuestion));
    EXPECT_EQ(w.f.view.messages[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(w.f.view.messages[1].text, kRebootNotice);

    const auto sent = w.Sent();
    // The requests are the backup's 49, then 48 writes, then one reboot, so the writes start at
    // index 49.
    ASSERT_EQ(sent.size(), 1u + 48u + 48u + 1u);
    for (int i = 0; i < kSettingsBlocks; ++i) {
        // Each write carries the command code, the block's area (i / 16) and its block within that
        // area (i % 16), four fixed bytes, then the block data. For example, i = 19 gives area 1,
        // block 3.
        Bytes write = {0x77, 0x27, static_cast<std::uint8_t>(i / 16), static_cast<std::uint8_t>(i % 16), 0x2D, 0x71,
                       0xC4, 0xB8};
        const Bytes block = BlockOf(Image(7), i);
        write.insert(write.end(), block.begin(), block.end());
        EXPECT_EQ(sent[49 + i].bytes, write) << i;
    }
    EXPECT_EQ(sent.back().bytes, (Bytes{0x77, 0x14}));
    // The callback records the request count while the reboot notice is open. A difference of
    // exactly one shows that only the reboot request was sent after the notice closed.
    EXPECT_EQ(sentAtNotice, w.f.booth.requests.size() - 1) << "the reboot waits for the notice to close";
    // The undo backup holds what the booth held.
    EXPECT_EQ(ReadText(w.SettingsFolder() + "SysSetting 0123 20231114 221320 .dat"), AsText(Image(1)));
}

// One size is one byte short and the other one byte long, and each has its own failure text. The
// folder check shows that the refusal comes before any backup is attempted.
TEST(CopySettingsToBooth, FileOfTheWrongSizeIsRefusedBeforeTheBoothIsAsked) {
    const struct {
        std::size_t size;
        const char* failure;
    } cases[] = {{12'287, "wrong file size"}, {12'289, "file too big"}};
    for (const auto& c : cases) {
        CloneWindow w;
        const std::string file = w.folder.path() + "wrong.dat";
        WriteFile(file, Bytes(c.size, 0));
        w.f.view.files.push_back(file);
        w.f.view.answers.push_back(MessageAnswer::Yes);
        w.f.window.OnCommand(kControlCopySettingsToBooth);
        ASSERT_EQ(w.f.view.messages.size(), 1u) << c.size;
        EXPECT_EQ(w.f.view.messages[0].text, c.failure);
        EXPECT_EQ(w.f.view.messages[0].caption, "ORB4");
        EXPECT_TRUE(w.Sent().empty()) << c.size;
        EXPECT_FALSE(std::filesystem::exists(w.SettingsFolder()));
    }
}

// The file matches what the booth holds, and no answer is queued, so the question is declined. The
// expected beeps are a higher tone followed by a lower one.
TEST(CopySettingsToBooth, NoWritesNothingAndBeepsTheFallingPair) {
    CloneWindow w;
    const std::string file = w.folder.path() + "reference.dat";
    WriteFile(file, Image(1));
    w.BoothHolds(Image(1));
    w.f.view.files.push_back(file);
    w.f.window.OnCommand(kControlCopySettingsToBooth);
    ASSERT_EQ(w.f.view.messages.size(), 1u);
    EXPECT_EQ(w.f.view.messages[0].text,
              "the booth already holds these settings (current settings saved as SysSetting 0123 20231114 221320 "
              ".dat)" +
                  std::string(kQuestion));
    EXPECT_EQ(w.f.RequestsOf(kWriteSettings), 0);
    EXPECT_EQ(w.f.RequestsOf(kReboot), 0);
    EXPECT_EQ(w.f.view.beeps, (std::vector<std::pair<int, int>>{{880, 100}, {440, 100}}));
}

// No file is queued, so the dialog returns nothing. No message and no request should follow.
TEST(CopySettingsToBooth, CancelledDialogDoesNothing) {
    CloneWindow w;
    w.f.window.OnCommand(kControlCopySettingsToBooth);
    EXPECT_TRUE(w.f.view.messages.empty());
    EXPECT_TRUE(w.Sent().empty());
}

// The virtual booth behind a cable that fails the n-th settings write once.
class FailingWrite : public UsbDriver {
public:
    // Forwards every call to booth. Before forwarding, UsbCmdType1 records the command code from
    // the first two request bytes, read high byte first.
    FailingWrite(UsbDriver& booth, int failingWrite) : booth_(booth), failingWrite_(failingWrite) {}
    int Open(short device) override { return booth_.Open(device); }
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override {
        const std::uint16_t code = static_cast<std::uint16_t>(request[0] << 8 | request[1]);
        codes.push_back(code);
        // writes_ is compared before it is incremented, so failingWrite 0 fails the first write
        // and 19 fails the twentieth. Because the count only grows, it fails just once. A value of
        // -1 never fails. The failed block never reaches the booth.
        if (code == kWriteSettings && writes_++ == failingWrite_) return false;
        return booth_.UsbCmdType1(request, requestLength, answer, answerLength, timeout);
    }
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override {
        return booth_.Measure(a, b, c, d, e, f, values);
    }
    std::vector<std::uint16_t> codes;

private:
    UsbDriver& booth_;
    int failingWrite_;
    int writes_ = 0;
};

// LocalZone fixes the zone, so backup names have a predictable time part.
TEST(CopySettingsToBoothOnVirtualBooth, HalfFailedRestoreIsUndoneByItsBackup) {
    LocalZone zone("UTC");
    TempFolder folder;
    ManualSimClock boothClock;
    SimDriver booth(Scenario{}, boothClock);
    constexpr int kFailingBlock = 19;  // area 1, block 3
    FailingWrite cable(booth, kFailingBlock);
    FakeClock clock;
    FakeView view{OrbRemoteLayout()};
    COrbRemoteDlg window(cable, clock, Edition::OrbRemote, view, OrbRemoteLayout(), folder.path() + "OrbRemote");
    window.OnCreate();
    window.OnTimer();
    window.OnTimer();
    // The simulated booth's starting settings, used later to check both the partial write and the
    // undo.
    const SettingsImage factory = ReadSettingsImage(window.device());

    const std::string foreign = folder.path() + "foreign.dat";
    WriteFile(foreign, Image(9));
    view.files.push_back(foreign);
    view.answers.push_back(MessageAnswer::Yes);
    window.OnCommand(kControlCopySettingsToBooth);
    ASSERT_EQ(view.messages.size(), 2u);
    EXPECT_EQ(view.messages[1].text, "could not WriteSettingsUSB ERROR \r\n");
    EXPECT_EQ(std::count(cable.codes.begin(), cable.codes.end(), kReboot), 0);
    const SettingsImage mixed = ReadSettingsImage(window.device());
    for (int i = 0; i < kSettingsBlocks; ++i) {
        // Blocks before the failing one hold the foreign image. Blocks from 19 onward keep the
        // starting settings, because the restore stops at the failed write and never reboots.
        EXPECT_EQ(BlockOf(mixed, i), BlockOf(i < kFailingBlock ? Image(9) : factory, i)) << i;
    }

    // A second later the user restores the backup the failed restore made.
    clock.Advance(1000);
    const std::string undo = folder.path() + "SystemSettings/SysSetting 1234 20231114 221320 .dat";
    view.files.push_back(undo);
    view.answers.push_back(MessageAnswer::Yes);
    window.OnCommand(kControlCopySettingsToBooth);
    ASSERT_EQ(view.messages.size(), 4u);
    // Only blocks 0 to 18 differ from the file. Just the prefix is compared, so the list of areas
    // is left unchecked.
    EXPECT_EQ(view.messages[2].text.substr(0, 52), "this changes 19 of the 48 settings blocks, in areas ");
    EXPECT_EQ(view.messages[3].text, kRebootNotice);
    EXPECT_EQ(std::count(cable.codes.begin(), cable.codes.end(), kReboot), 1);
    // Allows up to three open attempts after the reboot before reading the settings back.
    ASSERT_TRUE(window.device().TryOpen() || window.device().TryOpen() || window.device().TryOpen());
    EXPECT_EQ(ReadSettingsImage(window.device()), factory);
}

}  // namespace

// The booth that needs the restore may be the one whose settings cannot be read: a failed
// backup is said above the question, and the restore goes on as the user answers it.
TEST(CopySettingsToBoothOnVirtualBooth, FailedBackupStillAsksAndRestores) {
    const char kFailedLine[] = "the present settings could not be saved:\r\n";
    const struct {
        const char* name;
        const char* scenario;
        bool folderTakesNoFile;
        // A {} placeholder is replaced below with the backup path the window attempts.
        std::string failure;  // its text, the backup's path in place of {}
    } cases[] = {
        {"status word on a read", R"({ "faults": [{ "command": "ReadSettings", "status": "0x3328", "after": 5 }] })",
         false, "could not ReadSettingswrong result code \r\nCMD: 0x7726\r\nERROR_CRC32"},
        {"transport failure", R"({ "faults": [{ "command": "ReadSettings", "transportFailure": true }] })", false,
         "could not ReadSettingsUSB ERROR \r\n"},
        {"folder takes no file", "{}", true, "could not open file: \r\n{}"},
    };
    for (const auto& c : cases) {
        for (const MessageAnswer answer : {MessageAnswer::Yes, MessageAnswer::No}) {
            SCOPED_TRACE(testing::Message() << c.name << (answer == MessageAnswer::Yes ? ", Yes" : ", No"));
            LocalZone zone("UTC");
            TempFolder folder;
            ManualSimClock boothClock;
            SimDriver booth(ParseScenario(c.scenario), boothClock);
            // -1 never fails a write. The wrapper is used here only to count command codes.
            FailingWrite cable(booth, -1);
            FakeClock clock;
            FakeView view{OrbRemoteLayout()};
            COrbRemoteDlg window(cable, clock, Edition::OrbRemote, view, OrbRemoteLayout(),
                                 folder.path() + "OrbRemote");
            window.OnCreate();
            window.OnTimer();
            window.OnTimer();
            const std::string settingsFolder = folder.path() + "SystemSettings";
            // A plain file at the folder's path stops the backup folder from being created, so the
            // backup file cannot be opened.
            if (c.folderTakesNoFile) WriteFile(settingsFolder, {1});  // a file where the folder belongs

            const std::string restore = folder.path() + "restore.dat";
            WriteFile(restore, Image(5));
            view.files.push_back(restore);
            view.answers.push_back(answer);
            window.OnCommand(kControlCopySettingsToBooth);

            std::string failure = c.failure;
            if (const auto at = failure.find("{}"); at != std::string::npos) {
                failure.replace(at, 2, settingsFolder + "/SysSetting 1234 20231114 221320 .dat");
            }
            ASSERT_GE(view.messages.size(), 1u);
            // The failure text sits between a fixed lead-in and the usual question. The user is
            // still asked.
            EXPECT_EQ(view.messages[0].text, kFailedLine + failure + kQuestion);
            const auto sent = [&](std::uint16_t code) {
                return std::count(cable.codes.begin(), cable.codes.end(), code);
            };
            if (answer == MessageAnswer::Yes) {
                ASSERT_EQ(view.messages.size(), 2u);
                EXPECT_EQ(view.messages[1].text, kRebootNotice);
                EXPECT_EQ(sent(kWriteSettings), kSettingsBlocks);
                EXPECT_EQ(sent(kReboot), 1);
            } else {
                EXPECT_EQ(view.messages.size(), 1u);
                EXPECT_EQ(sent(kWriteSettings), 0);
                EXPECT_EQ(sent(kReboot), 0);
            }
            // No backup, whole or partial, is left behind.
            std::error_code ignored;
            // The error_code overload reports a missing or non-folder path as false instead of
            // throwing. In the case where a file sits at this path, the check is skipped.
            if (std::filesystem::is_directory(settingsFolder, ignored)) {
                EXPECT_TRUE(std::filesystem::is_empty(settingsFolder));
            }
        }
    }
}
