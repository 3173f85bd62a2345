/*
 * Builds answers for the report and lamp-test commands from its public fields and from the lamp
 * state and dimmer voltage last sent. It sets each answer through Answer and then passes the
 * request to ScriptedBooth::UsbCmdType1. Lamp state and voltage are the only state carried between
 * calls, so sensor readings depend on the order of SetLampState, SetDimmerVolt and
 * GetSensorValues. Numbers in answers are big-endian, while the user settings block stores its
 * numbers little-endian.
 */
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fakes/scripted_booth.h"

// A booth for the text reports and the lamp test: each lamp group and each lamp index answers
// with its own record, and the sensors follow the lamp switched on and the last dimmer voltage,
// so a report made from it can be written out by hand. Any answer can still be scripted.
class V21Booth : public ScriptedBooth {
public:
    // Command codes are the first two request bytes read big-endian.
    static constexpr std::uint16_t kGetFirmwareId = 0x7701;
    static constexpr std::uint16_t kGetIntCalibValue = 0x77DE;
    static constexpr std::uint16_t kGetFilterAndAttenuator = 0x77EA;
    static constexpr std::uint16_t kGetLampIndex = 0x77EC;
    static constexpr std::uint16_t kReadLampDescriptor = 0x77E8;
    static constexpr std::uint16_t kGetLampEndOfLifeLimits = 0x77EE;
    static constexpr std::uint16_t kGetLampStatistic = 0x77D9;
    static constexpr std::uint16_t kReadUserSettings = 0x77E0;
    static constexpr std::uint16_t kSetLampState = 0x77D1;
    static constexpr std::uint16_t kSetDimmerVolt = 0x7753;
    static constexpr std::uint16_t kGetSensorValues = 0x77D8;
    static constexpr std::uint16_t kPmGetFirmwareId = 0x7550;
    static constexpr std::uint16_t kPmGetCalibData = 0x7556;
    static constexpr std::uint16_t kWriteText = 0x77F1;

    // Returned by GetIntCalibValue when its parameter byte is 1; any other parameter returns
    // calibrationTime.
    std::int32_t serialNumber = 42;
    std::int32_t calibrationTime = 1'690'000'000;  // 22.07.2023 UTC
    // Returned as-is by GetFilterAndAttenuator; tests set values such as filter 3 or attenuator 5
    // to see the facts refused.
    std::uint8_t filter = 1;
    std::uint8_t attenuator = 2;
    // Copied to the start of the user settings block with no terminator of its own; when shorter
    // than the block, the block's zero fill ends it.
    std::string settingsText = "USER PROFILE A";
    std::uint16_t refusedCode = 0;  // a command answered with UNKNOWN_CMD

    bool UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                     int timeout) override {
        const std::vector<std::uint8_t> in(request, request + requestLength);
        // Commands below read further bytes, such as in[2] to in[6], without checking
        // requestLength, so each request must carry the bytes its command reads.
        const std::uint16_t code = static_cast<std::uint16_t>(in[0] << 8 | in[1]);
        std::vector<std::uint8_t> out;
        bool known = true;
        switch (code) {
            case kGetFirmwareId:
                Text(out, "ORB-LB FW V2.10.7Mar 17 2012");
                break;
            case kGetIntCalibValue:
                Long(out, in[2] == 1 ? static_cast<std::uint32_t>(serialNumber)
                                     : static_cast<std::uint32_t>(calibrationTime));
                break;
            case kGetFilterAndAttenuator:
                out = {filter, attenuator};
                break;
            case kGetLampIndex:
                // Parameter n gives lamp index n + 10, so the descriptor table below needs indices
                // from 10 to 16.
                out = {static_cast<std::uint8_t>(in[2] + 10)};
                break;
            case kReadLampDescriptor: {
                const int index = in[2];
                const std::uint8_t bits[] = {0x01, 0x02, 0x12, 0x08, 0x10, 0x20, 0x40};
                // A descriptor is a 1, the index, a bit from the table, then two zero-terminated
                // texts.
                out = {1, static_cast<std::uint8_t>(index), bits[index - 10]};
                Text(out, "N" + std::to_string(index));
                Text(out, "Lamp " + std::to_string(index));
                break;
            }
            case kGetLampEndOfLifeLimits: {
                const int group = in[2];
                // Group 4's limit of 100 equals its statistic of exactly 100.0 below.
                Word(out, group == 4 ? 100 : 2000);  // group 4 has burnt exactly its limit
                Word(out, 20000);
                // Group 6 ends with 0, every other group with 1.
                out.push_back(group == 6 ? 0 : 1);
                break;
            }
            case kGetLampStatistic: {
                // The statistic takes its group from the second parameter byte, unlike the limits,
                // which use the first.
                const int group = in[3];
                // Hours are sent as the float's bit pattern: 100.5 + group (103.5 for group 3),
                // and 100.0 for group 4; the count is 1000 + group.
                Long(out, std::bit_cast<std::uint32_t>(group == 4 ? 100.0f : 100.5f + static_cast<float>(group)));
                Long(out, static_cast<std::uint32_t>(1000 + group));
                break;
            }
            case kReadUserSettings:
                out = UserSettingsBlock();
                break;
            case kSetLampState:
                // Both parameter bytes are kept as the lamp state that Sensors branches on.
                lampState_ = static_cast<std::uint16_t>(in[2] << 8 | in[3]);
                break;
            case kSetDimmerVolt:
                volts_ =
                    std::bit_cast<float>(static_cast<std::uint32_t>(in[3] << 24 | in[4] << 16 | in[5] << 8 | in[6]));
                break;
            case kGetSensorValues:
                out = Sensors();
                break;
            case kPmGetFirmwareId:
                Text(out, "PM V1.02");
                break;
            case kPmGetCalibData:
                Long(out, 0);
                Long(out, 5678);
                // Two longs, then eight zero longs: 40 bytes in all.
                out.resize(out.size() + 8 * 4, 0);
                break;
            default:
                known = false;
        }
        // refusedCode takes precedence over a known answer and also applies to codes missing from
        // the switch. Codes neither known nor refused get no Answer here and keep whatever the
        // script holds.
        if (code == refusedCode) {
            Answer(code, {.status = 0x3302});
        } else if (known) {
            Answer(code, {out});
        }
        return ScriptedBooth::UsbCmdType1(request, requestLength, answer, answerLength, timeout);
    }

