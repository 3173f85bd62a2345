#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/booth_records.h"

// An FL lamp's judged values as the report wrote them.
struct StoredFlLamp {
    double brightnessFront = 0;  // lux; microwatts per square centimetre for FL-UV
    double brightnessRear = 0;
    double percentFront = 0;
    double percentRear = 0;
};

// One lamp test as an XML system report stored it: what the lamp history needs of it.
struct StoredLampTest {
    std::string file;
    std::string serial;                       // as the report writes it, trimmed
    std::string reportDate;                   // as written: the same text is the same lamp test
    std::int64_t testTime = 0;                // seconds since 1970 UTC
    std::array<double, kLampGroups> hours{};  // by lamp group
    std::array<StoredFlLamp, kFlLamps> flLamps{};
    std::array<double, kTungstenLamps> relativePower{};  // percent
};

struct SkippedReport {
    std::string file;
    std::string why;
};

struct StoredReports {
    std::vector<StoredLampTest> tests;  // in file name order
    std::vector<SkippedReport> skipped;
    // Why the folder itself cannot be read; empty when it can, or does not exist yet.
    std::string folderError;
};

// A report the program writes holds a few kilobytes; a file many times that size is none, and
// reading it whole would cost seconds and its size in memory.
inline constexpr std::uintmax_t kMaxReportBytes = 1 << 20;
// The reports write "%5.1f" of lux, percents and hours; none comes near this.
inline constexpr double kMaxReportNumber = 1e7;

// Reads one XML system report; a file that cannot be read or is no such report gives nothing and
// why in its place. Only a regular file of at most kMaxReportBytes is opened (a symbolic link
// to one counts): a named pipe would wait for a writer for ever, a device never ends.
std::optional<StoredLampTest> ReadStoredReport(const std::string& path, std::string& why);

// Every *.xml entry (any case) directly in folder; a missing folder holds none.
StoredReports ReadStoredReports(const std::string& folder);
