#pragma once

#include <array>
#include <cstdint>

#include "protocol/record_layout.h"
#include "sim/sim_clock.h"

// The booth's lamps: which one is on, the dimmer voltages, what the light sensors read
// and how hours and cycles grow while a lamp burns.

// Lamp groups in the order of every lamp table of the booth.
enum LampGroup { kLampDL, kLampFL1, kLampFL2, kLampUV, kLampFL3, kLampIncA, kLampHZ };
constexpr int kLampGroupCount = booth::kLampGroups;
constexpr int kFlLampCount = booth::kFlLamps;
constexpr int kTungstenLampCount = booth::kTungstenLamps;
constexpr int kNoLamp = -1;
constexpr float kMaxDimmerVolts = 10.5f;

// The lamp group of fluorescent lamp k and of tungsten lamp t.
constexpr std::array<int, kFlLampCount> kFlLampGroup{kLampFL1, kLampFL2, kLampFL3, kLampUV};
constexpr std::array<int, kTungstenLampCount> kTungstenLampGroup{kLampDL, kLampIncA, kLampHZ};

struct LampLife {
    double hours = 0;
    std::int32_t cycles = 0;
    // Share of the new lamp's output it still gives: 1 new, lower when worn.
    double wear = 1;
    // Share of that output lost per 100 operating hours of the lamp's group, so that a lamp
    // test after more hours reads lower.
    double ageing = 0;
};

struct SensorReading {
    std::array<float, 4> extra{};  // mains volts, cabinet temperature, two spare channels
    std::uint16_t frequencyFront = 0;
    std::uint16_t frequencyRear = 0;
    float relativeFront = 0;
    float relativeRear = 0;
    float brightnessFront = 0;  // lux; microwatts per square centimetre for FL-UV
    float brightnessRear = 0;
    float power = 0;  // watts
};

class LampModel {
public:
    LampModel(SimClock& clock, const std::array<LampLife, kLampGroupCount>& lamps);

    // The state codes of SetLampState; false for a code the booth does not know.
    bool SetLampState(std::uint16_t code);
    void SwitchOn(int group);
    void SwitchOff() { SwitchOn(kNoLamp); }
    int lampOn() const { return lampOn_; }

    // Channel 1 drives the front tubes, channel 2 the rear ones.
    bool SetDimmerVolt(int channel, float volts);

    // What the sensors read now, for the lamp that is on.
    SensorReading Sense() const;
    // What they would read for fluorescent lamp k at the given voltages, or tungsten lamp t.
    SensorReading SenseFl(int k, float frontVolts, float rearVolts) const;
    SensorReading SenseTungsten(int t) const;

    double Hours(int group) const;
    std::int32_t Cycles(int group) const { return lamps_[group].cycles; }

private:
    // The share of its nominal output the group's lamp gives now.
    double Output(int group) const;

    SimClock& clock_;
    std::array<LampLife, kLampGroupCount> lamps_;
    int lampOn_ = kNoLamp;
    std::int64_t onSinceMs_ = 0;
    std::array<float, 2> dimmerVolts_{kMaxDimmerVolts, kMaxDimmerVolts};
};
