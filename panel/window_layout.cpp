#include "panel/window_layout.h"

#include <algorithm>
#include <array>

#include "panel/control_ids.h"

namespace {

using enum ControlKind;

constexpr std::array kOrbRemoteControls = {
    ControlEntry{kControlF1, Button, "F1", {17, 131, 67, 17}, true, true},
    ControlEntry{kControlF1 + 1, Button, "F2", {114, 131, 67, 17}, true, true},
    ControlEntry{kControlF1 + 2, Button, "F3", {211, 131, 67, 17}, true, true},
    ControlEntry{kControlF1 + 3, Button, "F4", {308, 131, 67, 17}, true, true},
    ControlEntry{kControlF1 + 4, Button, "F5", {405, 131, 67, 17}, true, true},
    ControlEntry{kControlUp, Button, "up", {497, 26, 67, 17}, true, true},
    ControlEntry{kControlDown, Button, "down", {497, 57, 67, 17}, true, true},
    ControlEntry{kControlLongPress, CheckBox, "Configuration  (hold)", {212, 162, 79, 10}, true, true},
    ControlEntry{kControlStatus, StaticText, "ORB-LB is disconnected", {7, 7, 101, 8}, true, true},
    ControlEntry{kControlLogo, Picture, "ORB-LB-Logo 300x52.bmp", {171, 7, 254, 118}, true, true},
    ControlEntry{kControlSnapshot, Button, "Snapshot", {92, 284, 50, 29}, true, true},
    ControlEntry{kControlFirmwareDownload, Button, "Firmware DownLoad", {512, 220, 46, 40}, true, true},
    ControlEntry{kControlSystemReportPdf, Button, "System Report  (pdf)", {19, 251, 50, 29}, true, true},
    ControlEntry{kControlSystemReportXml, Button, "System Report  (xml)", {19, 284, 50, 29}, true, true},
    ControlEntry{kControlViewReport, Button, "View Report", {92, 251, 50, 29}, true, true},
    ControlEntry{kControlConformanceReport, Button, "Conformance Report (pdf)", {19, 218, 50, 29}, true, true},
    ControlEntry{kControlCopySettingsToPc, Button, "Copy Settings from ORB-LB to PC", {265, 247, 53, 30}, true, true},
    ControlEntry{
        kControlCopySettingsToBooth, Button, "Copy Settings from PC to ORB-LB", {265, 282, 53, 30}, true, true},
    ControlEntry{kControlNone, GroupBox, "clone function", {257, 232, 70, 86}, true, true},
    ControlEntry{kControlTypedText, Edit, "", {370, 197, 121, 14}, false, true},
    ControlEntry{kControlCheckReport, Button, "check report", {288, 74, 50, 22}, false, false},
    ControlEntry{kControlStartFirmwareTest, Button, "start firmware test", {142, 78, 68, 14}, false, false},
    ControlEntry{kControlStopFirmwareTest, Button, "stop firmware test", {213, 79, 68, 14}, false, false},
    ControlEntry{kControlOk, Button, "OK", {514, 281, 50, 37}, false, false},
    ControlEntry{kControlTextInputGroup, GroupBox, "text input", {359, 267, 126, 51}, false, false},
    ControlEntry{kControlTextInput, Edit, "", {371, 285, 98, 14}, false, false},
    ControlEntry{kControlSend, Button, "send", {398, 304, 32, 14}, false, false},
    ControlEntry{kControlShortReport, Button, "Short report", {89, 73, 50, 22}, false, false},
    ControlEntry{kControlLampReport, Button, "Lamp report", {392, 73, 50, 22}, false, false},
    ControlEntry{kControlLampTestText, Button, "get lamp test results as text", {340, 71, 50, 29}, false, false},
};

constexpr std::array kOrbRemotePanelControls = {
    kControlF1,
    kControlF1 + 1,
    kControlF1 + 2,
    kControlF1 + 3,
    kControlF1 + 4,
    kControlUp,
    kControlDown,
    kControlLongPress,
    kControlTextInput,
    kControlSend,
    kControlTextInputGroup,
    kControlSnapshot,
    kControlShortReport,
    kControlLampReport,
    kControlCheckReport,
    kControlLampTestText,
    kControlSystemReportPdf,
    kControlSystemReportXml,
    kControlConformanceReport,
    kControlCopySettingsToPc,
    kControlCopySettingsToBooth,
};
constexpr std::array kOrbRemoteFirmwareControls = {kControlFirmwareDownload};
constexpr std::array kOrbRemotePictureControls = {kControlLogo};

// The soft keys and arrow keys sit where OrbRemote has them: its first seven controls.
constexpr std::array kOrbRemote21Controls = {
    kOrbRemoteControls[0],
    kOrbRemoteControls[1],
    kOrbRemoteControls[2],
    kOrbRemoteControls[3],
    kOrbRemoteControls[4],
    kOrbRemoteControls[5],
    kOrbRemoteControls[6],
    ControlEntry{kControlLongPress, CheckBox, "push button long", {212, 162, 69, 10}, true, true},
    ControlEntry{kControlStatus, StaticText, "ORB4 is disconnected", {7, 7, 101, 8}, true, true},
    ControlEntry{kControlLogo, Picture, "ORB-LB-Logo 300x52.bmp", {171, 7, 133, 118}, true, true},
    ControlEntry{kControlSnapshot, Button, "Snapshot", {19, 231, 50, 22}, true, true},
    ControlEntry{kControlShortReport, Button, "Short report", {19, 261, 50, 22}, true, true},
    ControlEntry{kControlLampReport, Button, "Lamp report", {19, 291, 50, 22}, true, true},
    ControlEntry{kControlCheckReport, Button, "check report", {103, 291, 50, 22}, true, true},
    ControlEntry{kControlFirmwareDownload, Button, "Firmware DownLoad", {512, 220, 46, 40}, true, true},
    ControlEntry{kControlTypedText, Edit, "", {370, 197, 121, 14}, false, true},
    ControlEntry{kControlTextInputGroup, GroupBox, "text input", {359, 274, 126, 51}, false, false},
    ControlEntry{kControlTextInput, Edit, "", {371, 285, 98, 14}, false, false},
    ControlEntry{kControlSend, Button, "send", {398, 304, 32, 14}, false, false},
    ControlEntry{kControlOk, Button, "OK", {514, 288, 50, 37}, false, false},
};

// Without a boot-loader state every control follows the connection alone.
constexpr std::array kOrbRemote21PanelControls = {
    kControlF1,          kControlF1 + 1,         kControlF1 + 2,
    kControlF1 + 3,      kControlF1 + 4,         kControlUp,
    kControlDown,        kControlLongPress,      kControlTextInput,
    kControlSend,        kControlTextInputGroup, kControlSnapshot,
    kControlShortReport, kControlLampReport,     kControlFirmwareDownload,
};

int RoundedMulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

const ControlEntry* WindowLayout::Find(int controlId) const {
    const auto found = std::ranges::find(controls, controlId, &ControlEntry::id);
    return found == controls.end() ? nullptr : &*found;
}

constexpr MenuEntry kOrbRemoteMenu[] = {{kCommandLampHistory, "Lamp history"}};

const WindowLayout& OrbRemoteLayout() {
    static const std::string title = "ORB LIGHTBOOTH  Remote Control   V 4.2" + std::string(168, ' ') + "NORVANT";
    static const WindowLayout layout{
        title.c_str(),
        {0, 0, 571, 332},
        kOrbRemoteControls,
        {"ORB-LB is connected", "BOOT-LOADER DETECTED", "ORB-LB is not connected", kOrbRemotePanelControls,
         kOrbRemoteFirmwareControls, kOrbRemotePictureControls},
        "OrbRemote Version 4.2: remote control for the ORB-LB light booth",
        kOrbRemoteMenu,
    };
    return layout;
}

const WindowLayout& OrbRemote21Layout() {
    static const std::string title = "ORB LIGHTBOOTH  Remote Control   V2.1" + std::string(178, ' ') + "NORVANT";
    static const WindowLayout layout{
        title.c_str(),
        {0, 0, 571, 332},
        kOrbRemote21Controls,
        {"ORB4 is connected",
         nullptr,
         "ORB4 is not connected",
         kOrbRemote21PanelControls,
         {},
         kOrbRemotePictureControls},
        "OrbRemote Version 2.1: remote control for the ORB-LB light booth",
        {},
    };
    return layout;
}

const WindowLayout& LayoutOf(Edition edition) {
    return edition == Edition::OrbRemote21 ? OrbRemote21Layout() : OrbRemoteLayout();
}

DialogRect DialogUnits::ToPixels(const DialogRect& units) const {
    return {RoundedMulDiv(units.x, averageCharWidth, 4), RoundedMulDiv(units.y, charHeight, 8),
            RoundedMulDiv(units.width, averageCharWidth, 4), RoundedMulDiv(units.height, charHeight, 8)};
}

int AverageCharWidth(int widthOfAlphabet) { return (widthOfAlphabet / 26 + 1) / 2; }
