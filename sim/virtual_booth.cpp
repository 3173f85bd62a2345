#include "sim/virtual_booth.h"

#include <algorithm>

#include "sim/booth_protocol.h"
#include "sim/frame.h"

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// Open attempts a restarting board stays off the bus.
constexpr int kOpensWhileRestarting = 2;
constexpr std::size_t kFrameHeader = 4;
// A test cycle of the firmware test mode advances this far on each step request.
constexpr int kTestStep = 25;
constexpr std::uint16_t kTestStart = 0xE0;
constexpr std::uint16_t kTestStop = 0xE1;
constexpr std::uint16_t kTestPoll = 0xE2;
constexpr std::uint8_t kUserSettingsIndex = 0;
constexpr std::int32_t kPmCalibRevision = 3;

// The boot loader knows only what loading firmware needs; the firmware cannot load itself.
bool Knows(bool inBootLoader, std::uint16_t code) {
    switch (code) {
        case booth::kGetFirmwareId:
        case booth::kComBufSize:
        case booth::kBootLoader:
        case booth::kReboot:
            return true;
        case booth::kDownload:
        case booth::kProgNand:
            return inBootLoader;
        default:
            return !inBootLoader;
    }
}

}  // namespace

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
    if (!isOpen_ || requestLength < 2) return false;
    const auto code = static_cast<std::uint16_t>(request[0] << 8 | request[1]);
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

    std::uint16_t status = booth::kSuccess;
    std::vector<std::uint8_t> payload;
    if (effect.status) {
        status = *effect.status;
    } else if (!Knows(firmware_.inBootLoader(), code)) {
        status = booth::kUnknownCommand;
    } else {
        RequestReader reader(request + 2, requestLength - 2);
        payload = Answer(code, reader, status);
        if (status != booth::kSuccess) payload.clear();
    }
    const std::uint16_t echo = effect.wrongEcho ? static_cast<std::uint16_t>(code + 1) : code;
    answer[0] = static_cast<unsigned char>(echo >> 8);
    answer[1] = static_cast<unsigned char>(echo);
    answer[2] = static_cast<unsigned char>(status >> 8);
    answer[3] = static_cast<unsigned char>(status);
    std::copy(payload.begin(), payload.end(), answer + kFrameHeader);
    answerLength = static_cast<int>(kFrameHeader + payload.size());

    if (status == booth::kSuccess && (code == booth::kReboot || code == booth::kBootLoader)) DropLink();
    return true;
}

std::vector<std::uint8_t> VirtualBooth::Answer(std::uint16_t code, RequestReader& request, std::uint16_t& status) {
    switch (code) {
        case booth::kGetFirmwareId:
        case booth::kComBufSize:
        case booth::kBootLoader:
        case booth::kDownload:
        case booth::kProgNand:
        case booth::kReboot:
            return AnswerFirmware(code, request, status);
        case booth::kGetLcdData:
        case booth::kKeyboardEvent:
        case booth::kTestCommand:
        case booth::kWriteText:
            return AnswerPanel(code, request, status);
        case booth::kSetLampState:
        case booth::kSetDimmerVolt:
        case booth::kGetSensorValues:
        case booth::kPmGetFirmwareId:
        case booth::kPmGetCalibData:
            return AnswerMeasuring(code, request, status);
        default:
            return AnswerRecords(code, request, status);
    }
}

std::vector<std::uint8_t> VirtualBooth::AnswerFirmware(std::uint16_t code, RequestReader& request,
                                                       std::uint16_t& status) {
    std::vector<std::uint8_t> out;
    AnswerWriter write(out);
    switch (code) {
        case booth::kGetFirmwareId:
            if (request.complete()) write.Text(firmware_.Identification());
            break;
        case booth::kComBufSize:
            if (request.complete()) write.Long(FirmwareStore::kComBufSize);
            break;
        case booth::kBootLoader: {
            const std::uint32_t unlock = request.Long();
            if (!request.complete()) break;
            if (unlock != booth::kBootLoaderUnlock)
                status = booth::kErrorNoAccess;
            else
                firmware_.StartBootLoaderNext();
            return out;
        }
        case booth::kDownload: {
            const int kind = request.Byte();
            const std::uint32_t offset = request.Long();
            const std::uint32_t count = request.Long();
            const std::vector<std::uint8_t> bytes = request.Bytes(count);
            if (request.complete())
                status = firmware_.Download(kind, offset, bytes);
            else if (count > FirmwareStore::kComBufSize)
                status = booth::kParamOutOfRange;
            else
                break;
            return out;
        }
        case booth::kProgNand: {
            const int kind = request.Byte();
            const std::uint32_t length = request.Long();
            if (!request.complete()) break;
            status = firmware_.ProgNand(kind, length);
            return out;
        }
        case booth::kReboot:
            if (request.complete()) firmware_.StartFirmwareNext();
            break;
    }
    if (!request.complete()) status = booth::kNotAllRead;
    return out;
}

