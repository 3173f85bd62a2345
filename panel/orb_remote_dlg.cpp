#include "panel/orb_remote_dlg.h"

#include <utility>

#include "device/data_folder.h"
#include "device/device_error.h"
#include "panel/control_ids.h"
#include "panel/download_status.h"
#include "panel/lamp_test_status.h"
#include "panel/lcd_mirror.h"
#include "panel/report_check.h"
#include "panel/report_viewing.h"
#include "panel/snapshot.h"
#include "protocol/booth_protocol.h"
#include "protocol/key_codes.h"
#include "protocol/platform.h"
#include "settings/settings_clone.h"
#include "v21/short_report.h"

namespace {

constexpr std::int32_t kTestCycleDone = 99;  // a first test value above this ends a cycle
constexpr int kReportDelayMs = 1000;

constexpr int kConfirmBeepHz = 660;
constexpr int kSnapshotBeepHz = 880;
constexpr int kRefusalHighHz = 880;
constexpr int kRefusalLowHz = 440;
constexpr int kFeedbackBeepMs = 100;

constexpr int kCharacterBeepHz = 1000;
constexpr int kDeletionBeepHz = 500;
constexpr int kRelayBeepMs = 20;
// What the relay sends for a character beyond the booth's 8-bit set.
constexpr unsigned char kUnknownCharacter = '?';

// Counts code points, not bytes, so replacing one character by another of a different
// UTF-8 length is not taken for typing.
std::int32_t CharacterCount(const std::string& utf8) {
    std::int32_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The last character of the text in the booth's 8-bit set.
unsigned char LastCharacter(const std::string& utf8) {
    std::size_t start = utf8.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
    const auto lead = static_cast<unsigned char>(utf8[start]);
    const std::size_t length = utf8.size() - start;
    if (length == 1) return lead;
    if (length == 2 && (lead == 0xC2 || lead == 0xC3)) {
        return static_cast<unsigned char>((lead & 0x1F) << 6 | (static_cast<unsigned char>(utf8[start + 1]) & 0x3F));
    }
    return kUnknownCharacter;
}

std::string FolderOf(const std::string& programPath) {
    const std::string folder = platform::PathText(platform::FilePath(programPath).parent_path());
    return folder.empty() ? "./" : folder + "/";
}

}  // namespace

COrbRemoteDlg::COrbRemoteDlg(UsbDriver& driver, Clock& clock, Edition edition, PanelView& view,
                             const WindowLayout& layout, const std::string& programPath, ReportWriters reportWriters)
    : device_(driver, clock, edition),
      firmwareDownload_(FirmwareLogFile(edition, FolderOf(programPath))),
      clock_(clock),
      view_(view),
      layout_(layout),
      programPath_(programPath),
      reportWriters_(std::move(reportWriters)) {}

void COrbRemoteDlg::OnCreate() {
    view_.StartTimer(kFirstPollMs);
    isConnected = isBootLoader = isLcdShown = isDownloading = isFirmwareTest = isLongPress = false;
    lastTextLength = 0;
    snapshotCounter = 0;
    // OrbRemote21 keeps its files in the working folder.
    if (device_.edition() == Edition::OrbRemote) programFolder = FolderOf(programPath_);
    view_.SetFocus(kControlF1);
}

void COrbRemoteDlg::OnCommand(int controlId) {
    const ControlAction* action = layout_.ActionOf(controlId);
    if (action && action->handler) RunHandler(action->frame, [&] { (this->*action->handler)(); });
}

void COrbRemoteDlg::OnTimer() {
    // A message box or a long action lets the screen's event loop run; the poll waits
    // until the handler has ended, so that it never runs inside one.
    if (handlersRunning_ > 0) return;
    PollBooth();
}

void COrbRemoteDlg::RunHandler(HandlerFrame frame, const std::function<void()>& action) {
    struct Running {
        int& count;
        explicit Running(int& c) : count(c) { ++count; }
        ~Running() { --count; }
    } running(handlersRunning_);
    if (frame == HandlerFrame::Full) ReadControls();
    try {
        action();
    } catch (const DeviceError& error) {
        ShowError(error.text());
    }
    if (frame == HandlerFrame::Full) WriteControls();
}

void COrbRemoteDlg::ReadControls() {
    isLongPress = view_.IsChecked(kControlLongPress);
    typedText = view_.Caption(kControlTypedText);
    inputText = view_.Caption(kControlTextInput);
}

void COrbRemoteDlg::WriteControls() {
    view_.SetChecked(kControlLongPress, isLongPress);
    view_.SetCaption(kControlTypedText, typedText);
    view_.SetCaption(kControlTextInput, inputText);
}

void COrbRemoteDlg::ShowError(const std::string& text) { view_.ShowError(text); }

// ---- The poll ----

void COrbRemoteDlg::PollBooth() {
    view_.StopTimer();
    if (isDownloading) return;
    ReadControls();
    try {
        PollStep();
    } catch (const DeviceError&) {
        // A failing poll is a lost link, never a message: try to open the booth again.
        try {
            OpenAttempt();
        } catch (const DeviceError& error) {
            ShowError(error.text());
        }
    }
    view_.StartTimer(kPollPeriodMs);
    WriteControls();
}

void COrbRemoteDlg::PollStep() {
    if (!isConnected) {
        OpenAttempt();
        return;
    }
    // OrbRemote21 knows no boot-loader state: it only mirrors the LCD.
    if (device_.edition() == Edition::OrbRemote21) {
        device_.GetLcdPicture(lcdPicture);
        DrawLcd();
        isLcdShown = true;
        return;
    }
    const std::string id = device_.GetFirmwareID();
    if (!IsBootLoader(id)) {
        device_.GetLcdPicture(lcdPicture);
        DrawLcd();
        if (isFirmwareTest) FirmwareTestStep();
        if (isBootLoader) {
            isBootLoader = false;
            SetConnectionStatus(true);
        }
    } else {
        isBootLoader = true;
        SetConnectionStatus(true);
    }
    isLcdShown = true;
}

void COrbRemoteDlg::OpenAttempt() {
    isConnected = TryOpenBooth();
    if (isLcdShown) {
        ClearLcd();
        isLcdShown = false;
    }
    SetConnectionStatus(isConnected);
}

bool COrbRemoteDlg::TryOpenBooth() { return device_.TryOpen(); }

void COrbRemoteDlg::SetConnectionStatus(bool connected) {
    const ConnectionTable& texts = layout_.connection;
    const bool panel = connected && !isBootLoader;
    view_.SetCaption(kControlStatus, !connected ? texts.NotConnectedText()
                                                : (isBootLoader ? texts.bootLoaderText : texts.ConnectedText()));
    for (const ControlEntry& control : layout_.controls) {
        switch (control.follows) {
            case Follows::Panel:
                view_.SetEnabled(control.id, panel);
                break;
            case Follows::Firmware:
                view_.SetEnabled(control.id, connected);
                break;
            case Follows::Offline:
                if (!panel) view_.SetEnabled(control.id, true);
                break;
            case Follows::Nothing:
                break;
        }
    }
}

// ---- Firmware test mode ----

TestRecord COrbRemoteDlg::SendTestCode(std::uint16_t testCode) {
    TestRecord request;
    request.testCode = testCode;
    return device_.TestCommand(request);
}

void COrbRemoteDlg::StartFirmwareTest() {
    view_.ShowWaitCursor();
    isFirmwareTest = true;
    SendTestCode(booth::kTestStart);
}

void COrbRemoteDlg::StopFirmwareTest() {
    view_.ShowWaitCursor();
    isFirmwareTest = false;
    SendTestCode(booth::kTestStop);
}

void COrbRemoteDlg::FirmwareTestStep() {
    const TestRecord answer = SendTestCode(booth::kTestStep);
    if (answer.values[0] > kTestCycleDone) {
        clock_.Sleep(kReportDelayMs);
        // The report keeps its own frame: its failure is shown like a pressed button's, and
        // the next cycle is started all the same.
        RunHandler(HandlerFrame::Full, [this] { WriteSystemReportPdf(); });
        SendTestCode(booth::kTestStart);
    }
}

void COrbRemoteDlg::ShowResult(const std::string& text) {
    view_.ShowMessage(text, "ORB-LB", MessageIcon::Information, MessageButtons::Ok);
}

void COrbRemoteDlg::ShowStoredReport(const std::string& announcement, const std::string& path) {
    // The firmware test writes a report at every cycle's end, unattended.
    if (isFirmwareTest) return;
    ShowResult(announcement + path);
    ShowReportFile(view_, path);
}

void COrbRemoteDlg::WriteSystemReportPdf() {
    view_.ShowWaitCursor();
    ShowStoredReport("results stored in file:\r\n\r\n", reportWriters_.systemReportPdf(device_, programFolder));
}

void COrbRemoteDlg::WriteSystemReportXml() {
    view_.ShowWaitCursor();
    // Meant for other programs: announced, not opened, also in the firmware test mode.
    ShowResult("results stored in file:\r\n\r\n" + reportWriters_.systemReportXml(device_, programFolder));
}

void COrbRemoteDlg::WriteConformanceReport() {
    view_.ShowWaitCursor();
    ShowStoredReport("conformance report stored in file:\r\n\r\n",
                     reportWriters_.conformanceReport(device_, clock_, programFolder));
}

void COrbRemoteDlg::ViewStoredReports() { ViewReports(view_, programFolder); }

void COrbRemoteDlg::DrawLampHistory() {
    view_.ShowWaitCursor();
    const std::string folder = StoredXmlReportsFolder(programFolder);
    ShowLampHistory(view_, reportWriters_, programFolder, folder, ReadLampHistory(folder));
}

// ---- Settings clone ----

void COrbRemoteDlg::CopySettingsToPc() {
    view_.ShowWaitCursor();
    ShowResult("settings stored in file:\r\n\r\n" + BackUpSettings(device_, clock_, programFolder).path);
}

void COrbRemoteDlg::CopySettingsToBooth() {
    const std::string file = view_.ChooseOpenFile("dat files (*.dat)|*.dat|All Files (*.*)|*.*||",
                                                  DataFolder(programFolder) + kSystemSettingsFolder + "/*.dat");
    if (file.empty()) return;
    view_.ShowWaitCursor();
    // A wrong file is refused before the booth is asked anything, and the booth's present
    // settings are kept first, so that a mistaken or half-failed restore can be undone.
    const SettingsImage restored = LoadSettingsFile(file, device_.edition());
    if (view_.ShowMessage(BackUpBeforeRestore(device_, clock_, programFolder, restored) +
                              "\r\nthis will overwrite the system settings\r\nCONTINUE ?",
                          "ORB-LB", MessageIcon::Information, MessageButtons::YesNo) != MessageAnswer::Yes) {
        BeepRefusal();
        return;
    }
    view_.ShowWaitCursor();
    WriteSettingsImage(device_, restored);
    ShowResult("ORB-LB will reboot\r\nto activate the new settings");
    device_.Reboot();
}

// ---- LCD mirror and keys ----

void COrbRemoteDlg::BeepRefusal() {
    view_.Beep(kRefusalHighHz, kFeedbackBeepMs);
    view_.Beep(kRefusalLowHz, kFeedbackBeepMs);
}

void COrbRemoteDlg::DrawLcd() { view_.DrawLcd(lcdPicture); }

void COrbRemoteDlg::ClearLcd() {
    FillLcd(lcdPicture, view_.BackgroundPixel());
    DrawLcd();
}

void COrbRemoteDlg::SetSoftKeyCaptions(bool longPress) {
    for (int n = 1; n <= kSoftKeys; ++n) {
        view_.SetCaption(SoftKeyControl(n), "F" + std::to_string(n) + (longPress ? " long" : ""));
    }
}

void COrbRemoteDlg::SendSoftKey(int n) {
    // Typing after a soft key goes to the booth through the hidden relay.
    view_.SetFocus(kControlTypedText);
    if (isLongPress) {
        device_.KeyboardEvent(SoftKeyCode(n, true));
        isLongPress = false;
        SetSoftKeyCaptions(false);
    } else {
        device_.KeyboardEvent(SoftKeyCode(n, false));
    }
}

void COrbRemoteDlg::OnLongPressChanged() { SetSoftKeyCaptions(isLongPress); }

void COrbRemoteDlg::OnTypedTextChanged() {
    view_.ShowWaitCursor();
    const std::int32_t length = CharacterCount(typedText);
    if (length > lastTextLength) {
        view_.Beep(kCharacterBeepHz, kRelayBeepMs);
        device_.KeyboardEvent(CharacterKeyCode(LastCharacter(typedText)));
    } else {
        view_.Beep(kDeletionBeepHz, kRelayBeepMs);
        device_.KeyboardEvent(kKeyBackspace);
    }
    lastTextLength = length;
}

// ---- Firmware download, snapshots and the report check ----

void COrbRemoteDlg::DownloadFirmwareButton() {
    const bool isOrbRemote = device_.edition() == Edition::OrbRemote;
    isDownloading = true;
    firmwareDownload_.SetDevice(device_);

    // However the download ends, its progress goes; unless it completed, so does the window's hold.
    struct EndOfDownload {
        COrbRemoteDlg& window;
        bool controlsTaken = false;
        bool completed = false;
        ~EndOfDownload() {
            window.firmwareDownload_.SetProgress(nullptr);
            if (!completed) window.GiveBackPanel(controlsTaken);
        }
    } giveBack{*this};

    view_.Beep(kConfirmBeepHz, kFeedbackBeepMs);
    if (view_.ShowMessage("download a new firmware\r\nare you sure ?\r\nCONTINUE ?", "ORB-LB Firmware download",
                          MessageIcon::Information, MessageButtons::YesNo) != MessageAnswer::Yes) {
        BeepRefusal();
        return;
    }
    const std::string file = view_.ChooseOpenFile("bin Files (*.bin)|*.bin|All Files (*.*)|*.*||", "");
    if (file.empty()) throw DeviceError(ErrorKind::Usage, "no file");

    view_.ShowWaitCursor();
    if (isOrbRemote) {
        ClearLcd();
        view_.SetCaption(kControlStatus, "ORB-LB firmware download");
        giveBack.controlsTaken = true;
    }
    for (const ControlEntry& control : layout_.controls) {
        if (control.inDownload == InDownload::Taken) view_.SetEnabled(control.id, false);
    }
    DownloadStatus status(view_, isOrbRemote, downloadWatcher_);
    firmwareDownload_.SetProgress(&status);
    firmwareDownload_.DownloadFirmware(file);

    giveBack.completed = true;
    view_.ShowMessage(isOrbRemote ? "Firmware download complete \r\nthis program will terminate"
                                  : "Firmware download complete\r\nthis program will terminate",
                      "ORB-LB", MessageIcon::Information, MessageButtons::Ok);
    ReadControls();
    view_.CloseWindow();
}

// Only a successful download ends the program. A declined or failed one gives the panel
// back: the poll resumes, and since the booth may have been left in its boot loader, the
// next poll reads its identification and sets the status and every control again.
void COrbRemoteDlg::GiveBackPanel(bool controlsTaken) {
    isDownloading = false;
    if (controlsTaken) isBootLoader = true;
    view_.StartTimer(kPollPeriodMs);
}

void COrbRemoteDlg::TakeSnapshot() {
    view_.Beep(kSnapshotBeepHz, kFeedbackBeepMs);
    // Counted before the write, so a failed snapshot still uses up its number.
    ++snapshotCounter;
    SaveSnapshot(lcdPicture, SnapshotFolder(device_.edition(), programFolder), clock_.Now(), snapshotCounter,
                 device_.edition());
}

void COrbRemoteDlg::CheckReport() {
    const std::string file = view_.ChooseOpenFile("txt Files (*.txt)|*.txt|All Files (*.*)|*.*||", "");
    if (file.empty()) throw DeviceError(ErrorKind::Usage, "no file");
    view_.ShowWaitCursor();
    if (CheckReportFile(file, device_.edition())) {
        view_.Beep(kConfirmBeepHz, kFeedbackBeepMs);
        ShowResult("file is OK");
    } else {
        BeepRefusal();
        view_.ShowMessage("file is corrupt", "ORB-LB", MessageIcon::Stop, MessageButtons::Ok);
    }
}

// ---- OrbRemote21's text input and text reports ----

void COrbRemoteDlg::SendText() {
    view_.ShowWaitCursor();
    device_.WriteText(inputText);
}

void COrbRemoteDlg::WriteShortReport() {
    view_.ShowWaitCursor();
    const std::string path = ::WriteShortReport(device_, clock_, programFolder);
    view_.ShowMessage("results stored in file:\r\n\r\n" + path, "ORB-LB", MessageIcon::Information, MessageButtons::Ok);
}

void COrbRemoteDlg::RunLampTest() {
    view_.ShowWaitCursor();
    view_.Beep(kConfirmBeepHz, kFeedbackBeepMs);
    if (view_.ShowMessage("this test will last 9 minutes\r\nplease wait\r\nCONTINUE with test ?", "ORB-LB Lamp Report",
                          MessageIcon::Information, MessageButtons::YesNo) != MessageAnswer::Yes) {
        BeepRefusal();
        return;
    }
    std::string path;
    {
        LampTestStatusLine status(view_, lampTestWatcher_);
        path = ::RunLampTest(device_, clock_, programFolder, status);
    }
    view_.ShowMessage("results stored in file:\r\n\r\n" + path, "ORB-LB Lamp Report", MessageIcon::Information,
                      MessageButtons::Ok);
}
