// Every booth command the two programs send, made to fail in each of the ways a booth or its
// link fails, through the button or poll that sends it, against the virtual booth. One table:
// a row names the command and the control that sends it; each row runs with every fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "device/text_format.h"
#include "panel/control_ids.h"
#include "panel/orb_remote_dlg.h"
#include "panel/pdf_report_writers.h"
#include "panel/window_layout.h"
#include "protocol/booth_protocol.h"
#include "sim/scenario.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/fake_view.h"
#include "tests/fakes/sim_driver.h"
#include "tests/panel/sim_package.h"
#include "tests/support/environment.h"
#include "tests/support/file_contents.h"
#include "tests/support/working_folder.h"

namespace {

// Passes every call on and keeps the order of the exchanges, each with whether it failed.
class RecordingDriver : public UsbDriver {
public:
    struct Exchange {
        std::uint16_t code;
        bool failed;
        bool lampsOff;  // SetLampState 0x0020, as the lamp test ends
    };

    explicit RecordingDriver(UsbDriver& booth) : booth_(booth) {}
    int Open(short device) override { return booth_.Open(device); }
    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override {
        const bool answered = booth_.UsbCmdType1(request, requestLength, answer, answerLength, timeout);
        const auto code = static_cast<std::uint16_t>(request[0] << 8 | request[1]);
        const bool failed = !answered || answerLength < 4 || (answer[0] << 8 | answer[1]) != code ||
                            (answer[2] << 8 | answer[3]) != 0x3301;
        const bool lampsOff = code == 0x77D1 && requestLength == 4 && request[2] == 0x00 && request[3] == 0x20;
        sent.push_back({code, failed, lampsOff});
        return answered;
    }
    bool Measure(bool a, bool b, bool c, short d, int e, int f, int* values) override {
        return booth_.Measure(a, b, c, d, e, f, values);
    }

    std::vector<Exchange> sent;

private:
    UsbDriver& booth_;
};

enum class Fault { Status, WrongEcho, Transport, LinkLost };

const char* FaultName(Fault fault) {
    switch (fault) {
        case Fault::Status:
            return "status word";
        case Fault::WrongEcho:
            return "wrong echo";
        case Fault::Transport:
            return "transport failure";
        case Fault::LinkLost:
            return "link lost and back";
    }
    return "";
}

// What the transport adds behind the command's own text.
std::string TransportText(Fault fault, std::uint16_t code) {
    switch (fault) {
        case Fault::Status:
            return Format("wrong result code \r\nCMD: 0x%x\r\n", code) + "ERROR_PWR_MODULE_COM";
        case Fault::WrongEcho:
            return "wrong cmdCode";
        case Fault::Transport:
        case Fault::LinkLost:
            return "USB ERROR \r\n";
    }
    return "";
}

constexpr int kPoll = kControlNone;

// Where the booth stands when the command fails: in its firmware, or in the boot loader the
// download brought it to. A wrong echo comes from a booth that did what it was asked, and
// BootLoader and Reboot restart it: off the bus for two open attempts, then into the boot
// loader or the firmware.
enum class Ends { InFirmware, InBootLoader, SwitchingToBootLoader, RestartingToFirmware };

struct Row {
    Edition edition;
    const char* command;
    std::uint16_t code;
    int control;              // the button that sends it, or the poll
    const char* failureText;  // the command's own text; none where the poll takes it for a lost link
    Ends ends;
};

constexpr int kOpensWhileRestarting = 2;

// Files the action may leave after a failure, complete: the download's log and the backup a
// restore takes before its first write.
bool MayRemain(const std::string& path) {
    return path == "firmware.log" || path.starts_with("SystemSettings/SysSetting ");
}

std::set<std::string> FilesBelow(const std::filesystem::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.insert(std::filesystem::relative(entry.path(), folder).generic_string());
    }
    return files;
}

