#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "device/booth_records.h"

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
};

// Reads one XML system report; a file that cannot be read or is no such report gives nothing and
// why in its place.
std::optional<StoredLampTest> ReadStoredReport(const std::string& path, std::string& why);

// Every *.xml file (any case) directly in folder; a missing folder holds none.
StoredReports ReadStoredReports(const std::string& folder);
