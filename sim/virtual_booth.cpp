/*
 * Simulates a booth behind the UsbDriver interface. UsbCmdType1 takes the command code, asks the
 * FaultInjector, applies the answer delay, and dispatches through VisitCommand and Answer to one
 * On overload per command. It then writes a four-byte header holding the echo and the status,
 * followed by the payload. The lamp model, record store, firmware store and front panel share the
 * clock. A successful Reboot or BootLoader drops the link, and the next few Open calls are
 * refused.
 */
#include "sim/virtual_booth.h"

#include <algorithm>
#include <tuple>

#include "sim/frame.h"

namespace {

// Converts the setup's last-test age into the record store's test time. With an age of 3 days, now
// minus 259,200,000 ms, divided by 1000, gives Unix seconds.
constexpr std::int64_t kMsPerDay = 86'400'000;
// Open attempts a restarting board stays off the bus.
constexpr int kOpensWhileRestarting = 2;
// A test cycle of the firmware test mode advances this far on each step request.
constexpr int kTestProgressPerStep = 25;
constexpr std::uint8_t kUserSettingsIndex = 0;
constexpr std::int32_t kPmCalibRevision = 3;

}  // namespace

// Reads the command's parameters by their declared types; a request that is short or too long
// is refused before the behaviour runs, so no behaviour acts on half a request.
template <class Command>
std::vector<std::uint8_t> VirtualBooth::Answer(std::uint16_t& status, RequestReader& request) {
    Reply<Command> reply{};
    // Chosen at compile time: a command with an On overload that takes the raw reader, such as
    // Download, parses its own request.
    if constexpr (requires { On(Command{}, request); }) {
        reply = On(Command{}, request);
    } else {
        typename Command::Parameters parameters;
        // The comma fold reads the tuple's fields left to right, in declared order.
        std::apply([&](auto&... parameter) { (ReadField(request, parameter), ...); }, parameters);
        if (!request.complete()) {
            status = booth::kNotAllRead;
            return {};
        }
        reply = std::apply([&](const auto&... parameter) { return On(Command{}, parameter...); }, parameters);
    }
    status = reply.status;
    std::vector<std::uint8_t> payload;
    // A failed command answers with the header alone.
    if (reply.status == booth::kSuccess) {
        AnswerWriter out(payload);
        WriteField(out, reply.answer);
    }
    return payload;
}

// Delegates with an empty Scenario, the healthy booth.
VirtualBooth::VirtualBooth() : VirtualBooth(Scenario{}) {}

// records_ and panel_ receive lamps_, and panel_ also receives records_ and firmware_, so those
// members must be declared before the ones that use them.
VirtualBooth::VirtualBooth(const Scenario& scenario, SimClock& clock)
    : clock_(clock),
      answerDelayMs_(scenario.answerDelayMs),
      faults_(scenario),
      lamps_(clock, scenario.setup.lamps),
      records_(scenario.setup, lamps_, (clock.NowMs() - scenario.setup.lastTestAgeDays * kMsPerDay) / 1000),
      firmware_(clock, scenario.setup.firmwareId, scenario.setup.bootLoaderId, scenario.startInBootLoader),
      panel_(clock, lamps_, records_, firmware_) {}

// After DropLink the first two opens return 0 and the third returns 1, provided the fault injector
// lets them through.
int VirtualBooth::Open(short) {
    if (faults_.RefuseOpen()) return 0;
    if (restartOpensLeft_ > 0) {
        --restartOpensLeft_;
        return 0;
    }
    isOpen_ = true;
    return 1;
}

// Reports only whether the link is open.
bool VirtualBooth::Measure(bool, bool, bool, short, int, int, int*) { return isOpen_; }

void VirtualBooth::DropLink() {
    isOpen_ = false;
    restartOpensLeft_ = kOpensWhileRestarting;
    lamps_.SwitchOff();
    firmware_.Restart();
}

