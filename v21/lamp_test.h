#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device/booth_device.h"
#include "device/clock.h"
#include "protocol/booth_records.h"
#include "v21/report_facts.h"

// What the running lamp test is doing, for a window or a terminal to show.
struct LampTestStatus {
    const char* lamp = "";  // "FL1" ... "FL-UV", "DL", "IncA", "HZ"
    int step = -1;          // the dimmer step 0 to 10; -1 while a lamp settles
    float volts = 0;        // the step's dimmer voltage
    int secondsLeft = 0;    // of the test's waits
};

// "FL2 step 3/11 8.0 V, 7:12 left", "DL settling, 0:55 left".
std::string LampTestStatusText(const LampTestStatus& status);

class LampTestProgress {
public:
    virtual ~LampTestProgress() = default;
    // A lamp starts to settle, or a dimmer step begins.
    virtual void StageBegins(const LampTestStatus& status) = 0;
    // Called throughout the waits, a few times a second of them.
    virtual void Waiting(const LampTestStatus& status) = 0;
};

// The sum of the test's waits: four fluorescent lamps of 1 + 60 + 11 x 5 seconds, three
// tungsten lamps of 20 seconds.
constexpr int kLampTestWaitMs = 4 * (1000 + 60'000 + kDimSteps * 5000) + 3 * 20'000;

struct FlSample {
    std::int32_t frequencyFront = 0;  // Hz
    std::int32_t frequencyRear = 0;   // Hz
    float brightnessFront = 0;        // lux; microwatts per square centimetre for FL-UV
    float brightnessRear = 0;
    float relativeFront = 0;  // percent
    float relativeRear = 0;
};

struct LampMeasurements {
    std::array<std::array<FlSample, kDimSteps>, kFlLamps> fl{};
    std::array<TungstenLampProperty, kTungstenLamps> tungsten{};
    std::string powerModuleId;
    std::int32_t powerModuleSerial = 0;
};

// FL1 to FL3 at full brightness: front and rear from 1000 to 3000 lux.
bool FullBrightnessPasses(const FlSample& stepZero);
// FL1 to FL3 at the lowest step: front and rear at 5 percent or less.
bool MinimumBrightnessPasses(const FlSample& lowestStep);

// Switches each lamp on in turn, steps the fluorescent lamps through the dimmer voltages and
// reads the sensors after their settling times, then the power module's identity.
LampMeasurements MeasureLamps(CBoothDevice& device, Clock& clock, LampTestProgress& progress);

// Writes the lamp report (unsigned) to path.
void WriteLampReport(const std::string& path, const ReportFacts& facts, const LampMeasurements& measured);

// The whole test after its question: the booth's facts, the measurements, then the signed
// report in folder ("" for the working folder). Returns the report's path. No file is made
// before every measurement is in.
std::string RunLampTest(CBoothDevice& device, Clock& clock, const std::string& folder, LampTestProgress& progress);
