/*
 * Reads the booth's facts for a text report and turns them into the lines both reports share.
 * GatherReportFacts queries the device and checks the filter indices and the settings block, then
 * stamps the report time last. The line builders and WriteConfiguration only format the resulting
 * ReportFacts, so FilterLine and AttenuatorLine index their name tables with values already
 * checked. The calibration age is worked out while gathering, so the verdict printed later
 * reflects that moment.
 */
#include "v21/report_facts.h"

#include <algorithm>
#include <vector>

#include "device/device_error.h"
#include "device/text_format.h"
#include "protocol/booth_protocol.h"
#include "reports/booth_vocabulary.h"
#include "reports/record_rules.h"

namespace {

// The firmware ID holds the version in its first 17 characters and the build date after them; a
// shorter ID gives the whole ID as the version and an empty build date.
constexpr std::size_t kFirmwareVersionLength = 17;
constexpr int kUserSettingsIndex = 0;
constexpr const char* kProfileMark = "PROF";

// By month, 0 for January: the reports are English whatever the desktop's language.
constexpr std::array<const char*, 12> kEnglishMonths = {"January",   "February", "March",    "April",
                                                        "May",       "June",     "July",     "August",
                                                        "September", "October",  "November", "December"};

// The lamp bits of a descriptor in the order their names are printed.
constexpr struct {
    std::uint8_t bit;
    const char* name;
} kLampBits[] = {{0x01, "DL "},  {0x02, "FL1 "},  {0x04, "FL2 "}, {0x08, "UV "},
                 {0x10, "FL3 "}, {0x20, "IncA "}, {0x40, "HZ "}};

// Uses POSIX localtime_r, converting to the machine's local time zone.
std::tm LocalTime(std::time_t time) {
    std::tm fields{};
    localtime_r(&time, &fields);
    return fields;
}

// Gives the thirteen settings lines: two blank separators, language, UV mode, dim control, a lux
// heading with three lux values, and a voltage heading with three voltages printed to one decimal
// in a width of five.
std::vector<std::string> SettingsLines(const UserSettingsFields& s) {
    std::vector<std::string> lines = {
        "\r\n\r\n",
        s.chinese ? "language:\t chinese" : "language:\t english",
        s.uvAuto ? "UV mode:\t auto" : "UV mode:\t manual",
        "\r\n\r\n",
        s.luxMode ? "dim control:\t Lux Mode" : "dim control:\t Voltage Mode",
        "\r\nFL lamp\tLux Settings",
    };
    for (int i = 0; i < 3; ++i) lines.push_back(Format("FL%d\t%d lux", i + 1, s.luxSettings[i]));
    lines.push_back("\r\nFL lamp\tVoltage Settings");
    for (int i = 0; i < 3; ++i) lines.push_back(Format("FL%d\t%5.1fV", i + 1, s.voltSettings[i]));
    return lines;
}

}  // namespace

ReportFacts GatherReportFacts(CBoothDevice& device, Clock& clock) {
    ReportFacts facts;
    const std::string id = device.GetFirmwareID();
    facts.firmwareVersion = id.substr(0, kFirmwareVersionLength);
    facts.firmwareBuildDate = id.size() > kFirmwareVersionLength ? id.substr(kFirmwareVersionLength) : "";
    facts.serialNumber = device.GetIntCalibValue(booth::kCalibSerialNumber);
    // A negative calibration time from the device is clamped to 0, keeping the header's
    // never-negative rule.
    facts.calibrationTime = std::max(0, device.GetIntCalibValue(booth::kCalibTime));
    // The age is measured against the clock now, not against reportTime, which is read only at the
    // end.
    facts.calibrationAge = CalibrationAge(clock.Now(), facts.calibrationTime);

    facts.filter = device.GetFilterAndAttenuator();
    // Checked here so the filter and attenuator lines can index their name tables directly.
    if (facts.filter.filter >= FilterNames.size() || facts.filter.attenuator >= AttenuatorLevels.size()) {
        throw DeviceError(ErrorKind::Usage, "invalid filter settings");
    }
    // Two passes: first each group's lamp index and the descriptor for that index, then each
    // group's end-of-life limits and statistics, so the device calls come in that order.
    for (int n = 0; n < kLampGroups; ++n) {
        LampGroupFacts& lamp = facts.lampGroups[n];
        lamp.lampIndex = device.GetLampIndex(n);
        lamp.descriptor = device.ReadLampDescriptor(lamp.lampIndex);
    }
    for (int n = 0; n < kLampGroups; ++n) {
        LampGroupFacts& lamp = facts.lampGroups[n];
        lamp.limits = device.GetLampEndOfLifeLimits(n);
        lamp.statistic = device.GetLampStatistic(n);
    }

    UserSettingsBlock block{};
    device.ReadUserSettings(kUserSettingsIndex, block);
    facts.userSettings = ReadRecord<UserSettingsFields>(block.data());
    // The decoded settings text must contain the profile mark, otherwise the whole block is
    // refused.
    if (facts.userSettings.text.find(kProfileMark) == std::string::npos)
        throw DeviceError(ErrorKind::Usage, "invalid config data");

    // Read after every device call, so the report date and the file name's stamp come after all
    // the readings.
    facts.reportTime = clock.Now();
    return facts;
}

