/*
 * Runs the lamp test on a booth and writes its signed text report. RunLampTest gathers the report
 * facts and checks that the report folder takes a file. MeasureLamps then takes each fluorescent
 * lamp through every dimmer step and each tungsten lamp once, while TestSchedule sleeps in slices
 * and tells the progress the time left. WriteLampReport lays out the measurements as tab-separated
 * tables and judges them with the pass functions.
 */
#include "v21/lamp_test.h"

#include <algorithm>

#include "device/data_file.h"
#include "device/device_error.h"
#include "device/text_format.h"
#include "protocol/booth_protocol.h"
#include "reports/booth_vocabulary.h"
#include "reports/record_rules.h"
#include "v21/report_signature.h"

namespace {

// The name shown in progress texts, together with the code that switches that lamp on.
struct LampState {
    const char* name;
    std::uint16_t code;  // SetLampState's parameter
};

// In the order they are measured and reported: fluorescent lamps 0 to 3, tungsten lamps 0 to 2.
constexpr LampState kFlLampStates[kFlLamps] = {
    {"FL1", booth::kSwitchFl1}, {"FL2", booth::kSwitchFl2}, {"FL3", booth::kSwitchFl3}, {"FL-UV", booth::kSwitchUv}};
constexpr LampState kTungstenLampStates[kTungstenLamps] = {
    {"DL", booth::kSwitchDl}, {"IncA", booth::kSwitchIncA}, {"HZ", booth::kSwitchHz}};
constexpr std::uint16_t kLampStateAfterTest = booth::kSwitchOff;
constexpr char kLampReportPrefix[] = "ORB-LB lamp report ";

// Both dimmer channels get every voltage, the second one first.
constexpr int kDimmerChannels[] = {2, 1};

// The waits after a lamp is switched on, for a fluorescent lamp settling at full voltage, after
// each dimmer step, and for a tungsten lamp to settle.
constexpr int kSwitchOnMs = 1000;
constexpr int kFlSettleMs = 60'000;
constexpr int kStepSettleMs = 5000;
constexpr int kTungstenSettleMs = 20'000;
// How often a wait lets the window repaint and the time left move on.
constexpr int kWaitSliceMs = 200;

constexpr int kJudgedFlLamps = 3;  // FL-UV is measured but not judged

// The test's waits, told to the progress as they pass.
class TestSchedule {
public:
    TestSchedule(Clock& clock, LampTestProgress& progress) : clock_(clock), progress_(progress) {}

    // Step -1 marks the settling wait before the dimmer steps, which LampTestStatusText shows as
    // "settling".
    void Begin(const char* lamp, int step, float volts) {
        status_ = {lamp, step, volts, SecondsLeft()};
        progress_.StageBegins(status_);
    }
    void Wait(int milliseconds) {
        while (milliseconds > 0) {
            // Each sleep lasts at most 200 ms, so a 5000 ms wait reports progress 25 times.
            // leftMs_ counts down across all stages.
            const int slice = std::min(milliseconds, kWaitSliceMs);
            clock_.Sleep(slice);
            milliseconds -= slice;
            leftMs_ -= slice;
            status_.secondsLeft = SecondsLeft();
            progress_.Waiting(status_);
        }
    }

private:
    // Rounds up, so 1 ms left shows as 1 s, and 0 shows only once leftMs_ has reached 0.
    int SecondsLeft() const { return (leftMs_ + 999) / 1000; }

    Clock& clock_;
    LampTestProgress& progress_;
    LampTestStatus status_;
    // Starts at the test's whole waiting time and falls by every slice slept.
    int leftMs_ = kLampTestWaitMs;
};

void SetDimmers(CBoothDevice& device, float volts) {
    // Channel 2 is set before channel 1, both to the same voltage.
    for (const int channel : kDimmerChannels) device.SetDimmerVolt(channel, volts);
}

FlSample FlSampleOf(const SensorValues& v) {
    return {v.frequencyFront, v.frequencyRear, v.brightnessFront, v.brightnessRear, v.relativeFront, v.relativeRear};
}

bool Within(float value, float low, float high) { return value >= low && value <= high; }

// A row of a dimmer table goes out in pieces: the voltage, one cell per lamp, the line end.
template <class Cell>
void WriteDimmerTable(CDataFile& file, const char* title, const char* heading, const LampMeasurements& measured,
                      Cell cell) {
    file.WriteLine(title, true);
    file.WriteLine(heading, true);
    // One row per dimmer step, with each lamp's cell appended to the open line; the empty
    // WriteLine with true ends the row.
    for (int s = 0; s < kDimSteps; ++s) {
        file.WriteLine(Format("%5.1f", DimVoltSteps[s]), false);
        for (int k = 0; k < kFlLamps; ++k) file.WriteLine(cell(measured.fl[k][s]), false);
        file.WriteLine("", true);
    }
}

}  // namespace

