/*
 * Simulates the booth's lamps. At most one group burns at a time. Switching books the burnt time
 * into the previous group's hours and counts a cycle for the new group. Sensor readings are
 * computed on demand from nominal tables, scaled by the lamp's wear and its ageing over hours. For
 * fluorescent tubes they are also scaled by the front and rear dimmer voltages, which tungsten
 * lamps ignore. Mains voltage and cabinet temperature are fixed values.
 */
#include "sim/lamp_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "protocol/booth_protocol.h"

namespace {

constexpr double kMsPerHour = 3'600'000.0;
constexpr float kMainsVolts = 230.0f;
constexpr float kCabinetCelsius = 31.5f;
// A tube dimmed to the lowest voltage still gives this share of its full output.
constexpr double kDimmedFloor = 0.03;
constexpr double kDimmerExponent = 1.25;

struct FlNominal {
    double frequencyFront, frequencyRear;    // Hz at full output
    double brightnessFront, brightnessRear;  // lux, or microwatts per square centimetre
    double percentFront, percentRear;        // of the calibrated output
    double watts;
};

// FL1, FL2, FL3, FL-UV.
constexpr std::array<FlNominal, kFlLampCount> kFl{{
    {21400, 20600, 2150, 2060, 101.8, 99.1, 144},
    {19800, 20300, 1920, 1870, 98.6, 100.7, 144},
    {20900, 20100, 2010, 1960, 100.2, 97.9, 144},
    {16200, 15800, 182, 176, 102.5, 100.4, 72},
}};

struct TungstenNominal {
    double brightness, percent, watts;
};

// DL, IncA, HZ.
constexpr std::array<TungstenNominal, kTungstenLampCount> kTungsten{{
    {1850, 100.8, 480},
    {1120, 99.4, 300},
    {640, 100.3, 150},
}};

// Maps lamp-state codes to lamp groups. The off code maps to kNoLamp, so it also goes through
// SwitchOn.
constexpr std::array<std::pair<std::uint16_t, int>, 8> kStateCodes{{
    {booth::kSwitchFl1, kLampFL1},
    {booth::kSwitchFl2, kLampFL2},
    {booth::kSwitchFl3, kLampFL3},
    {booth::kSwitchUv, kLampUV},
    {booth::kSwitchDl, kLampDL},
    {booth::kSwitchIncA, kLampIncA},
    {booth::kSwitchHz, kLampHZ},
    {booth::kSwitchOff, kNoLamp},
}};

// Share of full output at a dimmer voltage: the floor at 0.5 V and below, all of it at 10.5 V.
double DimmedOutput(float volts) {
    // At 5.5 V span is 0.5, so output is 0.03 + 0.97 * 0.5^1.25, about 0.44. Span is capped at 1,
    // so nothing exceeds full output.
    const double span = (static_cast<double>(volts) - 0.5) / (kMaxDimmerVolts - 0.5);
    if (span <= 0) return kDimmedFloor;
    return kDimmedFloor + (1 - kDimmedFloor) * std::pow(std::min(span, 1.0), kDimmerExponent);
}

// Caps at the 16-bit maximum before rounding, so a bright lamp cannot wrap around.
std::uint16_t Frequency(double hz) { return static_cast<std::uint16_t>(std::lround(std::min(hz, 65535.0))); }

}  // namespace

LampModel::LampModel(SimClock& clock, const std::array<LampLife, kLampGroupCount>& lamps)
    : clock_(clock), lamps_(lamps) {}

bool LampModel::SetLampState(std::uint16_t code) {
    // A known code returns true even when its group is already on; SwitchOn then changes nothing.
    for (const auto& [known, group] : kStateCodes) {
        if (known == code) {
            SwitchOn(group);
            return true;
        }
    }
    return false;
}