long long CalibrationAge(std::time_t now, std::int32_t calibrationTime) {
    std::tm fields = LocalTime(now);
    // mktime normalises an hour of 24 into the next day; with tm_isdst 0 the fields are read as
    // standard time, so the result is one hour after now in winter and two hours after now while
    // daylight saving is in effect.
    fields.tm_hour += 1;
    fields.tm_isdst = 0;
    return static_cast<long long>(std::mktime(&fields)) - calibrationTime;
}

const char* CalibrationVerdict(long long calibrationAge) {
    // An age of exactly kCalibrationLifeSeconds already counts as expired.
    return calibrationAge >= kCalibrationLifeSeconds ? "calibration expired" : "OK";
}

std::string SerialNumberLine(const ReportFacts& facts) { return "serial number:\t" + SerialText(facts.serialNumber); }

std::string ReportDateLine(const ReportFacts& facts) {
    const std::tm t = LocalTime(facts.reportTime);
    return Format("report date:\t%s %02d, %d", kEnglishMonths[t.tm_mon], t.tm_mday, t.tm_year + 1900);
}

std::string CalibrationLine(const ReportFacts& facts) {
    const std::tm t = BoothTime(facts.calibrationTime);
    return Format("calibration date:\t%02d.%02d.%04d\t%s", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                  CalibrationVerdict(facts.calibrationAge));
}

std::string FilterLine(const ReportFacts& facts) { return std::string("filter:\t") + FilterNames[facts.filter.filter]; }

std::string AttenuatorLine(const ReportFacts& facts) {
    return std::string("attenuator:\t") + AttenuatorLevels[facts.filter.attenuator];
}

std::string LampConfigurationRow(int lampGroup, const LampGroupFacts& lamp) {
    std::string config;
    // Names are appended in kLampBits order, each with a trailing space: groupBits 0x12 gives "FL1
    // FL3 ", and no set bits give an empty config.
    for (const auto& bit : kLampBits) {
        if (lamp.descriptor.groupBits & bit.bit) config += bit.name;
    }
    return Format("%s \t ID: %d \t %s\t %s \t%s\t", LampGroupNames[lampGroup], lamp.lampIndex,
                  lamp.descriptor.name.c_str(), lamp.descriptor.longName.c_str(), config.c_str()) +
           Format("%6.1f\t %d\t", lamp.statistic.hours, lamp.statistic.cycles) +
           Format("%d\t%d\t %s\t%s", lamp.limits.hours, lamp.limits.cycles,
                  lamp.limits.enabled ? "enabled" : "disabled",
                  WithinEndOfLifeLimits(lamp.statistic, lamp.limits) ? "OK" : "end of life");
}

void WriteConfiguration(CDataFile& file, const ReportFacts& facts, const std::string& headingLine) {
    file.WriteLine("\r\n\r\nlamp Configuration\r\n", true);
    file.WriteLine(headingLine, true);
    // Rows follow lamp group order, from 0 to kLampGroups - 1.
    for (int n = 0; n < kLampGroups; ++n) file.WriteLine(LampConfigurationRow(n, facts.lampGroups[n]), true);
    for (const std::string& line : SettingsLines(facts.userSettings)) file.WriteLine(line, true);
}

std::string TextReportPath(const std::string& folder, const char* prefix, const ReportFacts& facts) {
    const std::tm t = LocalTime(facts.reportTime);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d %H%M%S ", &t);
    // folder is joined without a separator, so it must end in one or be empty; the stamp's
    // trailing space puts the serial number right after the time.
    return folder + prefix + stamp + SerialText(facts.serialNumber) + ".txt";
}
