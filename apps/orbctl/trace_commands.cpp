#include <algorithm>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/orbctl/orbctl.h"
#include "device/clock.h"
#include "device/device_error.h"
#include "device/text_format.h"
#include "protocol/booth_protocol.h"
#include "protocol/trace_format.h"

namespace {

// Hands the device the one recorded answer, so the program's own readers and record parsers
// decode it, and its own checks judge it.
class RecordedAnswer : public UsbDriver {
public:
    const trace::CommandCall* call = nullptr;

    int Open(short) override { return 0; }
    bool UsbCmdType1(unsigned char*, int, unsigned char* answer, int& answerLength, int) override {
        answerLength = call->answerLength;
        // A trace is any text file: more than the device's buffer holds is cut, not written past it.
        std::copy_n(call->answer.begin(), std::min<std::size_t>(call->answer.size(), CUsbCommand::kBufferSize), answer);
        return call->ok;
    }
    bool Measure(bool, bool, bool, short, int, int, int*) override { return false; }
};

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

template <typename Value>
std::string Item(const char* format, const Value& value) {
    return Format(format, value);
}
// A text goes through "..." as its characters, not as the object.
std::string Item(const char* format, const std::string& value) { return Format(format, value.c_str()); }

template <typename Values>
std::string List(const Values& values, const char* format) {
    std::string text;
    for (const auto& value : values) text += (text.empty() ? "" : " ") + Item(format, value);
    return "[" + text + "]";
}

std::string Time(std::int32_t secondsSince1970) { return LocalTimeText(secondsSince1970, "%Y-%m-%d %H:%M:%S"); }

std::string LampTestFields(CBoothDevice& device) {
    LampTestResults r;
    device.GetLampTestResults(r);
    return Format("serial %d, tested %s, calibrated %s, power module %d, filter %d, attenuator %d, line %d V, ",
                  r.serialNumber, Time(r.testTime).c_str(), Time(r.calibrationTime).c_str(), r.powerModuleSerial,
                  r.filterIndex, r.attenuatorIndex, r.lineVoltage) +
           "hours " + List(r.operatingHours, "%.1f") + ", cycles " + List(r.operatingCycles, "%d");
}

std::string OwnerFields(CBoothDevice& device) {
    const OwnerRecord o = device.GetOwnerRecord();
    return Quoted(o.companyName) + " " + Quoted(o.department) + " " + Quoted(o.location) + " " + Quoted(o.brand) + " " +
           Quoted(o.remarks) + " " + Quoted(o.sixthText);
}

std::string ProfileFields(CBoothDevice& device) {
    ProfileRecord p;
    if (!device.GetProfile(0, p)) return "empty slot";
    return Quoted(p.name) + ", lux " + List(p.luxSettings, "%d");
}

std::string OperatorFields(CBoothDevice& device) {
    OperatorRecord o;
    if (!device.GetOperator(0, o)) return "empty slot";
    return Quoted(o.name) + " " + Quoted(o.alias) +
           Format(", %s, born %d, FM100 %d, Ishihara %d", o.isMale ? "male" : "female", o.yearOfBirth, o.fm100Score,
                  o.ishiharaScore);
}

std::string TestFields(CBoothDevice& device) {
    const TestRecord t = device.TestCommand({});
    return Format("test code 0x%x, values ", t.testCode) + List(t.values, "%d") + ", reals " + List(t.reals, "%g") +
           ", " + Quoted(t.text);
}

std::string SensorFields(CBoothDevice& device) {
    const SensorValues s = device.GetSensorValues();
    return Format("frequency %d/%d Hz, relative %g/%g %%, brightness %g/%g, power %g W", s.frequencyFront,
                  s.frequencyRear, s.relativeFront, s.relativeRear, s.brightnessFront, s.brightnessRear, s.power);
}

// The answer's fields as the device method of its command reads them. The arguments given
// here are not sent anywhere: the recorded answer stands whatever the request.
// A picture the answer carried lands in lcd.
std::string Fields(CBoothDevice& device, std::uint16_t code, int timeout, std::unique_ptr<LcdPicture>& lcd) {
    switch (code) {
        case booth::kGetFirmwareId:
            return Quoted(device.GetFirmwareID());
        case booth::kComBufSize:
            return Format("%d bytes", device.comBufSize());
        case booth::kGetLampTestResults:
            return LampTestFields(device);
        case booth::kGetLampStatistic: {
            const LampStatistic s = device.GetLampStatistic(0);
            return Format("hours %.1f, cycles %d", s.hours, s.cycles);
        }
        case booth::kGetLampIndex:
            return Format("lamp index %d", device.GetLampIndex(0));
        case booth::kReadLampDescriptor: {
            const LampDescriptor d = device.ReadLampDescriptor(0);
            return Format("flag %d, lamp ID %d, groups 0x%02x, ", d.flag, d.lampId, d.groupBits) + Quoted(d.name) +
                   " " + Quoted(d.longName);
        }
        case booth::kGetLampEndOfLifeLimits: {
            const LampEndOfLifeLimits l = device.GetLampEndOfLifeLimits(0);
            return Format("hours %d, cycles %d, %s", l.hours, l.cycles, l.enabled ? "enabled" : "disabled");
        }
        case booth::kGetFilterAndAttenuator: {
            const FilterAndAttenuator f = device.GetFilterAndAttenuator();
            return Format("filter %d, attenuator %d", f.filter, f.attenuator);
        }
        case booth::kGetIntCalibValue:
            return Format("%d", device.GetIntCalibValue(0));
        case booth::kGetLampCode:
            return List(device.GetLampCode().codes, "%s");
        case booth::kGetSystemSettings: {
            const SystemSettings s = device.GetSystemSettings();
            return Format("auto DL/UV %d, dim control mode %d", s.autoDlUv, s.dimControlMode);
        }
        case booth::kGetUserSettings: {
            const UserSettings u = device.GetUserSettings();
            return Format("operator %d, profile %d", u.currentOperator, u.currentProfile);
        }
        case booth::kGetOwnerRecord:
            return OwnerFields(device);
        case booth::kGetProfile:
            return ProfileFields(device);
        case booth::kGetOperator:
            return OperatorFields(device);
        case booth::kGetLcdData:
            lcd = std::make_unique<LcdPicture>();
            device.GetLcdPicture(*lcd);
            return "LCD picture";
        case booth::kTestCommand:
            return TestFields(device);
        case booth::kGetSensorValues:
            return SensorFields(device);
        case booth::kPmGetFirmwareId:
            return Quoted(device.PM_GetFirmwareID());
        case booth::kPmGetCalibData:
            return Format("serial %d", device.PM_GetCalibData().serialNumber);
        default:
            // Commands without fields of their own (or unknown ones): only the exchange's checks.
            device.StartRequest(code);
            device.Exchange(timeout);
            return "";
    }
}

// A failure's own cause: the last line of the text the program would show.
std::string Cause(const std::string& text) {
    std::string cause;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) cause = line;
    }
    return cause;
}