std::string LampTestStatusText(const LampTestStatus& status) {
    // For example, 125 s reads as "2:05 left".
    const std::string left = Format("%d:%02d left", status.secondsLeft / 60, status.secondsLeft % 60);
    if (status.step < 0) return Format("%s settling, %s", status.lamp, left.c_str());
    // Steps count from 1 in the text, so step 0 reads as "step 1/N", where N is kDimSteps.
    return Format("%s step %d/%d %.1f V, %s", status.lamp, status.step + 1, kDimSteps, status.volts, left.c_str());
}

bool FullBrightnessPasses(const FlSample& stepZero) {
    // Both sensors must read from 1000 to 3000 at full voltage, bounds included; 999.9 on either
    // sensor fails.
    return Within(stepZero.brightnessFront, 1000, 3000) && Within(stepZero.brightnessRear, 1000, 3000);
}

bool MinimumBrightnessPasses(const FlSample& lowestStep) {
    // At the lowest step, both relative readings must be 5 % or less.
    return lowestStep.relativeFront <= 5.0f && lowestStep.relativeRear <= 5.0f;
}

LampMeasurements MeasureLamps(CBoothDevice& device, Clock& clock, LampTestProgress& progress) {
    LampMeasurements measured;
    TestSchedule schedule(clock, progress);
    // Set once a lamp has been switched, so a failure before the first switch sends no off
    // command.
    bool lampSwitched = false;
    const auto switchLamp = [&](std::uint16_t code) {
        lampSwitched = true;
        device.SetLampState(code);
    };
    try {
        for (int k = 0; k < kFlLamps; ++k) {
            const LampState& lamp = kFlLampStates[k];
            // For each fluorescent lamp: switch it on, wait a second, set full voltage and settle
            // for a minute, then step through the dimmer voltages, sampling after each settle.
            schedule.Begin(lamp.name, -1, DimVoltSteps[0]);
            switchLamp(lamp.code);
            schedule.Wait(kSwitchOnMs);
            SetDimmers(device, DimVoltSteps[0]);
            schedule.Wait(kFlSettleMs);
            for (int s = 0; s < kDimSteps; ++s) {
                schedule.Begin(lamp.name, s, DimVoltSteps[s]);
                SetDimmers(device, DimVoltSteps[s]);
                schedule.Wait(kStepSettleMs);
                // Indexed by step, so fl[k][0] is full brightness and fl[k][kDimSteps - 1] the
                // lowest, as the report's judgements read them.
                measured.fl[k][s] = FlSampleOf(device.GetSensorValues());
            }
        }
        for (int t = 0; t < kTungstenLamps; ++t) {
            const LampState& lamp = kTungstenLampStates[t];
            schedule.Begin(lamp.name, -1, 0);
            switchLamp(lamp.code);
            schedule.Wait(kTungstenSettleMs);
            const SensorValues values = device.GetSensorValues();
            // Tungsten lamps are not dimmed. Only the front brightness, the front relative value
            // and the power are kept.
            measured.tungsten[t] = {values.brightnessFront, values.relativeFront, values.power};
        }
        switchLamp(kLampStateAfterTest);
        // Cleared so that an error while reading the power module does not switch the lamps off a
        // second time.
        lampSwitched = false;  // the lamps are off already
        measured.powerModuleId = device.PM_GetFirmwareID();
        measured.powerModuleSerial = device.PM_GetCalibData().serialNumber;
    } catch (const DeviceError&) {
        // No lamp is left burning at its last voltage: the lamps go off as the test itself ends
        // them, whatever the booth answers, and the user reads the failure that ended the test.
        if (lampSwitched) {
            try {
                // An error from this off command is swallowed, so the rethrow carries the error
                // that stopped the test.
                device.SetLampState(kLampStateAfterTest);
            } catch (const DeviceError&) {
            }
        }
        throw;
    }
    return measured;
}