private:
    // Most significant byte first, as the answers are read.
    static void Word(std::vector<std::uint8_t>& out, std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    }
    static void Long(std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    static void Float(std::vector<std::uint8_t>& out, float v) { Long(out, std::bit_cast<std::uint32_t>(v)); }
    static void Text(std::vector<std::uint8_t>& out, const std::string& text) {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    // Writes in place, least significant byte first, unlike the appending big-endian helpers.
    static void LittleLong(std::vector<std::uint8_t>& block, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) block[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    std::vector<std::uint8_t> UserSettingsBlock() const {
        // 384 zero bytes; the offsets set below are its only other contents.
        std::vector<std::uint8_t> block(384, 0);
        std::copy(settingsText.begin(), settingsText.end(), block.begin());
        block[80] = 1;  // UV automatic
        block[82] = 2;  // dim control by voltage
        block[84] = 0;  // English
        const float volts[] = {8.5f, 8.0f, 7.5f};
        const std::uint32_t lux[] = {2000, 1800, 1600};
        for (int i = 0; i < 3; ++i) {
            // Three voltages go at 336, 340 and 344, and three lux values at 352, 356 and 360.
            LittleLong(block, 336 + 4 * i, std::bit_cast<std::uint32_t>(volts[i]));
            LittleLong(block, 352 + 4 * i, lux[i]);
        }
        return block;
    }

    // Fluorescent lamps scale with the dimmer voltage; FL-UV reads a tenth of the brightness.
    // The tungsten lamps: DL passes, IncA sits on the lower bound (fails), HZ just passes.
    std::vector<std::uint8_t> Sensors() const {
        // Sixteen zero bytes come first; the two words and five floats are appended after them,
        // for 40 bytes in all.
        std::vector<std::uint8_t> out(4 * 4, 0);
        float relative = 0, relativeRear = 0, bright = 0, brightRear = 0, power = 0;
        std::uint16_t front = 0, rear = 0;
        const bool ultraviolet = lampState_ == 0x0002;
        if (lampState_ == 0x0008 || lampState_ == 0x0004 || lampState_ == 0x0080 || ultraviolet) {
            // At 0.5 V: front 1,000, rear 900, relative values 5.0 and 4.75, brightness 100 and 95
            // (10 and 9.5 for UV).
            front = static_cast<std::uint16_t>(2000 * volts_);
            rear = static_cast<std::uint16_t>(front - 100);
            relative = volts_ * 10;
            relativeRear = volts_ * 9.5f;
            bright = (ultraviolet ? 20 : 200) * volts_;
            brightRear = (ultraviolet ? 19 : 190) * volts_;
            power = 36;
        } else if (lampState_ == 0x0010) {
            bright = 1500, relative = 100, power = 60;
        } else if (lampState_ == 0x0040) {
            bright = 1200, relative = 95, power = 100;
        } else if (lampState_ == 0x0001) {
            bright = 800, relative = 104.5f, power = 40;
        }
        Word(out, front);
        Word(out, rear);
        for (const float v : {relative, relativeRear, bright, brightRear, power}) Float(out, v);
        return out;
    }

    // Stays 0 until a SetLampState arrives, and with state 0 no branch matches, so every reading
    // is zero.
    std::uint16_t lampState_ = 0;
    float volts_ = 0;
};
