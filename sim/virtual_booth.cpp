#include "sim/virtual_booth.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <type_traits>

#include "protocol/booth_protocol.h"
#include "sim/frame.h"

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Open attempts a restarting board stays off the bus.
constexpr int kOpensWhileRestarting = 2;
// A test cycle of the firmware test mode advances this far on each step request.
constexpr int kTestProgressPerStep = 25;
constexpr std::uint8_t kUserSettingsIndex = 0;
constexpr std::int32_t kPmCalibRevision = 3;

// Reading a request's parameters by the types of a handler's arguments.
void Read(RequestReader& request, std::uint8_t& value) { value = request.Byte(); }
void Read(RequestReader& request, std::uint16_t& value) { value = request.Word(); }
void Read(RequestReader& request, std::uint32_t& value) { value = request.Long(); }
void Read(RequestReader& request, float& value) { value = request.Float(); }
void Read(RequestReader& request, std::string& value) { value = request.Text(); }
template <std::size_t N>
void Read(RequestReader& request, std::array<std::uint8_t, N>& value) {
    const std::vector<std::uint8_t> bytes = request.Bytes(N);
    if (bytes.size() == N) std::copy(bytes.begin(), bytes.end(), value.begin());
}

std::vector<std::uint8_t> Payload(const std::string& text) {
    std::vector<std::uint8_t> out;
    AnswerWriter(out).Text(text);
    return out;
}

// Reads the handler's parameters in order; a request that is short or too long is refused
// before the handler runs, so no handler acts on half a request.
template <class Booth, class Reply, class... Params>
std::function<Reply(Booth&, RequestReader&)> Parsed(Reply (Booth::*handler)(Params...)) {
    return [handler](Booth& booth, RequestReader& request) -> Reply {
        std::tuple<std::remove_cvref_t<Params>...> parameters;
        std::apply([&](auto&... parameter) { (Read(request, parameter), ...); }, parameters);
        if (!request.complete()) return {booth::kNotAllRead, {}};
        return std::apply([&](auto&... parameter) { return (booth.*handler)(parameter...); }, parameters);
    };
}

}  // namespace

// Where each command is known comes from the command table; here only who answers it.
struct VirtualBooth::Handler {
    std::uint16_t code;
    std::function<Reply(VirtualBooth&, RequestReader&)> answer;
};

const VirtualBooth::Handler* VirtualBooth::FindHandler(std::uint16_t code) {
    static const Handler handlers[] = {
        {booth::kGetFirmwareId, Parsed(&VirtualBooth::GetFirmwareId)},
        {booth::kComBufSize, Parsed(&VirtualBooth::ComBufSize)},
        {booth::kBootLoader, Parsed(&VirtualBooth::BootLoader)},
        {booth::kReboot, Parsed(&VirtualBooth::Reboot)},
        // A chunk's length is among its parameters, so it reads its own request.
        {booth::kDownload, &VirtualBooth::Download},
        {booth::kProgNand, Parsed(&VirtualBooth::ProgNand)},
        {booth::kGetLcdData, Parsed(&VirtualBooth::GetLcdData)},
        {booth::kKeyboardEvent, Parsed(&VirtualBooth::KeyboardEvent)},
        {booth::kWriteText, Parsed(&VirtualBooth::WriteText)},
        {booth::kTestCommand, Parsed(&VirtualBooth::TestCommand)},
        {booth::kSetLampState, Parsed(&VirtualBooth::SetLampState)},
        {booth::kSetDimmerVolt, Parsed(&VirtualBooth::SetDimmerVolt)},
        {booth::kGetSensorValues, Parsed(&VirtualBooth::GetSensorValues)},
        {booth::kPmGetFirmwareId, Parsed(&VirtualBooth::PmGetFirmwareId)},
        {booth::kPmGetCalibData, Parsed(&VirtualBooth::PmGetCalibData)},
        {booth::kGetLampTestResults, Parsed(&VirtualBooth::GetLampTestResults)},
        {booth::kGetLampStatistic, Parsed(&VirtualBooth::GetLampStatistic)},
        {booth::kGetLampIndex, Parsed(&VirtualBooth::GetLampIndex)},
        {booth::kReadLampDescriptor, Parsed(&VirtualBooth::ReadLampDescriptor)},
        {booth::kGetLampEndOfLifeLimits, Parsed(&VirtualBooth::GetLampEndOfLifeLimits)},
        {booth::kGetFilterAndAttenuator, Parsed(&VirtualBooth::GetFilterAndAttenuator)},
        {booth::kGetIntCalibValue, Parsed(&VirtualBooth::GetIntCalibValue)},
        {booth::kGetLampCode, Parsed(&VirtualBooth::GetLampCode)},
        {booth::kGetSystemSettings, Parsed(&VirtualBooth::GetSystemSettings)},
        {booth::kGetUserSettings, Parsed(&VirtualBooth::GetUserSettings)},
        {booth::kGetOwnerRecord, Parsed(&VirtualBooth::GetOwnerRecord)},
        {booth::kGetProfile, Parsed(&VirtualBooth::GetProfile)},
        {booth::kGetOperator, Parsed(&VirtualBooth::GetOperator)},
        {booth::kReadUserSettings, Parsed(&VirtualBooth::ReadUserSettings)},
        {booth::kReadSettings, Parsed(&VirtualBooth::ReadSettings)},
        {booth::kWriteSettings, Parsed(&VirtualBooth::WriteSettings)},
    };
    for (const Handler& handler : handlers) {
        if (handler.code == code) return &handler;
    }
    return nullptr;
}

