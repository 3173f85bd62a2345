#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "device/booth_device.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"
#include "tests/v21/v21_booth.h"

// 2023-11-14 22:13:20 UTC, the moment the fixtures' reports were written.
constexpr std::time_t kReportMoment = 1'700'000'000;

// The OrbRemote21 device over the report booth, a fake clock at the fixtures' moment in UTC,
// and an empty folder for the reports.
struct V21Fixture {
    LocalZone zone{"UTC"};
    V21Booth booth;
    FakeClock clock{kReportMoment};
    CBoothDevice device{booth, clock, Edition::OrbRemote21};
    TempFolder folder;

    int FilesInFolder() const {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++count;
        return count;
    }
};

// The fixture files, written by hand from the reports' formats.
inline std::string Fixture(const char* name) { return std::string(ORB_V21_FIXTURES) + "/" + name; }
