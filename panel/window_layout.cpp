/*
 * Holds both editions' windows as constant tables and answers questions about them. ControlTables
 * keeps one row per control plus the menu rows. OrbRemoteLayout and OrbRemote21Layout wrap a table
 * with its title, size, status texts and About line in function-local statics, so the spans and
 * the title pointer they hand out last until the program ends; LayoutOf picks one by edition. Find
 * and ActionOf search a layout by ID, and DialogUnits and AverageCharWidth turn a row's dialog
 * units into pixels.
 */
#include "panel/window_layout.h"

#include <algorithm>
#include <array>

#include "panel/control_ids.h"
#include "panel/orb_remote_dlg.h"
#include "protocol/key_codes.h"

// The tables name the window's handlers, which only they may reach.
struct ControlTables {
    using W = COrbRemoteDlg;
    using enum ControlKind;
    using enum Follows;
    using enum InDownload;
    // The arrow-key rows pair their handler with this frame, so up and down run without the
    // controls being read or written. Every other handler converts implicitly and gets Full, and a
    // row written {} has a null handler, so pressing it does nothing. In the OrbRemote table only
    // the firmware download follows Firmware, so it stays usable while the boot loader answers,
    // and only rows marked Taken are touched by a running download. The OrbRemote21 table marks
    // every row Kept.
    static constexpr HandlerFrame ActionOnly = HandlerFrame::ActionOnly;

    // One control per row, so that the table reads down its columns: id, kind, caption,
    // place in dialog units, shown, enabled, what the connection does to it, what a download
    // does to it, its handler.
    // clang-format off
    static constexpr auto kOrbRemote = std::to_array<ControlEntry>({
        {SoftKeyControl(1),           Button,     "F1",                              {17, 131, 67, 17},   true,  true,  Panel,    Taken, &W::PressSoftKey<1>},
        {SoftKeyControl(2),           Button,     "F2",                              {114, 131, 67, 17},  true,  true,  Panel,    Taken, &W::PressSoftKey<2>},
        {SoftKeyControl(3),           Button,     "F3",                              {211, 131, 67, 17},  true,  true,  Panel,    Taken, &W::PressSoftKey<3>},
        {SoftKeyControl(4),           Button,     "F4",                              {308, 131, 67, 17},  true,  true,  Panel,    Taken, &W::PressSoftKey<4>},
        {SoftKeyControl(5),           Button,     "F5",                              {405, 131, 67, 17},  true,  true,  Panel,    Taken, &W::PressSoftKey<5>},
        {kControlUp,                  Button,     "up",                              {497, 26, 67, 17},   true,  true,  Panel,    Taken, {&W::PressKey<kKeyUp>, ActionOnly}},
        {kControlDown,                Button,     "down",                            {497, 57, 67, 17},   true,  true,  Panel,    Taken, {&W::PressKey<kKeyDown>, ActionOnly}},
        {kControlLongPress,           CheckBox,   "Configuration  (hold)",           {212, 162, 79, 10},  true,  true,  Panel,    Taken, &W::OnLongPressChanged},
        {kControlStatus,              StaticText, "ORB-LB is disconnected",          {7, 7, 101, 8},      true,  true,  Nothing,  Kept,  {}},
        {kControlLogo,                Picture,    "ORB-LB-Logo 300x52.bmp",          {171, 7, 254, 118},  true,  true,  Offline,  Kept,  {}},
        {kControlSnapshot,            Button,     "Snapshot",                        {92, 284, 50, 29},   true,  true,  Panel,    Taken, &W::TakeSnapshot},
        {kControlFirmwareDownload,    Button,     "Firmware DownLoad",               {512, 220, 46, 40},  true,  true,  Firmware, Taken, &W::DownloadFirmwareButton},
        {kControlSystemReportPdf,     Button,     "System Report  (pdf)",            {19, 251, 50, 29},   true,  true,  Panel,    Taken, &W::WriteSystemReportPdf},
        {kControlSystemReportXml,     Button,     "System Report  (xml)",            {19, 284, 50, 29},   true,  true,  Panel,    Kept,  &W::WriteSystemReportXml},
        {kControlViewReport,          Button,     "View Report",                     {92, 251, 50, 29},   true,  true,  Nothing,  Kept,  &W::ViewStoredReports},
        {kControlConformanceReport,   Button,     "Conformance Report (pdf)",        {19, 218, 50, 29},   true,  true,  Panel,    Kept,  &W::WriteConformanceReport},
        {kControlCopySettingsToPc,    Button,     "Copy Settings from ORB-LB to PC", {265, 247, 53, 30},  true,  true,  Panel,    Kept,  &W::CopySettingsToPc},
        {kControlCopySettingsToBooth, Button,     "Copy Settings from PC to ORB-LB", {265, 282, 53, 30},  true,  true,  Panel,    Kept,  &W::CopySettingsToBooth},
        {kControlNone,                GroupBox,   "clone function",                  {257, 232, 70, 86},  true,  true,  Nothing,  Kept,  {}},
        {kControlTypedText,           Edit,       "",                                {370, 197, 121, 14}, false, true,  Nothing,  Kept,  &W::OnTypedTextChanged},
        {kControlCheckReport,         Button,     "check report",                    {288, 74, 50, 22},   false, false, Panel,    Kept,  &W::CheckReport},
        {kControlStartFirmwareTest,   Button,     "start firmware test",             {142, 78, 68, 14},   false, false, Nothing,  Kept,  &W::StartFirmwareTest},
        {kControlStopFirmwareTest,    Button,     "stop firmware test",              {213, 79, 68, 14},   false, false, Nothing,  Kept,  &W::StopFirmwareTest},
        {kControlOk,                  Button,     "OK",                              {514, 281, 50, 37},  false, false, Nothing,  Kept,  {}},
        {kControlTextInputGroup,      GroupBox,   "text input",                      {359, 267, 126, 51}, false, false, Panel,    Taken, {}},
        {kControlTextInput,           Edit,       "",                                {371, 285, 98, 14},  false, false, Panel,    Taken, {}},
        {kControlSend,                Button,     "send",                            {398, 304, 32, 14},  false, false, Panel,    Taken, {}},
        {kControlShortReport,         Button,     "Short report",                    {89, 73, 50, 22},    false, false, Panel,    Taken, {}},
        {kControlLampReport,          Button,     "Lamp report",                     {392, 73, 50, 22},   false, false, Panel,    Taken, {}},
        {kControlLampTestText,        Button,     "get lamp test results as text",   {340, 71, 50, 29},   false, false, Panel,    Taken, {}},
    });
    // clang-format on

