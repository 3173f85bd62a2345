/*
 * Checks that ReadRecord decodes raw booth byte blocks into LampTestResults, ProfileRecord,
 * OwnerRecord, LampCodes, SystemSettings and UserSettings field by field. Each block is built with
 * LampTestBlock setters at named offsets or from literal bytes, then read once and compared field
 * by field. The cases cover each field's offset, little-endian byte order, sign extension of
 * 32-bit fields, unsigned widening of 8- and 16-bit fields, and where fixed-width text slots end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/booth_records.h"
#include "tests/support/lamp_test_block.h"

namespace {

// Distinct values everywhere, so a field read from its neighbour's offset shows.
TEST(LampTestResultsBlock, EveryFieldIsReadFromItsOffset) {
    // Offset 0 holds a filler word that the record skips, so the record's fields start at 4.
    LampTestBlock block;
    block
        .U32(0, 0xDEADBEEF)  // not part of the record
        .S32(4, 1337009459)
        .S32(8, 42)
        .S32(12, 1325376000)
        .S32(16, -7)
        .U8(20, 3)
        .U8(21, 1)
        .U16(22, 0xE6);  // 230 V
    // Each value grows with g and adds g itself, so group 2 gets 300.75 hours and 3002 cycles, and
    // a read from another group's offset returns a different number.
    for (int g = 0; g < kLampGroups; ++g) {
        block.F32(LampTestBlock::Hours(g), 100.25f * (g + 1)).S32(LampTestBlock::Cycles(g), 1000 * (g + 1) + g);
    }
    for (int k = 0; k < kFlLamps; ++k) {
        for (int s = 0; s < kDimSteps; ++s) {
            // Each dimmer step is two 16-bit words, front then rear. Lamp 1 step 4 gets 20104
            // front and 30104 rear, so swapped or shifted words show.
            block.U16(LampTestBlock::Dimmer(k, s), 20000 + 100 * k + s)
                .U16(LampTestBlock::Dimmer(k, s) + 2, 30000 + 100 * k + s);
        }
        // Four floats per FL lamp, in the order the checks below pair them: brightness front,
        // rear, then percent front, rear.
        block.F32(LampTestBlock::FlLamp(k), 1000.5f + k)
            .F32(LampTestBlock::FlLamp(k) + 4, 2000.5f + k)
            .F32(LampTestBlock::FlLamp(k) + 8, 50.25f + k)
            .F32(LampTestBlock::FlLamp(k) + 12, 60.25f + k);
    }
    // Each tungsten lamp has three floats: brightness, relative power and power.
    for (int t = 0; t < kTungstenLamps; ++t) {
        block.F32(LampTestBlock::Tungsten(t), 700.5f + t)
            .F32(LampTestBlock::Tungsten(t) + 4, 99.5f + t)
            .F32(LampTestBlock::Tungsten(t) + 8, 40.5f + t);
    }

    // The whole block is read once, and every check below compares against the values written
    // above.
    const LampTestResults r = ReadRecord<LampTestResults>(block.bytes.data());
    EXPECT_EQ(r.testTime, 1337009459);
    EXPECT_EQ(r.serialNumber, 42);
    EXPECT_EQ(r.calibrationTime, 1325376000);
    EXPECT_EQ(r.powerModuleSerial, -7);
    EXPECT_EQ(r.attenuatorIndex, 3);
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.lineVoltage, 230);
    for (int g = 0; g < kLampGroups; ++g) {
        // Exact float equality holds here because both sides evaluate the same float expression.
        EXPECT_EQ(r.operatingHours[g], 100.25f * (g + 1)) << "group " << g;
        EXPECT_EQ(r.operatingCycles[g], 1000 * (g + 1) + g) << "group " << g;
    }
    for (int k = 0; k < kFlLamps; ++k) {
        for (int s = 0; s < kDimSteps; ++s) {
            EXPECT_EQ(r.dimmerCharacteristic[k][s].front, 20000 + 100 * k + s) << "lamp " << k << " step " << s;
            EXPECT_EQ(r.dimmerCharacteristic[k][s].rear, 30000 + 100 * k + s) << "lamp " << k << " step " << s;
        }
        EXPECT_EQ(r.flLampProperties[k].brightnessFront, 1000.5f + k);
        EXPECT_EQ(r.flLampProperties[k].brightnessRear, 2000.5f + k);
        EXPECT_EQ(r.flLampProperties[k].percentFront, 50.25f + k);
        EXPECT_EQ(r.flLampProperties[k].percentRear, 60.25f + k);
    }
    for (int t = 0; t < kTungstenLamps; ++t) {
        EXPECT_EQ(r.tungstenLampProperties[t].brightness, 700.5f + t);
        EXPECT_EQ(r.tungstenLampProperties[t].relativePower, 99.5f + t);
        EXPECT_EQ(r.tungstenLampProperties[t].power, 40.5f + t);
    }
}

// The literal bytes of one record head, as the booth sends them.
TEST(LampTestResultsBlock, NegativeValuesAndHighBytesKeepTheirSigns) {
    // The rest of the block stays zero. Only the head and group 6's cycle count are checked.
    std::vector<std::uint8_t> block(LampTestResults::kSize, 0);
    // Fields are little-endian: 0x39 0x30 0x00 0x00 is 0x3039, which is 12345.
    const std::uint8_t head[] = {0,    0,    0,    0,     //
                                 0xFF, 0xFF, 0xFF, 0xFF,  // test time -1
                                 0x00, 0x00, 0x00, 0x80,  // serial INT32_MIN
                                 0x9C, 0xFF, 0xFF, 0xFF,  // calibration time -100
                                 0x39, 0x30, 0x00, 0x00,  // power module 12345
                                 0xFF, 0x05,              // attenuator 255, filter 5
                                 0xFF, 0xFF};             // 65535 V
    std::memcpy(block.data(), head, sizeof head);
    // FE FF FF FF is 0xFFFFFFFE, which reads as -2 only if the cycle count is signed.
    block[LampTestBlock::Cycles(6)] = 0xFE;  // -2
    block[LampTestBlock::Cycles(6) + 1] = 0xFF;
    block[LampTestBlock::Cycles(6) + 2] = 0xFF;
    block[LampTestBlock::Cycles(6) + 3] = 0xFF;
    const LampTestResults r = ReadRecord<LampTestResults>(block.data());
    EXPECT_EQ(r.testTime, -1);
    EXPECT_EQ(r.serialNumber, INT32_MIN);
    EXPECT_EQ(r.calibrationTime, -100);
    EXPECT_EQ(r.powerModuleSerial, 12345);
    // The byte 0xFF must come out as 255, not -1, so the index fields widen as unsigned.
    EXPECT_EQ(r.attenuatorIndex, 255);
    EXPECT_EQ(r.filterIndex, 5);
    EXPECT_EQ(r.lineVoltage, 65535);
    EXPECT_EQ(r.operatingCycles[6], -2);
}

// Takes the block by value, copies text's bytes into it at offset without a terminating zero, and
// returns the changed copy.
std::vector<std::uint8_t> WithText(std::vector<std::uint8_t> block, int offset, const std::string& text) {
    std::memcpy(block.data() + offset, text.data(), text.size());
    return block;
}

// A slot's text ends at its first 0 byte, or at the slot's end when it holds none.
TEST(TextSlots, EndAtTheirFirstZeroOrAtTheSlotEnd) {
    // The 16-character name fills its slot from byte 16 to byte 31 with no zero, so the text
    // written at 32 must not leak into it.
    auto profile = WithText(std::vector<std::uint8_t>(ProfileRecord::kSize, 0), 16, "D65 viewing 1234");
    profile = WithText(profile, 32, "not the name");  // group A follows the slot directly
    // Lux settings are 32-bit little-endian values at 192, 196 and 200: E8 03 is 1000, FF FF FF FF
    // is -1 and D0 07 is 2000.
    profile[192] = 0xE8;                              // FL1 lux 1000
    profile[193] = 0x03;
    profile[196] = 0xFF;  // FL2 lux -1
    profile[197] = 0xFF;
    profile[198] = 0xFF;
    profile[199] = 0xFF;
    profile[200] = 0xD0;  // FL3 lux 2000
    profile[201] = 0x07;
    const ProfileRecord p = ReadRecord<ProfileRecord>(profile.data());
    EXPECT_EQ(p.name, "D65 viewing 1234");
    EXPECT_EQ(p.luxSettings[0], 1000);
    EXPECT_EQ(p.luxSettings[1], -1);
    EXPECT_EQ(p.luxSettings[2], 2000);

    auto owner = WithText(std::vector<std::uint8_t>(OwnerRecord::kSize, 0), 0, "Acme Prints");
    // The department slot starts at 16 and its first byte stays 0, so text at 19 lies past its end
    // and the field reads empty.
    owner = WithText(owner, 16 + 3, "hidden");  // after the department's first 0 byte
    // Remarks fill all 16 bytes of the slot at 64, so the slot's end, not a zero byte, ends that
    // text.
    owner = WithText(owner, 64, "sixteen chars!!!");
    owner = WithText(owner, 80, "6th");
    const OwnerRecord o = ReadRecord<OwnerRecord>(owner.data());
    EXPECT_EQ(o.companyName, "Acme Prints");
    EXPECT_EQ(o.department, "");
    EXPECT_EQ(o.remarks, "sixteen chars!!!");
    EXPECT_EQ(o.sixthText, "6th");

    auto codes = WithText(std::vector<std::uint8_t>(LampCodes::kSize, 0), 0, "L-100");
    // Code slots are 16 bytes each, so slot 14 starts at 224 and is filled to its end. Slot 1
    // stays all zero and reads empty.
    codes = WithText(codes, 14 * 16, "LAST-SLOT-CODE-X");
    const LampCodes c = ReadRecord<LampCodes>(codes.data());
    EXPECT_EQ(c.codes[0], "L-100");
    EXPECT_EQ(c.codes[1], "");
    EXPECT_EQ(c.codes[14], "LAST-SLOT-CODE-X");
}

TEST(SmallBlocks, SettingsAndCurrentIndexes) {
    // 0x00 0x01 reads as 0x100, so autoDlUv is a 16-bit little-endian field at 0. The next two
    // zero bytes give dimControlMode 0.
    const std::uint8_t system[SystemSettings::kSize] = {0x00, 0x01, 0x00, 0x00};
    const SystemSettings s = ReadRecord<SystemSettings>(system);
    EXPECT_EQ(s.autoDlUv, 0x100);
    EXPECT_EQ(s.dimControlMode, 0);

    // currentProfile is a signed 16-bit field, so FF FF reads as -1. The trailing 9s fill the
    // block and are not checked.
    const std::uint8_t user[UserSettings::kSize] = {0x02, 0x00, 0xFF, 0xFF, 9, 9, 9, 9, 9, 9, 9, 9};
    const UserSettings u = ReadRecord<UserSettings>(user);
    EXPECT_EQ(u.currentOperator, 2);
    EXPECT_EQ(u.currentProfile, -1);
}

}  // namespace