bool VirtualBooth::UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                               int timeout) {
    const auto requestCode = booth::RequestCode({request, static_cast<std::size_t>(std::max(requestLength, 0))});
    // A request too short to carry a code fails like a lost transfer.
    if (!isOpen_ || !requestCode) return false;
    const std::uint16_t code = *requestCode;
    const FaultInjector::Effect effect = faults_.OnExchange(code);
    // The link drops without the restart countdown, so reopening depends only on the fault
    // injector.
    if (effect.linkLost) {
        isOpen_ = false;
        return false;
    }
    if (effect.transportFails) return false;
    if (answerDelayMs_ > 0) {
        // An answer later than the caller waits is no answer.
        clock_.Sleep(std::min(answerDelayMs_, timeout));
        if (answerDelayMs_ >= timeout) return false;
    }

    // The status stays kUnknownCommand for a code not in the table, or for one not offered in the
    // current mode.
    std::uint16_t status = booth::kUnknownCommand;
    std::vector<std::uint8_t> payload;
    const booth::CommandInfo* command = booth::FindCommand(code);
    const bool inBootLoader = firmware_.inBootLoader();
    // An injected status replaces the behaviour entirely, so a WriteSettings hit this way changes
    // nothing.
    if (effect.status) {
        status = *effect.status;
    } else if (command && (command->known == booth::Known::Everywhere ||
                           (command->known == booth::Known::InBootLoader) == inBootLoader)) {
        // Parameters start right after the command code.
        RequestReader reader(request + booth::kCommandCodeSize, requestLength - booth::kCommandCodeSize);
        booth::VisitCommand(code, [&]<class Command>(Command) { payload = Answer<Command>(status, reader); });
    }
    // The echo wraps to 16 bits, so 0xFFFF becomes 0.
    const std::uint16_t echo = effect.wrongEcho ? static_cast<std::uint16_t>(code + 1) : code;
    // The header is big-endian: echo high byte, echo low byte, status high byte, status low byte.
    answer[0] = static_cast<unsigned char>(echo >> 8);
    answer[1] = static_cast<unsigned char>(echo);
    answer[2] = static_cast<unsigned char>(status >> 8);
    answer[3] = static_cast<unsigned char>(status);
    std::copy(payload.begin(), payload.end(), answer + booth::kAnswerHeaderSize);
    answerLength = static_cast<int>(booth::kAnswerHeaderSize + payload.size());
    // Only the reported length shrinks: 4 header bytes plus 20 payload bytes is 24, and
    // answerBytes 6 reports 6.
    if (effect.answerBytes) answerLength = std::min(answerLength, *effect.answerBytes);

    // The link drops after the answer is built, so the caller still receives this success and its
    // next exchange fails.
    const bool restarts = code == booth::cmd::Reboot::info.code || code == booth::cmd::BootLoader::info.code;
    if (status == booth::kSuccess && restarts) DropLink();
    return true;
}

// ---- Firmware loading ----

using namespace booth::cmd;

VirtualBooth::Reply<GetFirmwareID> VirtualBooth::On(GetFirmwareID) {
    return {booth::kSuccess, firmware_.Identification()};
}

VirtualBooth::Reply<comBufSize> VirtualBooth::On(comBufSize) { return {booth::kSuccess, FirmwareStore::kComBufSize}; }

VirtualBooth::Reply<BootLoader> VirtualBooth::On(BootLoader, std::uint32_t unlock) {
    // On success the boot loader is only scheduled; the restart itself comes from DropLink in
    // UsbCmdType1.
    if (unlock != booth::kBootLoaderUnlock) return {booth::kErrorNoAccess};
    firmware_.StartBootLoaderNext();
    return {booth::kSuccess};
}

// Reads kind, offset and count, then count bytes. complete() fails both when bytes are missing and
// when extra bytes follow.
VirtualBooth::Reply<Download> VirtualBooth::On(Download, RequestReader& request) {
    const int kind = request.Byte();
    const std::uint32_t offset = request.Long();
    const std::uint32_t count = request.Long();
    const std::vector<std::uint8_t> bytes = request.Bytes(count);
    if (request.complete()) return {firmware_.Download(kind, offset, bytes)};
    // A chunk larger than the command buffer cannot have arrived whole.
    return {count > FirmwareStore::kComBufSize ? booth::kParamOutOfRange : booth::kNotAllRead};
}

VirtualBooth::Reply<ProgNand> VirtualBooth::On(ProgNand, std::uint8_t kind, std::uint32_t length) {
    return {firmware_.ProgNand(kind, length)};
}

VirtualBooth::Reply<Reboot> VirtualBooth::On(Reboot) {
    firmware_.StartFirmwareNext();
    return {booth::kSuccess};
}

// ---- Front panel ----

