#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "device/booth_device.h"
#include "device/clock.h"
#include "device/edition.h"
#include "firmware/firmware_download.h"
#include "panel/panel_events.h"
#include "panel/panel_view.h"
#include "panel/report_writers.h"
#include "panel/window_layout.h"
#include "protocol/usb_driver.h"
#include "v21/lamp_test.h"

// The main window's logic: the booth's front panel, the poll that keeps the link alive and
// mirrors the LCD, and the button handlers. It touches the screen only through its view.
class COrbRemoteDlg : public PanelEvents {
public:
    static constexpr int kFirstPollMs = 10;
    static constexpr int kPollPeriodMs = 200;

    // programPath: the running program file; its folder becomes programFolder. OrbRemote's
    // report buttons need reportWriters.
    COrbRemoteDlg(UsbDriver& driver, Clock& clock, Edition edition, PanelView& view, const WindowLayout& layout,
                  const std::string& programPath, ReportWriters reportWriters = {});
    COrbRemoteDlg(const COrbRemoteDlg&) = delete;
    COrbRemoteDlg& operator=(const COrbRemoteDlg&) = delete;

    void OnCreate() override;
    void OnCommand(int controlId) override;
    void OnTimer() override;

    void PollBooth();
    bool TryOpenBooth();
    void SetConnectionStatus(bool connected);
    void ShowError(const std::string& text);
    void DrawLcd();
    void ClearLcd();

    // Also tells watcher of each stage of a firmware download; null for none.
    void WatchDownload(DownloadProgress* watcher) { downloadWatcher_ = watcher; }
    // Also tells watcher of each stage of a lamp test; null for none.
    void WatchLampTest(LampTestProgress* watcher) { lampTestWatcher_ = watcher; }

    CBoothDevice& device() { return device_; }
    Clock& clock() { return clock_; }
    PanelView& view() { return view_; }

    // The window's fields. Handlers read the controls into them and write them back.
    bool isConnected = false;
    bool isBootLoader = false;
    bool isLcdShown = false;
    bool isDownloading = false;
    bool isFirmwareTest = false;
    bool isLongPress = false;
    std::string typedText;  // UTF-8, as the view gives it
    std::string inputText;  // the text input field, for WriteText
    std::int32_t lastTextLength = 0;
    std::int32_t snapshotCounter = 0;
    LcdPicture lcdPicture{};
    std::string programFolder;  // ends in a path separator; empty in OrbRemote21 (the working folder)

private:
    // The window's tables name its handlers.
    friend struct ControlTables;

    // The one frame of every handler: only here is a DeviceError caught and shown.
    void RunHandler(HandlerFrame frame, const std::function<void()>& action);
    void ReadControls();
    void WriteControls();

    void PollStep();
    void OpenAttempt();
    void FirmwareTestStep();
    TestRecord SendTestCode(std::uint16_t testCode);

    // Handlers' actions
    template <int N>
    void PressSoftKey() {
        SendSoftKey(N);
    }
    template <std::uint16_t KeyCode>
    void PressKey() {
        device_.KeyboardEvent(KeyCode);
    }
    void SendSoftKey(int n);
    void OnLongPressChanged();
    void OnTypedTextChanged();
    void StartFirmwareTest();
    void StopFirmwareTest();
    void WriteSystemReportPdf();
    void WriteSystemReportXml();
    void WriteConformanceReport();
    void DrawLampHistory();
    void ViewStoredReports();
    void CopySettingsToPc();
    void CopySettingsToBooth();
    void DownloadFirmwareButton();
    void GiveBackPanel(bool controlsTaken);
    void TakeSnapshot();
    void CheckReport();
    void SendText();
    void WriteShortReport();
    void RunLampTest();

    // Announces a stored PDF report and opens it, unless the firmware test runs unattended.
    void ShowStoredReport(const std::string& announcement, const std::string& path);
    void ShowResult(const std::string& text);

    void SetSoftKeyCaptions(bool longPress);
    // The falling pair that marks a declined question or a failed check.
    void BeepRefusal();

    CBoothDevice device_;
    CFirmwareDownload firmwareDownload_;
    DownloadProgress* downloadWatcher_ = nullptr;
    LampTestProgress* lampTestWatcher_ = nullptr;
    Clock& clock_;
    PanelView& view_;
    const WindowLayout& layout_;
    std::string programPath_;
    ReportWriters reportWriters_;
    int handlersRunning_ = 0;
};