    static constexpr std::array kOrbRemoteMenu = {
        MenuEntry{kCommandLampHistory, "Lamp history", &W::DrawLampHistory},
    };

    // Without a boot-loader state every control follows the connection alone, and the
    // download takes none away.
    // clang-format off
    static constexpr auto kOrbRemote21 = std::to_array<ControlEntry>({
        {SoftKeyControl(1),        Button,     "F1",                     {17, 131, 67, 17},   true,  true,  Panel,   Kept, &W::PressSoftKey<1>},
        {SoftKeyControl(2),        Button,     "F2",                     {114, 131, 67, 17},  true,  true,  Panel,   Kept, &W::PressSoftKey<2>},
        {SoftKeyControl(3),        Button,     "F3",                     {211, 131, 67, 17},  true,  true,  Panel,   Kept, &W::PressSoftKey<3>},
        {SoftKeyControl(4),        Button,     "F4",                     {308, 131, 67, 17},  true,  true,  Panel,   Kept, &W::PressSoftKey<4>},
        {SoftKeyControl(5),        Button,     "F5",                     {405, 131, 67, 17},  true,  true,  Panel,   Kept, &W::PressSoftKey<5>},
        {kControlUp,               Button,     "up",                     {497, 26, 67, 17},   true,  true,  Panel,   Kept, {&W::PressKey<kKeyUp>, ActionOnly}},
        {kControlDown,             Button,     "down",                   {497, 57, 67, 17},   true,  true,  Panel,   Kept, {&W::PressKey<kKeyDown>, ActionOnly}},
        {kControlLongPress,        CheckBox,   "push button long",       {212, 162, 69, 10},  true,  true,  Panel,   Kept, &W::OnLongPressChanged},
        {kControlStatus,           StaticText, "ORB4 is disconnected",   {7, 7, 101, 8},      true,  true,  Nothing, Kept, {}},
        {kControlLogo,             Picture,    "ORB-LB-Logo 300x52.bmp", {171, 7, 133, 118},  true,  true,  Offline, Kept, {}},
        {kControlSnapshot,         Button,     "Snapshot",               {19, 231, 50, 22},   true,  true,  Panel,   Kept, &W::TakeSnapshot},
        {kControlShortReport,      Button,     "Short report",           {19, 261, 50, 22},   true,  true,  Panel,   Kept, &W::WriteShortReport},
        {kControlLampReport,       Button,     "Lamp report",            {19, 291, 50, 22},   true,  true,  Panel,   Kept, &W::RunLampTest},
        {kControlCheckReport,      Button,     "check report",           {103, 291, 50, 22},  true,  true,  Nothing, Kept, &W::CheckReport},
        {kControlFirmwareDownload, Button,     "Firmware DownLoad",      {512, 220, 46, 40},  true,  true,  Panel,   Kept, &W::DownloadFirmwareButton},
        {kControlTypedText,        Edit,       "",                       {370, 197, 121, 14}, false, true,  Nothing, Kept, &W::OnTypedTextChanged},
        {kControlTextInputGroup,   GroupBox,   "text input",             {359, 274, 126, 51}, false, false, Panel,   Kept, {}},
        {kControlTextInput,        Edit,       "",                       {371, 285, 98, 14},  false, false, Panel,   Kept, {}},
        {kControlSend,             Button,     "send",                   {398, 304, 32, 14},  false, false, Panel,   Kept, &W::SendText},
        {kControlOk,               Button,     "OK",                     {514, 288, 50, 37},  false, false, Nothing, Kept, {}},
    });
    // clang-format on
};