VirtualBooth::Reply<GetLcdData> VirtualBooth::On(GetLcdData) {
    Reply<GetLcdData> reply{booth::kSuccess};
    const std::vector<std::uint8_t> bits = panel_.Render();
    // At most the answer's size is copied; any shorter rendering leaves the rest of the answer as
    // initialised.
    std::copy_n(bits.begin(), std::min(bits.size(), reply.answer.size()), reply.answer.begin());
    return reply;
}

VirtualBooth::Reply<KeyboardEvent> VirtualBooth::On(KeyboardEvent, std::uint16_t key) {
    return {panel_.Key(key) ? booth::kSuccess : booth::kParamOutOfRange};
}

VirtualBooth::Reply<WriteText> VirtualBooth::On(WriteText, const std::string& text) {
    panel_.ShowMessage(text);
    return {booth::kSuccess};
}

// Start resets progress to 0 and a step adds 25 only while running, so start plus four steps gives
// 100. Stop keeps the progress reached.
VirtualBooth::Reply<TestCommand> VirtualBooth::On(TestCommand, const TestRecord& request) {
    if (request.testCode == booth::kTestStart) {
        testRunning_ = true;
        testProgress_ = 0;
    } else if (request.testCode == booth::kTestStop) {
        testRunning_ = false;
    } else if (request.testCode == booth::kTestStep) {
        if (testRunning_) testProgress_ += kTestProgressPerStep;
    } else {
        return {booth::kParamOutOfRange};
    }
    // The answer is the request's record with the cycle's progress in percent.
    TestRecord answer = request;
    answer.values[0] = testProgress_;
    answer.text = testRunning_ ? "test cycle running" : "test cycle stopped";
    return {booth::kSuccess, answer};
}

// ---- Measuring and the power module ----

VirtualBooth::Reply<SetLampState> VirtualBooth::On(SetLampState, std::uint16_t state) {
    return {lamps_.SetLampState(state) ? booth::kSuccess : booth::kParamOutOfRange};
}

VirtualBooth::Reply<SetDimmerVolt> VirtualBooth::On(SetDimmerVolt, std::uint8_t channel, float volts) {
    return {lamps_.SetDimmerVolt(channel, volts) ? booth::kSuccess : booth::kParamOutOfRange};
}

VirtualBooth::Reply<GetSensorValues> VirtualBooth::On(GetSensorValues) {
    const SensorReading r = lamps_.Sense();
    return {booth::kSuccess,
            {r.extra, r.frequencyFront, r.frequencyRear, r.relativeFront, r.relativeRear, r.brightnessFront,
             r.brightnessRear, r.power}};
}

VirtualBooth::Reply<PM_GetFirmwareID> VirtualBooth::On(PM_GetFirmwareID) {
    return {booth::kSuccess, records_.setup().powerModuleId};
}

VirtualBooth::Reply<PM_GetCalibData> VirtualBooth::On(PM_GetCalibData) {
    // The loop sets elements 0, 2, 4 and 6 to 1.00, 1.01, 1.02 and 1.03; the elements between them
    // stay zero.
    PmCalibData data{kPmCalibRevision, records_.setup().powerModuleSerial, {}};
    // Gain and offset of the four measuring channels.
    for (int i = 0; i < 4; ++i) data.unusedFloats[2 * i] = 1.0f + 0.01f * static_cast<float>(i);
    return {booth::kSuccess, data};
}

// ---- Records ----

VirtualBooth::Reply<GetLampTestResults> VirtualBooth::On(GetLampTestResults) {
    return {booth::kSuccess, records_.LampTestResults()};
}

VirtualBooth::Reply<GetLampStatistic> VirtualBooth::On(GetLampStatistic, std::uint16_t group) {
    // The range check keeps an out-of-range group away from the lamp model.
    if (group >= kLampGroupCount) return {booth::kParamOutOfRange};
    return {booth::kSuccess, {static_cast<float>(lamps_.Hours(group)), lamps_.Cycles(group)}};
}

VirtualBooth::Reply<GetLampIndex> VirtualBooth::On(GetLampIndex, std::uint8_t group) {
    if (group >= kLampGroupCount) return {booth::kParamOutOfRange};
    // The group is already checked, so LampIndex's at does not throw here.
    return {booth::kSuccess, static_cast<std::uint8_t>(RecordStore::LampIndex(group))};
}

