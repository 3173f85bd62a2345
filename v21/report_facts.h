#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>

#include "device/booth_device.h"
#include "device/clock.h"
#include "device/data_file.h"
#include "protocol/booth_records.h"

// A calibration this old or older has expired: 370 days.
constexpr long long kCalibrationLifeSeconds = 31'968'000;

struct LampGroupFacts {
    int lampIndex = 0;
    LampDescriptor descriptor;
    LampEndOfLifeLimits limits;
    LampStatistic statistic;
};

// What both text reports tell of the booth, read before a report is written.
struct ReportFacts {
    std::string firmwareVersion;
    std::string firmwareBuildDate;
    std::int32_t serialNumber = 0;
    std::int32_t calibrationTime = 0;  // seconds since 1970 UTC, never negative
    long long calibrationAge = 0;      // seconds
    FilterAndAttenuator filter;
    std::array<LampGroupFacts, kLampGroups> lampGroups{};
    UserSettingsFields userSettings;
    std::time_t reportTime = 0;  // the report date and the file name's time stamp
};

// Reads the booth in the reports' order. Refuses a filter or attenuator index without a name
// ("invalid filter settings") and a settings block without "PROF" ("invalid config data").
ReportFacts GatherReportFacts(CBoothDevice& device, Clock& clock);

// The booth has always counted the calibration's age from the local time one hour ahead, read
// as standard time; the reports keep that count, so a verdict does not change between them.
long long CalibrationAge(std::time_t now, std::int32_t calibrationTime);
const char* CalibrationVerdict(long long calibrationAge);  // "OK" or "calibration expired"

// "serial number:\t0042 " and the like: the lines both reports share, without their line ends.
std::string SerialNumberLine(const ReportFacts& facts);
std::string ReportDateLine(const ReportFacts& facts);  // "report date:\tMay 07, 2024"
std::string CalibrationLine(const ReportFacts& facts);
std::string FilterLine(const ReportFacts& facts);
std::string AttenuatorLine(const ReportFacts& facts);

// One row of the lamp configuration table for lamp group n.
std::string LampConfigurationRow(int lampGroup, const LampGroupFacts& lamp);

// The lamp configuration table under its heading line, then the thirteen settings lines.
void WriteConfiguration(CDataFile& file, const ReportFacts& facts, const std::string& headingLine);

// prefix + the report time as "%Y%m%d %H%M%S " + the serial number as "%04d " + ".txt", in folder.
std::string TextReportPath(const std::string& folder, const char* prefix, const ReportFacts& facts);