std::vector<std::uint8_t> VirtualBooth::AnswerPanel(std::uint16_t code, RequestReader& request, std::uint16_t& status) {
    std::vector<std::uint8_t> out;
    AnswerWriter write(out);
    switch (code) {
        case booth::kGetLcdData:
            if (request.complete()) out = panel_.Render();
            break;
        case booth::kKeyboardEvent: {
            const std::uint16_t key = request.Word();
            if (request.complete() && !panel_.Key(key)) status = booth::kParamOutOfRange;
            break;
        }
        case booth::kWriteText: {
            const std::string text = request.Text();
            if (request.complete()) panel_.ShowMessage(text);
            break;
        }
        case booth::kTestCommand: {
            const std::uint16_t testCode = request.Word();
            std::array<std::uint32_t, 4> values{};
            for (auto& value : values) value = request.Long();
            const float real1 = request.Float();
            const float real2 = request.Float();
            const std::string text = request.Text();
            if (!request.complete()) break;
            if (testCode == kTestStart) {
                testRunning_ = true;
                testProgress_ = 0;
            } else if (testCode == kTestStop) {
                testRunning_ = false;
            } else if (testCode == kTestPoll) {
                if (testRunning_) testProgress_ += kTestStep;
            } else {
                status = booth::kParamOutOfRange;
                break;
            }
            // The answer is the request's record with the cycle's progress in percent.
            write.Word(testCode);
            write.Long(static_cast<std::uint32_t>(testProgress_));
            for (std::size_t i = 1; i < values.size(); ++i) write.Long(values[i]);
            write.Float(real1);
            write.Float(real2);
            write.Text(testRunning_ ? "test cycle running" : "test cycle stopped");
            break;
        }
    }
    if (!request.complete()) status = booth::kNotAllRead;
    return out;
}

std::vector<std::uint8_t> VirtualBooth::AnswerMeasuring(std::uint16_t code, RequestReader& request,
                                                        std::uint16_t& status) {
    std::vector<std::uint8_t> out;
    AnswerWriter write(out);
    const BoothSetup& setup = records_.setup();
    switch (code) {
        case booth::kSetLampState: {
            const std::uint16_t state = request.Word();
            if (request.complete() && !lamps_.SetLampState(state)) status = booth::kParamOutOfRange;
            break;
        }
        case booth::kSetDimmerVolt: {
            const int channel = request.Byte();
            const float volts = request.Float();
            if (request.complete() && !lamps_.SetDimmerVolt(channel, volts)) status = booth::kParamOutOfRange;
            break;
        }
        case booth::kGetSensorValues: {
            if (!request.complete()) break;
            const SensorReading reading = lamps_.Sense();
            for (const float value : reading.extra) write.Float(value);
            write.Word(reading.frequencyFront);
            write.Word(reading.frequencyRear);
            write.Float(reading.relativeFront);
            write.Float(reading.relativeRear);
            write.Float(reading.brightnessFront);
            write.Float(reading.brightnessRear);
            write.Float(reading.power);
            break;
        }
        case booth::kPmGetFirmwareId:
            if (request.complete()) write.Text(setup.powerModuleId);
            break;
        case booth::kPmGetCalibData:
            if (!request.complete()) break;
            write.Long(kPmCalibRevision);
            write.Long(static_cast<std::uint32_t>(setup.powerModuleSerial));
            // Gain and offset of the four measuring channels.
            for (int i = 0; i < 4; ++i) {
                write.Float(1.0f + 0.01f * static_cast<float>(i));
                write.Float(0.0f);
            }
            break;
    }
    if (!request.complete()) status = booth::kNotAllRead;
    return out;
}