VirtualBooth::Reply<ReadLampDescriptor> VirtualBooth::On(ReadLampDescriptor, std::uint8_t index) {
    const auto d = RecordStore::Descriptor(index);
    if (!d) return {booth::kParamOutOfRange};
    return {booth::kSuccess, {d->flag, d->lampId, d->groupBits, d->name, d->longName}};
}

VirtualBooth::Reply<GetLampEndOfLifeLimits> VirtualBooth::On(GetLampEndOfLifeLimits, std::uint8_t group) {
    if (group >= kLampGroupCount) return {booth::kParamOutOfRange};
    const auto& limit = records_.setup().limits[group];
    return {booth::kSuccess, {limit.hours, limit.cycles, limit.enabled}};
}

VirtualBooth::Reply<GetFilterAndAttenuator> VirtualBooth::On(GetFilterAndAttenuator) {
    return {booth::kSuccess, {records_.setup().filter, records_.setup().attenuator}};
}

VirtualBooth::Reply<GetIntCalibValue> VirtualBooth::On(GetIntCalibValue, std::uint8_t index) {
    const auto value = records_.CalibValue(index);
    if (!value) return {booth::kParamOutOfRange};
    return {booth::kSuccess, *value};
}

VirtualBooth::Reply<GetLampCode> VirtualBooth::On(GetLampCode) { return {booth::kSuccess, records_.LampCodes()}; }

VirtualBooth::Reply<GetSystemSettings> VirtualBooth::On(GetSystemSettings) {
    return {booth::kSuccess, records_.SystemSettings()};
}

VirtualBooth::Reply<GetUserSettings> VirtualBooth::On(GetUserSettings) {
    return {booth::kSuccess, records_.UserSettings()};
}

VirtualBooth::Reply<GetOwnerRecord> VirtualBooth::On(GetOwnerRecord) { return {booth::kSuccess, records_.Owner()}; }

VirtualBooth::Reply<GetProfile> VirtualBooth::On(GetProfile, std::uint8_t index) {
    // An index past the slots reports out of range; a slot in range but empty reports kNoData.
    if (index >= kProfileSlots) return {booth::kParamOutOfRange};
    auto profile = records_.Profile(index);
    if (!profile) return {booth::kNoData};
    return {booth::kSuccess, std::move(profile)};
}

VirtualBooth::Reply<GetOperator> VirtualBooth::On(GetOperator, std::uint8_t index) {
    if (index >= kOperatorSlots) return {booth::kParamOutOfRange};
    auto op = records_.Operator(index);
    if (!op) return {booth::kNoData};
    return {booth::kSuccess, std::move(op)};
}

VirtualBooth::Reply<ReadUserSettings> VirtualBooth::On(ReadUserSettings, std::uint8_t index) {
    // Only user-settings block 0 exists.
    if (index != kUserSettingsIndex) return {booth::kParamOutOfRange};
    Reply<ReadUserSettings> reply{booth::kSuccess};
    // The fields are serialised by WriteRecord and copied to the start of the fixed-size answer.
    const std::vector<std::uint8_t> block = WriteRecord(records_.UserSettingsBlock());
    std::copy(block.begin(), block.end(), reply.answer.begin());
    return reply;
}

VirtualBooth::Reply<ReadSettings> VirtualBooth::On(ReadSettings, std::uint8_t area, std::uint8_t block) {
    if (area >= booth::kSettingsAreas || block >= booth::kSettingsBlocksPerArea) return {booth::kParamOutOfRange};
    // The answer carries the block as currently stored, including earlier writes.
    return {booth::kSuccess, records_.SettingsBlock(area, block)};
}

VirtualBooth::Reply<WriteSettings> VirtualBooth::On(WriteSettings, std::uint8_t area, std::uint8_t block,
                                                    std::uint32_t unlock, const booth::SettingsData& bytes) {
    // The range is checked before the unlock, so a bad area reports out of range even when the
    // unlock is also wrong.
    if (area >= booth::kSettingsAreas || block >= booth::kSettingsBlocksPerArea) return {booth::kParamOutOfRange};
    if (unlock != booth::kSettingsUnlock) return {booth::kErrorNoAccess};
    // The whole block is replaced, and later ReadSettings calls see it for as long as this booth
    // object lives.
    records_.SettingsBlock(area, block) = bytes;
    return {booth::kSuccess};
}