void LampModel::SwitchOn(int group) {
    // Switching to the group already on neither books hours nor counts a cycle.
    if (group == lampOn_) return;
    const std::int64_t now = clock_.NowMs();
    if (lampOn_ != kNoLamp) lamps_[lampOn_].hours += static_cast<double>(now - onSinceMs_) / kMsPerHour;
    lampOn_ = group;
    onSinceMs_ = now;
    // A counter at its top stays there instead of turning negative.
    if (group != kNoLamp && lamps_[group].cycles < std::numeric_limits<std::int32_t>::max()) ++lamps_[group].cycles;
}

bool LampModel::SetDimmerVolt(int channel, float volts) {
    // The negated range test also rejects NaN, since every comparison with NaN is false.
    if (channel < 1 || channel > 2 || !(volts >= 0 && volts <= kMaxDimmerVolts)) return false;
    dimmerVolts_[channel - 1] = volts;
    return true;
}

double LampModel::Hours(int group) const {
    double hours = lamps_[group].hours;
    // The running lamp's hours include the current burn, so its readings decline while it stays
    // on.
    if (group == lampOn_) hours += static_cast<double>(clock_.NowMs() - onSinceMs_) / kMsPerHour;
    return hours;
}

double LampModel::Output(int group) const {
    const LampLife& lamp = lamps_[group];
    // With ageing 0.1 after 200 hours, output is wear * (1 - 0.1 * 200 / 100) = 0.8 * wear. The
    // clamp keeps it from going below zero.
    return lamp.wear * std::max(0.0, 1 - lamp.ageing * Hours(group) / 100);
}

SensorReading LampModel::Sense() const {
    for (int k = 0; k < kFlLampCount; ++k) {
        // Fluorescent groups are checked first. With no lamp on, neither loop matches, and the
        // dark reading keeps zero frequencies, brightness and power.
        if (kFlLampGroup[k] == lampOn_) return SenseFl(k, dimmerVolts_[0], dimmerVolts_[1]);
    }
    for (int t = 0; t < kTungstenLampCount; ++t) {
        if (kTungstenLampGroup[t] == lampOn_) return SenseTungsten(t);
    }
    SensorReading dark;
    dark.extra = {kMainsVolts, kCabinetCelsius, 0, 0};
    return dark;
}

SensorReading LampModel::SenseFl(int k, float frontVolts, float rearVolts) const {
    const FlNominal& lamp = kFl[k];
    const double wear = Output(kFlLampGroup[k]);
    const double front = wear * DimmedOutput(frontVolts);
    const double rear = wear * DimmedOutput(rearVolts);
    SensorReading reading;
    reading.extra = {kMainsVolts, kCabinetCelsius, 0, 0};
    reading.frequencyFront = Frequency(lamp.frequencyFront * front);
    reading.frequencyRear = Frequency(lamp.frequencyRear * rear);
    reading.relativeFront = static_cast<float>(lamp.percentFront * front);
    reading.relativeRear = static_cast<float>(lamp.percentRear * rear);
    reading.brightnessFront = static_cast<float>(lamp.brightnessFront * front);
    reading.brightnessRear = static_cast<float>(lamp.brightnessRear * rear);
    // Power follows the mean of the two dimmer outputs and ignores wear. FL1 with both channels at
    // 10.5 V draws its full 144 W.
    reading.power = static_cast<float>(lamp.watts * (DimmedOutput(frontVolts) + DimmedOutput(rearVolts)) / 2);
    return reading;
}

SensorReading LampModel::SenseTungsten(int t) const {
    const TungstenNominal& lamp = kTungsten[t];
    const double wear = Output(kTungstenLampGroup[t]);
    SensorReading reading;
    reading.extra = {kMainsVolts, kCabinetCelsius, 0, 0};
    // Tungsten lamps read the same on both sides and report no frequency. Their power stays at the
    // nominal watts whatever the wear.
    reading.relativeFront = static_cast<float>(lamp.percent * wear);
    reading.relativeRear = reading.relativeFront;
    reading.brightnessFront = static_cast<float>(lamp.brightness * wear);
    reading.brightnessRear = reading.brightnessFront;
    reading.power = static_cast<float>(lamp.watts);
    return reading;
}