VirtualBooth::VirtualBooth() : VirtualBooth(Scenario{}) {}

VirtualBooth::VirtualBooth(const Scenario& scenario, SimClock& clock)
    : clock_(clock),
      answerDelayMs_(scenario.answerDelayMs),
      faults_(scenario),
      lamps_(clock, scenario.setup.lamps),
      records_(scenario.setup, lamps_, (clock.NowMs() - scenario.setup.lastTestAgeDays * kMsPerDay) / 1000),
      firmware_(clock, scenario.setup.firmwareId, scenario.setup.bootLoaderId, scenario.startInBootLoader),
      panel_(clock, lamps_, records_, firmware_) {}

int VirtualBooth::Open(short) {
    if (faults_.RefuseOpen()) return 0;
    if (restartOpensLeft_ > 0) {
        --restartOpensLeft_;
        return 0;
    }
    isOpen_ = true;
    return 1;
}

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
    if (!isOpen_ || !requestCode) return false;
    const std::uint16_t code = *requestCode;
    const FaultInjector::Effect effect = faults_.OnExchange(code);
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

    Reply reply{booth::kUnknownCommand, {}};
    const booth::CommandInfo* command = booth::FindCommand(code);
    const Handler* handler = FindHandler(code);
    const bool inBootLoader = firmware_.inBootLoader();
    if (effect.status) {
        reply.status = *effect.status;
    } else if (command && handler &&
               (command->known == booth::Known::Everywhere ||
                (command->known == booth::Known::InBootLoader) == inBootLoader)) {
        RequestReader reader(request + booth::kCommandCodeSize, requestLength - booth::kCommandCodeSize);
        reply = handler->answer(*this, reader);
        if (reply.status != booth::kSuccess) reply.payload.clear();
    }
    const std::uint16_t echo = effect.wrongEcho ? static_cast<std::uint16_t>(code + 1) : code;
    answer[0] = static_cast<unsigned char>(echo >> 8);
    answer[1] = static_cast<unsigned char>(echo);
    answer[2] = static_cast<unsigned char>(reply.status >> 8);
    answer[3] = static_cast<unsigned char>(reply.status);
    std::copy(reply.payload.begin(), reply.payload.end(), answer + booth::kAnswerHeaderSize);
    answerLength = static_cast<int>(booth::kAnswerHeaderSize + reply.payload.size());
    if (effect.answerBytes) answerLength = std::min(answerLength, *effect.answerBytes);

    if (reply.status == booth::kSuccess && (code == booth::kReboot || code == booth::kBootLoader)) DropLink();
    return true;
}

// ---- Firmware loading ----

VirtualBooth::Reply VirtualBooth::GetFirmwareId() { return {booth::kSuccess, Payload(firmware_.Identification())}; }

VirtualBooth::Reply VirtualBooth::ComBufSize() {
    Reply reply{booth::kSuccess, {}};
    AnswerWriter(reply.payload).Long(FirmwareStore::kComBufSize);
    return reply;
}

VirtualBooth::Reply VirtualBooth::BootLoader(std::uint32_t unlock) {
    if (unlock != booth::kBootLoaderUnlock) return {booth::kErrorNoAccess, {}};
    firmware_.StartBootLoaderNext();
    return {booth::kSuccess, {}};
}

