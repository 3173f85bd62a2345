#pragma once

#include <array>

#include "protocol/booth_records.h"

// The words the reports print for the small indexes the booth's records carry. They live
// here, below the panel, so that the reports and the window share one copy of each.

// The fluorescent lamps in record order; part of XML element names, hence "FL_UV".
inline constexpr std::array<const char*, kFlLamps> FlLampNames = {"FL1", "FL2", "FL3", "FL_UV"};
// FL-UV's index among them: measured in microwatts per square centimetre, not lux.
inline constexpr int kFlUltraviolet = 3;
// FL lamp k's unit of light in XML names.
constexpr const char* LightUnit(int flLamp) { return flLamp == kFlUltraviolet ? "uW_per_cm2" : "Lux"; }
// The lamp group of FL lamp k in the lamp statistic.
inline constexpr std::array<int, kFlLamps> FlLampGroups = {1, 2, 4, 3};

// The daylight illuminant, by the filter byte.
inline constexpr std::array<const char*, 3> FilterNames = {"D50", "D65", "D75"};

// The light output level, by the attenuator byte.
inline constexpr std::array<const char*, 5> AttenuatorLevels = {"100%", "75%", "50%", "25%", "12.5%"};

// By month, 0 for January. The booth's own reports have always printed January short.
inline constexpr std::array<const char*, 12> MonthNames = {"Jan",       "February", "March",    "April",
                                                           "May",       "June",     "July",     "August",
                                                           "September", "October",  "November", "December"};

// The slots of the lamp code record, in order.
inline constexpr std::array<const char*, kLampPositions> LampPositionNames = {
    "DL left",   "DL right", "FL1 front", "FL1 rear",  "FL2 front", "FL2 rear", "FL-UV front", "FL-UV rear",
    "FL3 front", "FL3 rear", "INC-A",     "HZ front1", "HZ front2", "HZ rear1", "HZ rear2"};

// The seven lamp groups in the order of every lamp-statistic table; four characters each.
inline constexpr std::array<const char*, kLampGroups> LampGroupNames = {"DL  ", "FL1 ", "FL2 ", "UV  ",
                                                                        "FL3 ", "IncA", "HZ  "};

// The tungsten lamps in record order, written as in LampGroupNames.
inline constexpr std::array<const char*, kTungstenLamps> TungstenLampNames = {"DL  ", "IncA", "HZ  "};

// The dimmer control voltages of the measured steps, step 0 (the reference) first.
inline constexpr std::array<float, kDimSteps> DimVoltSteps = {10.5f, 9.0f, 8.0f, 7.0f, 6.0f, 5.0f,
                                                              4.0f,  3.0f, 2.0f, 1.0f, 0.5f};