void WriteLampReport(const std::string& path, const ReportFacts& facts, const LampMeasurements& measured) {
    // True ends a line, and false leaves it open for the next piece.
    CDataFile file(Edition::OrbRemote21);
    file.OpenText(path);
    file.WriteLine("ORB-LB Report", true);
    file.WriteLine(ReportDateLine(facts), true);
    file.WriteLine(SerialNumberLine(facts), true);
    file.WriteLine(CalibrationLine(facts), true);
    file.WriteLine("firmware version:\t" + facts.firmwareVersion, true);
    file.WriteLine("firmware build date:\t" + facts.firmwareBuildDate, true);
    file.WriteLine("power module firmware:\t" + measured.powerModuleId, true);
    file.WriteLine(Format("power module serial no.:\t%d", measured.powerModuleSerial), true);
    file.WriteLine("\r\nDaylight configuration:", true);
    file.WriteLine(FilterLine(facts), true);
    file.WriteLine(AttenuatorLine(facts) + "\r\n", true);
    WriteConfiguration(file, facts,
                       "lamp position\tID\tshortName\tlongName\tconfig\top hours,\top cycles\t limit hours\tlimit "
                       "cycles\tstatus\tEOL");

    file.WriteLine("\r\nfluorescent lamp\tproperties", true);
    WriteDimmerTable(file, "\r\ndimmer characteristic for light to frequency sensors",
                     "dimVolt [V]\tFL1 freq front [Hz]\tFl1 freq rear [Hz]\tFL2 freq front [Hz]\tFl2 freq rear "
                     "[Hz]\tFL3 freq front [Hz]\tFl3 freq rear [Hz]\tFL-UV freq front [Hz]\tFl-UV freq rear [Hz]",
                     measured, [](const FlSample& f) { return Format("\t%d\t%d", f.frequencyFront, f.frequencyRear); });
    WriteDimmerTable(file, "\r\ndimmer characteristic for relative brightness [%]",
                     "dimVolt [V]\tFL1 front [%]\tFl1 rear [%]\tFL2 front [%]\tFl2 rear [%]\tFL3 front [%]\tFl3 rear "
                     "[%]\tFL-UV front [%]\tFl-UV rear [%]",
                     measured,
                     [](const FlSample& f) { return Format("\t%5.1f\t%5.1f", f.relativeFront, f.relativeRear); });
    WriteDimmerTable(file, "\r\ndimmer characteristic for lux sensors",
                     "dimVolt [V]\tFL1 front [lux]\tFl1 rear [lux]\tFL2 front [lux]\tFl2 rear [lux]\tFL3 front "
                     "[lux]\tFl3 rear [lux]\tFL-UV front [uW/cm2]\tFl-UV rear [uW/cm2]",
                     measured,
                     [](const FlSample& f) { return Format("\t%5.0f\t%5.0f", f.brightnessFront, f.brightnessRear); });

    file.WriteLine("\r\ntungsten lamp\tproperties", true);
    file.WriteLine("lamp\tbrightness[lux]\tpower [W]\trel. output pwr[%]\tresult\r\n", true);
    for (int t = 0; t < kTungstenLamps; ++t) {
        const TungstenLampProperty& lamp = measured.tungsten[t];
        file.WriteLine(Format("%s\t%5.1f\t%5.1f\t%5.1f\t%s", TungstenLampNames[t], lamp.brightness, lamp.power,
                              lamp.relativePower, Verdict(TungstenLampPasses(lamp))),
                       true);
    }
    file.WriteLine("\r\nfluorescent lamp\t100% brightness", true);
    file.WriteLine("lamp\tfront [lux]\trear [lux]\t\tresult\r\n", true);
    // Only FL1 to FL3 are judged; FL-UV appears only in the dimmer tables.
    for (int k = 0; k < kJudgedFlLamps; ++k) {
        // Step 0 is full voltage, the first step measured.
        const FlSample& full = measured.fl[k][0];
        file.WriteLine(Format("FL%d\t%5.0f\t%5.0f\t\t%s", k + 1, full.brightnessFront, full.brightnessRear,
                              Verdict(FullBrightnessPasses(full))),
                       true);
    }
    file.WriteLine("\r\nfluorescent lamp\t minimum brightness", true);
    file.WriteLine("lamp\tfront [%]\trear [%]\t\tresult\r\n", true);
    for (int k = 0; k < kJudgedFlLamps; ++k) {
        const FlSample& lowest = measured.fl[k][kDimSteps - 1];
        // The relative values print with no decimals here, whereas the dimmer table shows one.
        file.WriteLine(Format("FL%d\t%5.0f\t%5.0f\t\t%s", k + 1, lowest.relativeFront, lowest.relativeRear,
                              Verdict(MinimumBrightnessPasses(lowest))),
                       true);
    }
    file.WriteLine("\r\n\r\n\r\n", true);
    file.CloseFile();
}

std::string RunLampTest(CBoothDevice& device, Clock& clock, const std::string& folder, LampTestProgress& progress) {
    ReportFacts facts = GatherReportFacts(device, clock);
    // The report is written only once nine minutes of measurements are in: a folder that takes
    // no file fails now, before any lamp is switched on.
    CDataFile(Edition::OrbRemote21).CheckWritable(TextReportPath(folder, kLampReportPrefix, facts));
    const LampMeasurements measured = MeasureLamps(device, clock, progress);
    facts.reportTime = clock.Now();
    std::string path = TextReportPath(folder, kLampReportPrefix, facts);
    WriteLampReport(path, facts, measured);
    // Signed only after WriteLampReport has closed the file.
    SignReport(path);
    return path;
}
