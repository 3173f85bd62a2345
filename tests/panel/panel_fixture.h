#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "panel/control_ids.h"
#include "panel/orb_remote_dlg.h"
#include "panel/pdf_report_writers.h"
#include "panel/window_layout.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/scripted_booth.h"

constexpr std::uint16_t kGetFirmwareId = 0x7701;
constexpr std::uint16_t kGetLcdData = 0x780E;
constexpr std::uint16_t kKeyboardEvent = 0x780F;
constexpr std::uint16_t kTestCommand = 0x7717;
constexpr std::uint16_t kUnknownCommandStatus = 0x3302;

inline std::vector<std::uint8_t> TextPayload(const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// A TestCommand request as the firmware test mode sends it: only the test code is set.
inline std::vector<std::uint8_t> TestRequest(std::uint8_t testCode) {
    std::vector<std::uint8_t> bytes = {0x77, 0x17, 0x00, testCode};
    bytes.resize(bytes.size() + 4 * 4 + 2 * 4 + 1, 0);  // four longs, two floats, an empty text
    return bytes;
}

// The booth's answer to a test step, with its first value.
inline std::vector<std::uint8_t> TestAnswer(std::uint8_t firstValue) {
    std::vector<std::uint8_t> bytes = {0x00, 0xE2, 0x00, 0x00, 0x00, firstValue};
    bytes.resize(2 + 4 * 4 + 2 * 4 + 1, 0);
    return bytes;
}

// The main window's logic over a scripted booth that answers like a healthy one, with
// normal firmware and an all-dark LCD.
struct PanelFixture {
    explicit PanelFixture(const std::string& programPath = "/nonexistent/orb/OrbRemote",
                          Edition edition = Edition::OrbRemote)
        : view(LayoutOf(edition)),
          window(booth, clock, edition, view, LayoutOf(edition), programPath, PdfReportWriters()) {
        booth.Answer(kGetFirmwareId, {TextPayload("ORB-LB V4.20  2012-05-15")});
        booth.Answer(kGetLcdData, {std::vector<std::uint8_t>(1920, 0)});
        window.OnCreate();
    }

    int RequestsOf(std::uint16_t code) const {
        int count = 0;
        for (const RecordedRequest& request : booth.requests) count += request.code() == code;
        return count;
    }
    // The open attempt and the first poll that reads the booth.
    void Connect() {
        window.OnTimer();
        window.OnTimer();
    }
    void LoseBooth() {
        booth.Answer(kGetFirmwareId, {.transportFails = true});
        booth.OpenFailsFirst(-1);
    }
    // The user ticks or unticks the check box and the window hears of it.
    void ClickLongPress(bool ticked) {
        view.controls.at(kControlLongPress).checked = ticked;
        window.OnCommand(kControlLongPress);
    }
    void Type(const std::string& relayText) {
        view.controls.at(kControlTypedText).caption = relayText;
        window.OnCommand(kControlTypedText);
    }

    ScriptedBooth booth;
    FakeClock clock;
    FakeView view;
    COrbRemoteDlg window;
};
