#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/lamp_model.h"

// Everything that makes one booth what it is: identity, lamps, people, settings. The
// defaults are a healthy booth; a scenario changes what it names.

constexpr int kOperatorSlots = 8;
constexpr int kProfileSlots = 8;

struct EndOfLifeLimit {
    std::uint16_t hours = 0;
    std::uint16_t cycles = 0;
    bool enabled = true;
};

struct OperatorSlot {
    std::string name;
    std::string alias;
    bool male = true;
    std::int16_t yearOfBirth = 0;
    std::int16_t fm100Score = 0;
    std::int16_t ishiharaScore = 0;
    std::int16_t optionalScore1 = 0;
    std::int16_t optionalScore2 = 0;
};

struct ProfileSlot {
    std::string name;
    std::array<std::int32_t, booth::kFlSettings> lux{};
};

struct BoothSetup {
    // The first 17 characters are the version, the rest the build date. The version says that
    // the booth is virtual, so every report written from it, which shows the version, says so;
    // "ORB" in it is what the programs take for the booth's firmware.
    std::string firmwareId = "ORB VIRTUAL V4.20Mar 17 2026";
    std::string bootLoaderId = "ORB-LB Boot V1.07Jan 09 2024";
    std::string powerModuleId = "PM-LB V2.05 Nov 02 2025";
    std::int32_t serialNumber = 1234;
    std::int32_t powerModuleSerial = 5678;
    int calibrationAgeDays = 60;
    int lastTestAgeDays = 2;
    std::uint8_t filter = 1;      // D65
    std::uint8_t attenuator = 0;  // 100%

    std::array<LampLife, kLampGroupCount> lamps{{
        {212.4, 1620, 1},
        {388.7, 2214, 1},
        {301.2, 1807, 1},
        {95.6, 512, 1},
        {254.9, 1436, 1},
        {143.0, 990, 1},
        {88.3, 640, 1},
    }};
    std::array<EndOfLifeLimit, kLampGroupCount> limits{{
        {1000, 20000, true},
        {2000, 20000, true},
        {2000, 20000, true},
        {1500, 10000, true},
        {2000, 20000, true},
        {1500, 20000, true},
        {2000, 20000, false},
    }};

    std::array<std::string, booth::kOwnerTexts> owner{"Acme Print GmbH", "Quality Lab",   "Hall 3, Bay 12",
                                                      "ORB-LB 40",       "virtual booth", ""};
    // An empty slot answers NO_DATA.
    std::vector<std::optional<OperatorSlot>> operators{
        OperatorSlot{"Anna Berger", "ANNA", false, 1984, 12, 17, 0, 0},
        OperatorSlot{"Tom Kraus", "TOM", true, 1979, 24, 17, 3, 0},
        std::nullopt,
        OperatorSlot{"Lee Wong", "LEE", true, 1991, 8, 17, 0, 1},
        std::nullopt,
        std::nullopt,
        std::nullopt,
        std::nullopt,
    };
    std::vector<std::optional<ProfileSlot>> profiles{
        ProfileSlot{"STANDARD", {1500, 1500, 1500}},
        ProfileSlot{"PROOF D50", {2000, 2000, 2000}},
        std::nullopt,
        std::nullopt,
        ProfileSlot{"RETAIL", {1200, 1000, 1200}},
        std::nullopt,
        std::nullopt,
        std::nullopt,
    };
    std::int16_t currentOperator = 1;
    std::int16_t currentProfile = 1;

    // The user-settings block's own text; the programs want "PROF" in it.
    std::string userSettingsText = "PROFILE PROOF D50";
    bool uvAuto = true;
    bool dimLuxMode = true;
    bool chinese = false;
    std::array<float, booth::kFlSettings> flVolts{8.5f, 8.0f, 8.5f};
    std::array<std::int32_t, booth::kFlSettings> flLux{2000, 2000, 2000};

    std::array<std::string, booth::kLampPositions> lampCodes{
        "D65-1850L", "D65-1850R", "TL84 F11", "TL84 F11", "CWF F2",   "CWF F2",   "BLB F20T12", "BLB F20T12",
        "U30 F12",   "U30 F12",   "A 2856K",  "HZ 2300K", "HZ 2300K", "HZ 2300K", "HZ 2300K"};
};