std::vector<std::uint8_t> VirtualBooth::AnswerRecords(std::uint16_t code, RequestReader& request,
                                                      std::uint16_t& status) {
    std::vector<std::uint8_t> out;
    AnswerWriter write(out);
    const BoothSetup& setup = records_.setup();
    const auto lampGroup = [&](int group) {
        if (group >= kLampGroupCount) status = booth::kParamOutOfRange;
        return group < kLampGroupCount;
    };
    switch (code) {
        case booth::kGetLampTestResults:
            if (request.complete()) out = records_.LampTestResults();
            break;
        case booth::kGetLampStatistic: {
            const int group = request.Word();
            if (!request.complete() || !lampGroup(group)) break;
            write.Float(static_cast<float>(lamps_.Hours(group)));
            write.Long(static_cast<std::uint32_t>(lamps_.Cycles(group)));
            break;
        }
        case booth::kGetLampIndex: {
            const int group = request.Byte();
            if (request.complete() && lampGroup(group))
                write.Byte(static_cast<unsigned>(RecordStore::LampIndex(group)));
            break;
        }
        case booth::kReadLampDescriptor: {
            const int index = request.Byte();
            if (!request.complete()) break;
            const auto descriptor = RecordStore::Descriptor(index);
            if (!descriptor) {
                status = booth::kParamOutOfRange;
                break;
            }
            write.Byte(descriptor->flag ? 1 : 0);
            write.Byte(descriptor->lampId);
            write.Byte(descriptor->groupBits);
            write.Text(descriptor->name);
            write.Text(descriptor->longName);
            break;
        }
        case booth::kGetLampEndOfLifeLimits: {
            const int group = request.Byte();
            if (!request.complete() || !lampGroup(group)) break;
            write.Word(setup.limits[group].hours);
            write.Word(setup.limits[group].cycles);
            write.Byte(setup.limits[group].enabled ? 1 : 0);
            break;
        }
        case booth::kGetFilterAndAttenuator:
            if (!request.complete()) break;
            write.Byte(setup.filter);
            write.Byte(setup.attenuator);
            break;
        case booth::kGetIntCalibValue: {
            const int index = request.Byte();
            if (!request.complete()) break;
            const auto value = records_.CalibValue(index);
            if (value)
                write.Long(static_cast<std::uint32_t>(*value));
            else
                status = booth::kParamOutOfRange;
            break;
        }
        case booth::kGetLampCode:
            if (request.complete()) out = records_.LampCodes();
            break;
        case booth::kGetSystemSettings:
            if (request.complete()) out = records_.SystemSettings();
            break;
        case booth::kGetUserSettings:
            if (request.complete()) out = records_.UserSettings();
            break;
        case booth::kGetOwnerRecord:
            if (request.complete()) out = records_.Owner();
            break;
        case booth::kGetProfile:
        case booth::kGetOperator: {
            const int index = request.Byte();
            if (!request.complete()) break;
            const int slots = code == booth::kGetProfile ? kProfileSlots : kOperatorSlots;
            if (index >= slots) {
                status = booth::kParamOutOfRange;
                break;
            }
            const auto block = code == booth::kGetProfile ? records_.Profile(index) : records_.Operator(index);
            if (block)
                out = *block;
            else
                status = booth::kNoData;
            break;
        }
        case booth::kReadUserSettings: {
            const int index = request.Byte();
            if (!request.complete()) break;
            if (index == kUserSettingsIndex)
                out = records_.UserSettingsBlock();
            else
                status = booth::kParamOutOfRange;
            break;
        }
        case booth::kReadSettings:
        case booth::kWriteSettings: {
            const int area = request.Byte();
            const int block = request.Byte();
            const bool writing = code == booth::kWriteSettings;
            const std::uint32_t unlock = writing ? request.Long() : 0;
            const std::vector<std::uint8_t> bytes =
                writing ? request.Bytes(kSettingsBlockBytes) : std::vector<std::uint8_t>{};
            if (!request.complete()) break;
            if (area >= kSettingsAreas || block >= kSettingsBlocksPerArea) {
                status = booth::kParamOutOfRange;
            } else if (!writing) {
                out = records_.SettingsBlock(area, block);
            } else if (unlock != booth::kSettingsUnlock) {
                status = booth::kErrorNoAccess;
            } else {
                records_.SettingsBlock(area, block) = bytes;
            }
            break;
        }
        default:
            status = booth::kUnknownCommand;
            return out;
    }
    if (!request.complete()) status = booth::kNotAllRead;
    return out;
}
