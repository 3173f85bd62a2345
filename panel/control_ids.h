#pragma once

// The main window's control IDs: the window layouts, the window's logic and its views name
// controls by these.
constexpr int kControlOk = 1;
constexpr int kControlF1 = 1000;  // F1 to F5 are 1000 to 1004
constexpr int kControlUp = 1005;
constexpr int kControlDown = 1006;
constexpr int kControlLongPress = 1007;
constexpr int kControlTextInput = 1008;
constexpr int kControlSend = 1009;
constexpr int kControlTextInputGroup = 1011;
constexpr int kControlStatus = 1012;
constexpr int kControlLogo = 1013;
constexpr int kControlSnapshot = 1014;
constexpr int kControlShortReport = 1015;
constexpr int kControlTypedText = 1016;
constexpr int kControlLampReport = 1017;
constexpr int kControlFirmwareDownload = 1018;
constexpr int kControlCheckReport = 1019;
constexpr int kControlLampTestText = 1020;
constexpr int kControlSystemReportPdf = 1021;
constexpr int kControlSystemReportXml = 1022;
constexpr int kControlViewReport = 1023;
constexpr int kControlStartFirmwareTest = 1025;
constexpr int kControlStopFirmwareTest = 1026;
constexpr int kControlConformanceReport = 1027;
constexpr int kControlCopySettingsToPc = 1029;
constexpr int kControlCopySettingsToBooth = 1030;
// Not a control: the entry of the window's menu that draws the lamp history.
constexpr int kCommandLampHistory = 1031;
// A control no handler or state refers to, such as a frame around others.
constexpr int kControlNone = -1;

constexpr int kSoftKeys = 5;
constexpr int SoftKeyControl(int n) { return kControlF1 + n - 1; }