VirtualBooth::Reply VirtualBooth::Download(RequestReader& request) {
    const int kind = request.Byte();
    const std::uint32_t offset = request.Long();
    const std::uint32_t count = request.Long();
    const std::vector<std::uint8_t> bytes = request.Bytes(count);
    if (request.complete()) return {firmware_.Download(kind, offset, bytes), {}};
    // A chunk larger than the command buffer cannot have arrived whole.
    return {count > FirmwareStore::kComBufSize ? booth::kParamOutOfRange : booth::kNotAllRead, {}};
}

VirtualBooth::Reply VirtualBooth::ProgNand(std::uint8_t kind, std::uint32_t length) {
    return {firmware_.ProgNand(kind, length), {}};
}

VirtualBooth::Reply VirtualBooth::Reboot() {
    firmware_.StartFirmwareNext();
    return {booth::kSuccess, {}};
}

// ---- Front panel ----

VirtualBooth::Reply VirtualBooth::GetLcdData() { return {booth::kSuccess, panel_.Render()}; }

VirtualBooth::Reply VirtualBooth::KeyboardEvent(std::uint16_t key) {
    return {panel_.Key(key) ? booth::kSuccess : booth::kParamOutOfRange, {}};
}

VirtualBooth::Reply VirtualBooth::WriteText(const std::string& text) {
    panel_.ShowMessage(text);
    return {booth::kSuccess, {}};
}

VirtualBooth::Reply VirtualBooth::TestCommand(std::uint16_t testCode, std::uint32_t, std::uint32_t value1,
                                              std::uint32_t value2, std::uint32_t value3, float real1, float real2,
                                              const std::string&) {
    if (testCode == booth::kTestStart) {
        testRunning_ = true;
        testProgress_ = 0;
    } else if (testCode == booth::kTestStop) {
        testRunning_ = false;
    } else if (testCode == booth::kTestStep) {
        if (testRunning_) testProgress_ += kTestProgressPerStep;
    } else {
        return {booth::kParamOutOfRange, {}};
    }
    // The answer is the request's record with the cycle's progress in percent.
    Reply reply{booth::kSuccess, {}};
    AnswerWriter write(reply.payload);
    write.Word(testCode);
    write.Long(static_cast<std::uint32_t>(testProgress_));
    write.Long(value1);
    write.Long(value2);
    write.Long(value3);
    write.Float(real1);
    write.Float(real2);
    write.Text(testRunning_ ? "test cycle running" : "test cycle stopped");
    return reply;
}

// ---- Measuring and the power module ----

VirtualBooth::Reply VirtualBooth::SetLampState(std::uint16_t state) {
    return {lamps_.SetLampState(state) ? booth::kSuccess : booth::kParamOutOfRange, {}};
}

VirtualBooth::Reply VirtualBooth::SetDimmerVolt(std::uint8_t channel, float volts) {
    return {lamps_.SetDimmerVolt(channel, volts) ? booth::kSuccess : booth::kParamOutOfRange, {}};
}

VirtualBooth::Reply VirtualBooth::GetSensorValues() {
    Reply reply{booth::kSuccess, {}};
    AnswerWriter write(reply.payload);
    const SensorReading reading = lamps_.Sense();
    for (const float value : reading.extra) write.Float(value);
    write.Word(reading.frequencyFront);
    write.Word(reading.frequencyRear);
    write.Float(reading.relativeFront);
    write.Float(reading.relativeRear);
    write.Float(reading.brightnessFront);
    write.Float(reading.brightnessRear);
    write.Float(reading.power);
    return reply;
}

VirtualBooth::Reply VirtualBooth::PmGetFirmwareId() {
    return {booth::kSuccess, Payload(records_.setup().powerModuleId)};
}

VirtualBooth::Reply VirtualBooth::PmGetCalibData() {
    Reply reply{booth::kSuccess, {}};
    AnswerWriter write(reply.payload);
    write.Long(kPmCalibRevision);
    write.Long(static_cast<std::uint32_t>(records_.setup().powerModuleSerial));
    // Gain and offset of the four measuring channels.
    for (int i = 0; i < 4; ++i) {
        write.Float(1.0f + 0.01f * static_cast<float>(i));
        write.Float(0.0f);
    }
    return reply;
}

// ---- Records ----

VirtualBooth::Reply VirtualBooth::GetLampTestResults() { return {booth::kSuccess, records_.LampTestResults()}; }

VirtualBooth::Reply VirtualBooth::GetLampStatistic(std::uint16_t group) {
    if (group >= kLampGroupCount) return {booth::kParamOutOfRange, {}};
    Reply reply{booth::kSuccess, {}};
    AnswerWriter write(reply.payload);
    write.Float(static_cast<float>(lamps_.Hours(group)));
    write.Long(static_cast<std::uint32_t>(lamps_.Cycles(group)));
    return reply;
}