// A window of the row's edition over the virtual booth, connected, in a folder of its own
// that is also the working folder.
struct World {
    World(Edition edition, const Scenario& scenario)
        : booth(scenario),
          recorder(booth),
          view(LayoutOf(edition)),
          window(recorder, clock, edition, view, LayoutOf(edition),
                 std::filesystem::current_path().string() + "/OrbRemote", PdfReportWriters()) {
        WriteFile("good.bin", SimPackage());
        WriteFile("settings.dat", std::vector<std::uint8_t>(12'288, 0x5A));
        window.OnCreate();
        window.OnTimer();  // the open attempt
        window.OnTimer();  // the first poll that reads the booth
    }

    // Runs the row's control as a user would: Yes to every question, the file it needs.
    void Act(const Row& row) {
        if (row.control == kPoll) {
            window.OnTimer();
            return;
        }
        view.answers = {MessageAnswer::Yes, MessageAnswer::Yes};
        view.files = {row.control == kControlFirmwareDownload ? "good.bin" : "settings.dat"};
        view.controls.at(kControlTextInput).caption = "HELLO";
        window.OnCommand(row.control);
    }

    WorkingFolder folder;
    VirtualBooth booth;
    RecordingDriver recorder;
    FakeClock clock;
    FakeView view;
    COrbRemoteDlg window;
};

const Row kRows[] = {
    // OrbRemote
    {Edition::OrbRemote, "GetFirmwareID", 0x7701, kPoll, nullptr, Ends::InFirmware},
    {Edition::OrbRemote, "GetLcdData", 0x780E, kPoll, nullptr, Ends::InFirmware},
    {Edition::OrbRemote, "KeyboardEvent", 0x780F, kControlF1, "keyboard event command failed \r\n", Ends::InFirmware},
    {Edition::OrbRemote, "TestCommand", 0x7717, kControlStartFirmwareTest, "test command failed \r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "GetLampTestResults", 0x77F2, kControlSystemReportPdf, "GetLampTestResults failed\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "GetLampTestResults", 0x77F2, kControlSystemReportXml, "GetLampTestResults failed\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "GetLampStatistic", 0x77D9, kControlConformanceReport, "could not GetLampStatistic\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "GetLampIndex", 0x77EC, kControlConformanceReport, "GetLampIndex failed\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "ReadLampDescriptor", 0x77E8, kControlConformanceReport, "ReadLampDescriptor failed\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "GetLampEndOfLifeLimits", 0x77EE, kControlConformanceReport,
     "GetLampEndOfLifeLimits failed\r\n", Ends::InFirmware},
    {Edition::OrbRemote, "GetFilterAndAttenuator", 0x77EA, kControlConformanceReport,
     "GetFilterAndAttenuator failed\r\n", Ends::InFirmware},
    {Edition::OrbRemote, "GetIntCalibValue", 0x77DE, kControlConformanceReport, "could not GetIntCalibValue\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "GetLampCode", 0x7725, kControlConformanceReport, "could not GetLampCode\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "GetSystemSettings", 0x7722, kControlConformanceReport, "GetSystemSettings failed\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "GetUserSettings", 0x7723, kControlConformanceReport, "GetUserSettings failed\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "GetOwnerRecord", 0x7724, kControlConformanceReport, "GetOwnerRecord failed\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "GetProfile", 0x7720, kControlConformanceReport, "GetProfile failed\r\n", Ends::InFirmware},
    {Edition::OrbRemote, "GetOperator", 0x7721, kControlConformanceReport, "GetOperator failed\r\n", Ends::InFirmware},
    {Edition::OrbRemote, "ReadSettings", 0x7726, kControlCopySettingsToPc, "could not ReadSettings", Ends::InFirmware},
    // The restore's own reads (its undo backup) end nothing: the question follows them, as
    // CopySettingsToBoothOnVirtualBooth.FailedBackupStillAsksAndRestores shows.
    {Edition::OrbRemote, "WriteSettings", 0x7727, kControlCopySettingsToBooth, "could not WriteSettings",
     Ends::InFirmware},
    {Edition::OrbRemote, "Reboot", 0x7714, kControlCopySettingsToBooth, "reboot failed \r\n",
     Ends::RestartingToFirmware},
    {Edition::OrbRemote, "GetFirmwareID", 0x7701, kControlFirmwareDownload, "could not GetFirmwareID \r\n",
     Ends::InFirmware},
    {Edition::OrbRemote, "BootLoader", 0x7810, kControlFirmwareDownload, "boot loader command failed \r\n",
     Ends::SwitchingToBootLoader},
    {Edition::OrbRemote, "comBufSize", 0x7811, kControlFirmwareDownload, "could not comBufSize \r\n",
     Ends::InBootLoader},
    {Edition::OrbRemote, "Download", 0x7603, kControlFirmwareDownload, "download failed \r\n", Ends::InBootLoader},
    {Edition::OrbRemote, "ProgNand", 0x7713, kControlFirmwareDownload, "prog NAND failed \r\n", Ends::InBootLoader},
    {Edition::OrbRemote, "Reboot", 0x7714, kControlFirmwareDownload, "reboot failed \r\n", Ends::RestartingToFirmware},
    // OrbRemote21
    {Edition::OrbRemote21, "GetLcdData", 0x780E, kPoll, nullptr, Ends::InFirmware},
    {Edition::OrbRemote21, "KeyboardEvent", 0x780F, kControlF1, "keyboard event command failed \r\n", Ends::InFirmware},
    {Edition::OrbRemote21, "WriteText", 0x77F1, kControlSend, "WriteText failed\r\n", Ends::InFirmware},
    {Edition::OrbRemote21, "GetFirmwareID", 0x7701, kControlShortReport, "could not GetFirmwareID \r\n",
     Ends::InFirmware},
    {Edition::OrbRemote21, "ReadUserSettings", 0x77E0, kControlShortReport, "ReadUserSettings failed\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote21, "PM_GetFirmwareID", 0x7550, kControlLampReport, "could not PM_GetFirmwareID \r\n",
     Ends::InFirmware},
    {Edition::OrbRemote21, "PM_GetCalibData", 0x7556, kControlLampReport, "could not PM_GetCalibData \r\n",
     Ends::InFirmware},
    {Edition::OrbRemote21, "GetIntCalibValue", 0x77DE, kControlShortReport, "could not GetIntCalibValue\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote21, "GetLampIndex", 0x77EC, kControlShortReport, "GetLampIndex failed\r\n", Ends::InFirmware},
    {Edition::OrbRemote21, "ReadLampDescriptor", 0x77E8, kControlShortReport, "ReadLampDescriptor failed\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote21, "GetLampEndOfLifeLimits", 0x77EE, kControlShortReport, "GetLampEndOfLifeLimits failed\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote21, "GetLampStatistic", 0x77D9, kControlShortReport, "could not GetLampStatistic\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote21, "GetFilterAndAttenuator", 0x77EA, kControlShortReport, "GetFilterAndAttenuator failed\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote21, "SetLampState", 0x77D1, kControlLampReport, "could not SetLampState\r\n", Ends::InFirmware},
    {Edition::OrbRemote21, "SetDimmerVolt", 0x7753, kControlLampReport, "could not SetDimmerVolt \r\n",
     Ends::InFirmware},
    {Edition::OrbRemote21, "GetSensorValues", 0x77D8, kControlLampReport, "could not GetSensorValues\r\n",
     Ends::InFirmware},
    {Edition::OrbRemote21, "BootLoader", 0x7810, kControlFirmwareDownload, "boot loader command failed \r\n",
     Ends::SwitchingToBootLoader},
    {Edition::OrbRemote21, "comBufSize", 0x7811, kControlFirmwareDownload, "could not comBufSize \r\n",
     Ends::InBootLoader},
    {Edition::OrbRemote21, "Download", 0x7603, kControlFirmwareDownload, "download failed \r\n", Ends::InBootLoader},
    {Edition::OrbRemote21, "ProgNand", 0x7713, kControlFirmwareDownload, "prog NAND failed \r\n", Ends::InBootLoader},
    {Edition::OrbRemote21, "Reboot", 0x7714, kControlFirmwareDownload, "reboot failed \r\n",
     Ends::RestartingToFirmware},
};

// Where the row's command first goes out once the control is pressed: how many exchanges
// of that command, and of all commands, the booth answers before it.
struct FirstExchange {
    int ofCommand = 0;
    int ofAll = 0;
    bool found = false;
};

FirstExchange Probe(const Row& row) {
    World world(row.edition, Scenario{});
    const std::size_t start = world.recorder.sent.size();
    world.Act(row);
    FirstExchange first;
    const auto& sent = world.recorder.sent;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (i >= start && sent[i].code == row.code) {
            first.found = true;
            first.ofAll = static_cast<int>(i);
            return first;
        }
        first.ofCommand += sent[i].code == row.code;
    }
    return first;
}

Scenario FaultFor(const Row& row, Fault fault, const FirstExchange& first) {
    Scenario scenario;
    if (fault == Fault::LinkLost) {
        scenario.linkLoss = LinkLoss{.afterExchanges = first.ofAll, .backAfterOpens = 1};
        return scenario;
    }
    FaultRule rule{.command = row.code, .after = first.ofCommand, .times = 1};
    if (fault == Fault::Status) {
        rule.kind = FaultRule::Kind::Status;
        rule.status = 0x3320;
    } else {
        rule.kind = fault == Fault::WrongEcho ? FaultRule::Kind::WrongEcho : FaultRule::Kind::TransportFailure;
    }
    scenario.faults.push_back(rule);
    return scenario;
}

TEST(FaultMatrix, HasARowForEveryCommandEachProgramSends) {
    for (const booth::CommandInfo& command : booth::Commands()) {
        for (const auto& [edition, bit] : {std::pair{Edition::OrbRemote, booth::kSentByOrbRemote},
                                           std::pair{Edition::OrbRemote21, booth::kSentByOrbRemote21}}) {
            const bool sent = (command.sentBy & bit) != 0;
            const bool covered = std::any_of(std::begin(kRows), std::end(kRows), [&](const Row& row) {
                return row.edition == edition && row.code == command.code;
            });
            EXPECT_EQ(covered, sent) << command.name << (edition == Edition::OrbRemote ? " in 4.2" : " in 2.1");
        }
    }
}

TEST(FaultMatrix, EveryCommandFailsWithItsTextSendsNothingMoreAndThePanelRecovers) {
    LocalZone zone("UTC");
    for (const Row& row : kRows) {
        const FirstExchange first = Probe(row);
        for (const Fault fault : {Fault::Status, Fault::WrongEcho, Fault::Transport, Fault::LinkLost}) {
            SCOPED_TRACE(std::string(row.edition == Edition::OrbRemote ? "4.2 " : "2.1 ") + row.command + " from " +
                         (row.control == kPoll ? std::string("the poll") : std::to_string(row.control)) + ": " +
                         FaultName(fault));
            ASSERT_TRUE(first.found) << "the control does not send the command";
            World world(row.edition, FaultFor(row, fault, first));
            const std::set<std::string> filesBefore = FilesBelow(".");
            const std::size_t start = world.recorder.sent.size();
            const std::size_t messagesBefore = world.view.messages.size();
            world.Act(row);

            // The failure, as the error box shows it.
            std::vector<std::string> errors;
            for (std::size_t i = messagesBefore; i < world.view.messages.size(); ++i) {
                if (world.view.messages[i].caption == "ORB4") errors.push_back(world.view.messages[i].text);
            }
            if (row.failureText) {
                EXPECT_EQ(errors, std::vector<std::string>{row.failureText + TransportText(fault, row.code)});
            } else {
                EXPECT_TRUE(errors.empty());
            }

            // The failing exchange is the action's last.
            const auto& sent = world.recorder.sent;
            std::size_t failing = start;
            while (failing < sent.size() && !sent[failing].failed) ++failing;
            ASSERT_LT(failing, sent.size()) << "no exchange failed";
            EXPECT_EQ(sent[failing].code, row.code);
            // A lamp test that has switched a lamp on switches the lamps off after the failure.
            bool lampLit = false;
            for (std::size_t i = start; i <= failing; ++i) {
                if (sent[i].code == 0x77D1) lampLit = !sent[i].lampsOff || sent[i].failed;
            }
            if (lampLit) {
                ASSERT_LT(failing + 1, sent.size()) << "the lamps were not switched off";
                EXPECT_TRUE(sent[failing + 1].lampsOff);
            }
            EXPECT_EQ(failing + 1 + (lampLit ? 1 : 0), sent.size())
                << "sent after the failure: 0x" << std::hex << sent.back().code;

            for (const std::string& file : FilesBelow(".")) {
                if (!filesBefore.contains(file)) {
                    EXPECT_TRUE(MayRemain(file)) << file;
                }
            }

            // The booth comes back after the open attempts it refuses; the next poll shows the
            // panel connected, and the one after at the latest knows whether to its boot loader.
            const bool restarted = fault == Fault::WrongEcho &&
                                   (row.ends == Ends::SwitchingToBootLoader || row.ends == Ends::RestartingToFirmware);
            const int refusedOpens = fault == Fault::LinkLost ? 1 : restarted ? kOpensWhileRestarting : 0;
            const bool inBootLoader =
                restarted ? row.ends == Ends::SwitchingToBootLoader
                          : row.ends == Ends::InBootLoader ||
                                (row.ends == Ends::RestartingToFirmware && row.control == kControlFirmwareDownload);
            const ConnectionTable& states = LayoutOf(row.edition).connection;
            const std::string truth =
                inBootLoader && row.edition == Edition::OrbRemote ? states.bootLoaderText : states.ConnectedText();
            const auto connected = [&] {
                const std::string status = world.view.Caption(kControlStatus);
                // OrbRemote21 has no boot loader state.
                return status == states.ConnectedText() || (states.bootLoaderText && status == states.bootLoaderText);
            };
            int polls = 0;
            while (polls < refusedOpens + 1 && !connected()) {
                world.window.OnTimer();
                ++polls;
            }
            EXPECT_TRUE(connected()) << "after " << polls << " polls: " << world.view.Caption(kControlStatus);
            if (world.view.Caption(kControlStatus) != truth) world.window.OnTimer();
            EXPECT_EQ(world.view.Caption(kControlStatus), truth);
        }
    }
}

}  // namespace