constexpr std::size_t kShownRequestBytes = 16;

void ShowCommand(CBoothDevice& device, RecordedAnswer& driver, const trace::CommandCall& call, bool showLcd) {
    const auto& request = call.request;
    const std::uint16_t code =
        request.size() < booth::kCommandCodeSize ? 0 : static_cast<std::uint16_t>(request[0] << 8 | request[1]);
    if (request.size() < booth::kCommandCodeSize) {
        std::cout << "request of " << request.size() << " bytes";
    } else {
        const std::string name = booth::CommandName(code);
        std::cout << (name.empty() ? Format("0x%04x", code) : name);
        // The parameters, in hex; a firmware chunk's bytes only begin.
        for (std::size_t i = booth::kCommandCodeSize; i < request.size() && i < kShownRequestBytes; ++i) {
            std::cout << Format(i == booth::kCommandCodeSize ? " %02x" : "%02x", request[i]);
        }
        if (request.size() > kShownRequestBytes) std::cout << "... (" << request.size() << " bytes)";
    }
    std::cout << " -> ";
    driver.call = &call;
    std::unique_ptr<LcdPicture> lcd;
    try {
        const std::string fields = Fields(device, code, call.timeout, lcd);
        std::cout << "OK" << (fields.empty() ? "" : ": " + fields) << "\n";
    } catch (const DeviceError& error) {
        std::cout << "FAILED: " << Cause(error.text()) << "\n";
    }
    if (showLcd && lcd) PrintLcd(*lcd);
}

int ShowTrace(const OrbctlContext& context, const std::string& path, bool showLcd) {
    std::ifstream in(path);
    std::vector<trace::TraceLine> lines;
    try {
        lines = trace::ReadTrace(in);
    } catch (const trace::TraceError& error) {
        std::cerr << path << ": " << error.what() << "\n";
        return kExitStopShown;
    }
    RecordedAnswer driver;
    CBoothDevice device(driver, RealClock(), context.edition);
    for (const trace::TraceLine& line : lines) {
        std::cout << line.time << Format(" %5d ms  ", line.durationMs);
        if (const auto* open = std::get_if<trace::OpenCall>(&line.call)) {
            std::cout << "Open(" << open->device << ") -> " << open->result << (open->result ? "" : " FAILED: no booth")
                      << "\n";
        } else if (const auto* m = std::get_if<trace::MeasureCall>(&line.call)) {
            std::cout << Format("Measure(%d, %d, %d, %d, %d, %d) -> %d\n", m->a, m->b, m->c, m->d, m->e, m->f,
                                m->result);
        } else {
            ShowCommand(device, driver, std::get<trace::CommandCall>(line.call), showLcd);
        }
    }
    return kExitOk;
}

}  // namespace

void AddTraceCommands(CLI::App& app) {
    CLI::App* traceCommand = app.add_subcommand("trace", "Read a driver trace written under ORB_TRACE");
    traceCommand->require_subcommand(1);
    auto path = std::make_shared<std::string>();
    auto showLcd = std::make_shared<bool>(false);
    CLI::App* show = nullptr;
    AddOfflineCommand(*traceCommand, "show", "Decode a trace: commands, statuses, the answers' fields, failures", &show,
                      [path, showLcd](OrbctlContext& context) { return ShowTrace(context, *path, *showLcd); });
    show->add_option("FILE", *path, "The trace")->required()->check(CLI::ExistingFile);
    show->add_flag("--lcd", *showLcd, "Print the LCD pictures the trace carried");
}