VirtualBooth::Reply VirtualBooth::GetLampIndex(std::uint8_t group) {
    if (group >= kLampGroupCount) return {booth::kParamOutOfRange, {}};
    Reply reply{booth::kSuccess, {}};
    AnswerWriter(reply.payload).Byte(static_cast<unsigned>(RecordStore::LampIndex(group)));
    return reply;
}

VirtualBooth::Reply VirtualBooth::ReadLampDescriptor(std::uint8_t index) {
    const auto descriptor = RecordStore::Descriptor(index);
    if (!descriptor) return {booth::kParamOutOfRange, {}};
    Reply reply{booth::kSuccess, {}};
    AnswerWriter write(reply.payload);
    write.Byte(descriptor->flag ? 1 : 0);
    write.Byte(descriptor->lampId);
    write.Byte(descriptor->groupBits);
    write.Text(descriptor->name);
    write.Text(descriptor->longName);
    return reply;
}

VirtualBooth::Reply VirtualBooth::GetLampEndOfLifeLimits(std::uint8_t group) {
    if (group >= kLampGroupCount) return {booth::kParamOutOfRange, {}};
    const auto& limit = records_.setup().limits[group];
    Reply reply{booth::kSuccess, {}};
    AnswerWriter write(reply.payload);
    write.Word(limit.hours);
    write.Word(limit.cycles);
    write.Byte(limit.enabled ? 1 : 0);
    return reply;
}

VirtualBooth::Reply VirtualBooth::GetFilterAndAttenuator() {
    Reply reply{booth::kSuccess, {}};
    AnswerWriter write(reply.payload);
    write.Byte(records_.setup().filter);
    write.Byte(records_.setup().attenuator);
    return reply;
}

VirtualBooth::Reply VirtualBooth::GetIntCalibValue(std::uint8_t index) {
    const auto value = records_.CalibValue(index);
    if (!value) return {booth::kParamOutOfRange, {}};
    Reply reply{booth::kSuccess, {}};
    AnswerWriter(reply.payload).Long(static_cast<std::uint32_t>(*value));
    return reply;
}

VirtualBooth::Reply VirtualBooth::GetLampCode() { return {booth::kSuccess, records_.LampCodes()}; }

VirtualBooth::Reply VirtualBooth::GetSystemSettings() { return {booth::kSuccess, records_.SystemSettings()}; }

VirtualBooth::Reply VirtualBooth::GetUserSettings() { return {booth::kSuccess, records_.UserSettings()}; }

VirtualBooth::Reply VirtualBooth::GetOwnerRecord() { return {booth::kSuccess, records_.Owner()}; }

VirtualBooth::Reply VirtualBooth::GetProfile(std::uint8_t index) {
    if (index >= kProfileSlots) return {booth::kParamOutOfRange, {}};
    auto block = records_.Profile(index);
    if (!block) return {booth::kNoData, {}};
    return {booth::kSuccess, std::move(*block)};
}

VirtualBooth::Reply VirtualBooth::GetOperator(std::uint8_t index) {
    if (index >= kOperatorSlots) return {booth::kParamOutOfRange, {}};
    auto block = records_.Operator(index);
    if (!block) return {booth::kNoData, {}};
    return {booth::kSuccess, std::move(*block)};
}

VirtualBooth::Reply VirtualBooth::ReadUserSettings(std::uint8_t index) {
    if (index != kUserSettingsIndex) return {booth::kParamOutOfRange, {}};
    return {booth::kSuccess, records_.UserSettingsBlock()};
}

VirtualBooth::Reply VirtualBooth::ReadSettings(std::uint8_t area, std::uint8_t block) {
    if (area >= booth::kSettingsAreas || block >= booth::kSettingsBlocksPerArea) return {booth::kParamOutOfRange, {}};
    return {booth::kSuccess, records_.SettingsBlock(area, block)};
}

VirtualBooth::Reply VirtualBooth::WriteSettings(std::uint8_t area, std::uint8_t block, std::uint32_t unlock,
                                                const std::array<std::uint8_t, booth::kSettingsBlockSize>& bytes) {
    if (area >= booth::kSettingsAreas || block >= booth::kSettingsBlocksPerArea) return {booth::kParamOutOfRange, {}};
    if (unlock != booth::kSettingsUnlock) return {booth::kErrorNoAccess, {}};
    records_.SettingsBlock(area, block).assign(bytes.begin(), bytes.end());
    return {booth::kSuccess, {}};
}