namespace {

// Scales value by numerator over denominator and rounds halves away from zero. The product is
// taken in 64 bits so it cannot overflow before the division, and the denominator must be
// positive, as the 4 and 8 passed here are. For example, 17 times 7 is 119, plus 2, over 4, which
// gives 30 for 29.75. -21 minus 2, over 4, truncates to -5 for -5.25. 6 over 4 rounds 1.5 up to 2.
int RoundedMulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

// Linear search that returns the first row with this ID, or null. With the layouts built here, the
// pointer is into a static table that lives for the whole program.
const ControlEntry* WindowLayout::Find(int controlId) const {
    const auto found = std::ranges::find(controls, controlId, &ControlEntry::id);
    return found == controls.end() ? nullptr : &*found;
}

// Controls are searched before the menu, so a control ID equal to a menu command would hide that
// menu entry. A known control without a handler, such as the status line, still yields an action
// whose handler is null; only an ID found in neither table yields null.
const ControlAction* WindowLayout::ActionOf(int commandId) const {
    if (const ControlEntry* control = Find(commandId)) return &control->press;
    const auto found = std::ranges::find(menu, commandId, &MenuEntry::commandId);
    return found == menu.end() ? nullptr : &found->press;
}

// The title string is static because the layout keeps only its c_str pointer. Being declared
// first, it is constructed before the layout that points into it, and both first-call
// initialisations are thread-safe in C++. Only this edition has a boot-loader status text and a
// menu entry.
const WindowLayout& OrbRemoteLayout() {
    static const std::string title = "ORB LIGHTBOOTH  Remote Control   V 4.2" + std::string(168, ' ') + "NORVANT";
    static const WindowLayout layout{
        title.c_str(),
        {0, 0, 571, 332},
        ControlTables::kOrbRemote,
        {"ORB-LB", "BOOT-LOADER DETECTED"},
        "OrbRemote Version 4.2: remote control for the ORB-LB light booth",
        ControlTables::kOrbRemoteMenu,
    };
    return layout;
}

// Same size as the OrbRemote window, but with a null boot-loader text and no menu entries, so
// ActionOf finds only controls here.
const WindowLayout& OrbRemote21Layout() {
    static const std::string title = "ORB LIGHTBOOTH  Remote Control   V2.1" + std::string(178, ' ') + "NORVANT";
    static const WindowLayout layout{
        title.c_str(),
        {0, 0, 571, 332},
        ControlTables::kOrbRemote21,
        {"ORB4", nullptr},
        "OrbRemote Version 2.1: remote control for the ORB-LB light booth",
        {},
    };
    return layout;
}

// Every edition other than OrbRemote21 gets the OrbRemote window.
const WindowLayout& LayoutOf(Edition edition) {
    return edition == Edition::OrbRemote21 ? OrbRemote21Layout() : OrbRemoteLayout();
}

// x and width scale by the character width over 4, and y and height by the character height over
// 8. With width 7 and height 16, the F1 row {17, 131, 67, 17} becomes {30, 262, 117, 34}.
DialogRect DialogUnits::ToPixels(const DialogRect& units) const {
    return {RoundedMulDiv(units.x, averageCharWidth, 4), RoundedMulDiv(units.y, charHeight, 8),
            RoundedMulDiv(units.width, averageCharWidth, 4), RoundedMulDiv(units.height, charHeight, 8)};
}

// The division by 26 truncates before the halving rounds up. An alphabet 364 pixels wide gives 14
// and then 7, and one 350 wide gives 13 and then also 7.
int AverageCharWidth(int widthOfAlphabet) { return (widthOfAlphabet / 26 + 1) / 2; }
