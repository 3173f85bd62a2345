// The virtual booth's records, read through the real device link: each answer has the
// layout its reader expects, and a healthy booth's values pass the reports' checks.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "sim/scenario.h"
#include "tests/sim/sim_booth.h"
#include "tests/support/failure_of.h"

namespace {

// Index of a later dimmer step, compared with step 0 in Judge.
constexpr int kStep10 = 10;

// The checks the system report and the conformance report apply to the booth's records.
struct ReportVerdicts {
    // Every verdict starts as a pass and Judge only clears it with &=, so one failing lamp fails
    // its whole group.
    bool tungstenPass = true;
    bool flPass = true;
    bool uvPass = true;
    bool dimmerPass = true;
    bool lifePass = true;
};

// Both bounds are inclusive.
bool Within(float value, float low, float high) { return value >= low && value <= high; }

ReportVerdicts Judge(CBoothDevice& device) {
    LampTestResults results;
    device.GetLampTestResults(results);
    ReportVerdicts verdicts;
    for (const auto& lamp : results.tungstenLampProperties) {
        // Every tungsten lamp's relative power must lie strictly between 95 and 105 percent.
        verdicts.tungstenPass &= lamp.relativePower > 95.0f && lamp.relativePower < 105.0f;
    }
    // Every FL lamp gets the percent checks and the dimmer check. Index 3 alone decides uvPass, as
    // the worn UV case shows, and is not held to the brightness range.
    for (int k = 0; k < kFlLamps; ++k) {
        const FlLampProperty& p = results.flLampProperties[k];
        const bool percents = Within(p.percentFront, 50, 150) && Within(p.percentRear, 50, 150);
        if (k == 3) {
            verdicts.uvPass &= percents;
        } else {
            verdicts.flPass &=
                percents && Within(p.brightnessFront, 1000, 3000) && Within(p.brightnessRear, 1000, 3000);
        }
        const auto& steps = results.dimmerCharacteristic[k];
        // The full-light percent is scaled by step kStep10 over step 0. For example, 100 % with
        // steps of 10 and 200 gives 5.
        const float front = p.percentFront * steps[kStep10].front / steps[0].front;
        const float rear = p.percentRear * steps[kStep10].rear / steps[0].rear;
        // Step 0 must exceed 100 on both sides, and the mean of the front and rear scaled values
        // must stay below 8; 5 and 5 pass.
        verdicts.dimmerPass &= steps[0].front > 100 && steps[0].rear > 100 && (front + rear) / 2 < 8.0f;
    }
    for (int group = 0; group < kLampGroups; ++group) {
        const LampStatistic statistic = device.GetLampStatistic(group);
        const LampEndOfLifeLimits limits = device.GetLampEndOfLifeLimits(group);
        // Each group must stay strictly under both its hour limit and its cycle limit.
        verdicts.lifePass &= limits.hours > statistic.hours && statistic.cycles < limits.cycles;
    }
    return verdicts;
}

TEST(SimRecords, IdentityIsConsistentAcrossCommands) {
    SimBooth booth;
    // The test stops here if the link did not open, since every later call needs it.
    ASSERT_TRUE(booth.opened);
    EXPECT_NE(booth.device.GetFirmwareID().find("ORB"), std::string::npos);
    EXPECT_EQ(booth.device.comBufSize(), 4116);

    LampTestResults results;
    // The reader returns the number of bytes it read, which must be the record's full size.
    EXPECT_EQ(booth.device.GetLampTestResults(results), LampTestResults::kSize);
    // Calibration values 1 and 2 match the serial number and the calibration time of the lamp test
    // record; index 3 is refused below.
    EXPECT_EQ(results.serialNumber, booth.device.GetIntCalibValue(1));
    EXPECT_EQ(results.calibrationTime, booth.device.GetIntCalibValue(2));
    // Booth time in seconds, the unit of the record's times.
    const auto now = static_cast<std::int32_t>(booth.boothClock.NowMs() / 1000);
    EXPECT_LT(results.calibrationTime, results.testTime);
    EXPECT_LT(results.testTime, now);
    // The calibration lies within the last 370 days of booth time.
    EXPECT_GT(results.calibrationTime, now - 370 * 86'400);
    EXPECT_EQ(results.lineVoltage, 230);
    const FilterAndAttenuator setting = booth.device.GetFilterAndAttenuator();
    EXPECT_EQ(results.filterIndex, setting.filter);
    EXPECT_EQ(results.attenuatorIndex, setting.attenuator);
    EXPECT_LE(setting.filter, 2);
    EXPECT_LE(setting.attenuator, 4);
    // Group 1's cycle count is the same in its statistic and in the lamp test record.
    EXPECT_EQ(booth.device.GetLampStatistic(1).cycles, results.operatingCycles[1]);

    EXPECT_NE(FailureOf([&] { booth.device.GetIntCalibValue(3); }).find("PARAM_OUT_OF_RANGE"), std::string::npos);
}

TEST(SimRecords, EachLampGroupHasItsDescriptor) {
    SimBooth booth;
    for (int group = 0; group < kLampGroups; ++group) {
        SCOPED_TRACE(testing::Message() << "group " << group);
        // Each group maps to a lamp index, and that lamp's descriptor must have the group's bit
        // set; group 2 needs the bit with value 4.
        const LampDescriptor descriptor = booth.device.ReadLampDescriptor(booth.device.GetLampIndex(group));
        EXPECT_EQ(descriptor.groupBits & (1 << group), 1 << group);
        EXPECT_FALSE(descriptor.name.empty());
        EXPECT_FALSE(descriptor.longName.empty());
    }
    // kLampGroups is one past the last valid group.
    EXPECT_NE(FailureOf([&] { booth.device.GetLampIndex(kLampGroups); }).find("PARAM_OUT_OF_RANGE"), std::string::npos);
}

TEST(SimRecords, HealthyBoothPassesTheReportChecksAndWornLampsFailThem) {
    // Expected verdicts are listed in field order: tungsten, FL, UV, dimmer, life. An empty {}
    // expects all five to pass.
    const struct {
        const char* name;
        const char* scenario;
        ReportVerdicts expected;
    } cases[] = {
        {"healthy", "{}", {}},
        {"worn FL2", R"({"booth": {"lamps": {"FL2": {"wear": 0.45}}}})", {true, false, true, true, true}},
        {"worn UV", R"({"booth": {"lamps": {"UV": {"wear": 0.4}}}})", {true, true, false, true, true}},
        {"worn IncA", R"({"booth": {"lamps": {"IncA": {"wear": 0.9}}}})", {false, true, true, true, true}},
        {"DL at its end of life", R"({"booth": {"lamps": {"DL": {"hours": 1000}}}})", {true, true, true, true, false}},
        {"HZ out of cycles", R"({"booth": {"lamps": {"HZ": {"cycles": 20000}}}})", {true, true, true, true, false}},
    };
    // Each scenario gets a fresh booth, so worn lamps do not carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimBooth booth(ParseScenario(c.scenario));
        const ReportVerdicts got = Judge(booth.device);
        EXPECT_EQ(got.tungstenPass, c.expected.tungstenPass);
        EXPECT_EQ(got.flPass, c.expected.flPass);
        EXPECT_EQ(got.uvPass, c.expected.uvPass);
        EXPECT_EQ(got.dimmerPass, c.expected.dimmerPass);
        EXPECT_EQ(got.lifePass, c.expected.lifePass);
    }
}

TEST(SimRecords, AgeingLampsGiveLessLightTheMoreHoursTheirGroupHas) {
    // FL2's nominal front brightness is 1920 lux, HZ's relative power 100.3 %.
    const struct {
        const char* scenario;
        float fl2Front;
        float hzPower;
    } cases[] = {
        {R"({"booth": {"lamps": {"FL2": {"hours": 1000, "ageing": 0.03}, "HZ": {"hours": 200, "ageing": 0.01}}}})",
         1920 * 0.7f, 100.3f * 0.98f},
        {R"({"booth": {"lamps": {"FL2": {"hours": 2000, "ageing": 0.03, "wear": 0.5}}}})", 1920 * 0.4f * 0.5f, 100.3f},
        {R"({"booth": {"lamps": {"FL2": {"hours": 5000, "ageing": 0.03}}}})", 0, 100.3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        SimBooth booth(ParseScenario(c.scenario));
        LampTestResults results;
        booth.device.GetLampTestResults(results);
        // The expected values follow 1 - ageing × hours / 100. 1000 h at 0.03 gives 0.7, 2000 h
        // gives 0.4 and then half of that for the wear of 0.5, and 5000 h falls below zero and
        // shows as 0. HZ at 200 h and 0.01 gives 0.98.
        EXPECT_NEAR(results.flLampProperties[1].brightnessFront, c.fl2Front, 0.01f);
        EXPECT_NEAR(results.tungstenLampProperties[2].relativePower, c.hzPower, 0.001f);
        EXPECT_NEAR(results.flLampProperties[0].brightnessFront, 2150, 0.01f) << "FL1 does not age";
    }
}

TEST(SimRecords, PeopleSlotsHaveDataOrAnswerNoData) {
    SimBooth booth;
    // The current operator and profile slots come from the user settings.
    const UserSettings current = booth.device.GetUserSettings();
    OperatorRecord op;
    ProfileRecord profile;
    ASSERT_TRUE(booth.device.GetOperator(current.currentOperator, op));
    ASSERT_TRUE(booth.device.GetProfile(current.currentProfile, profile));
    EXPECT_EQ(op.alias, "TOM");
    EXPECT_TRUE(op.isMale);
    EXPECT_EQ(op.yearOfBirth, 1979);
    EXPECT_EQ(profile.name, "PROOF D50");
    EXPECT_EQ(profile.luxSettings, (std::array<std::int32_t, 3>{2000, 2000, 2000}));

    // A slot without data answers false and leaves the record as it was.
    OperatorRecord untouched;
    untouched.alias = "kept";
    EXPECT_FALSE(booth.device.GetOperator(2, untouched));
    EXPECT_EQ(untouched.alias, "kept");
    // Profile slot 7 has no data either, while slot 8 below is out of range.
    EXPECT_FALSE(booth.device.GetProfile(7, profile));
    // Slot 0 holds data for a female operator.
    EXPECT_TRUE(booth.device.GetOperator(0, op));
    EXPECT_FALSE(op.isMale);

    // OrbRemote21 has no name for the empty slot's status.
    SimBooth v21({}, Edition::OrbRemote21);
    // The OrbRemote21 edition throws for the empty operator slot and shows the raw status number,
    // where the other edition returned false.
    EXPECT_EQ(FailureOf([&] { v21.device.GetOperator(2, op); }),
              "GetOperator failed\r\nwrong result code \r\nCMD: 0x7721\r\nERR: 0x332f  CMD: 0x7721");
    EXPECT_EQ(FailureOf([&] { booth.device.GetProfile(8, profile); }),
              "GetProfile failed\r\nwrong result code \r\nCMD: 0x7720\r\nPARAM_OUT_OF_RANGE");
}

TEST(SimRecords, BlocksHoldTheirTextsAndSettings) {
    SimBooth booth;
    const OwnerRecord owner = booth.device.GetOwnerRecord();
    EXPECT_EQ(owner.companyName, "Acme Print GmbH");
    EXPECT_EQ(owner.remarks, "virtual booth");
    const LampCodes codes = booth.device.GetLampCode();
    EXPECT_EQ(codes.codes[0], "D65-1850L");
    EXPECT_EQ(codes.codes[14], "HZ 2300K");
    const SystemSettings system = booth.device.GetSystemSettings();
    EXPECT_NE(system.autoDlUv, 0);
    EXPECT_EQ(system.dimControlMode, 0);

    UserSettingsBlock block{};
    booth.device.ReadUserSettings(0, block);
    // The block starts with a zero-terminated text.
    const std::string text(reinterpret_cast<const char*>(block.data()));
    EXPECT_NE(text.find("PROF"), std::string::npos);
    // Settings are 16-bit little-endian values, low byte first; bytes 0xD0 and 0x07 at 352 give
    // 2000.
    EXPECT_EQ(block[80] | block[81] << 8, 1);  // UV automatic
    EXPECT_EQ(block[82] | block[83] << 8, 1);  // lux mode
    EXPECT_EQ(block[352] | block[353] << 8, 2000);

    // A scenario text with no profile name replaces the text at the start of the block.
    const Scenario noProfile = ParseScenario(R"({"booth": {"userSettingsText": "DEFAULT"}})");
    SimBooth other(noProfile);
    other.device.ReadUserSettings(0, block);
    // The string ends at the first zero byte, so anything after the text does not take part in the
    // comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data())), "DEFAULT");
}

TEST(SimRecords, SettingsBlocksRoundTripAndNeedTheUnlockWord) {
    SimBooth booth;
    std::array<std::uint8_t, kSettingsBlockSize> original{};
    std::array<std::uint8_t, kSettingsBlockSize> written{};
    std::array<std::uint8_t, kSettingsBlockSize> read{};
    // Arguments 2 and 15 pick the block; a first argument of 3 is refused below.
    booth.device.ReadSettings(2, 15, original);
    // 255 - i wraps through the byte range, so neighbouring bytes always differ.
    for (std::size_t i = 0; i < written.size(); ++i) written[i] = static_cast<std::uint8_t>(255 - i);
    booth.device.WriteSettings(2, 15, written);
    booth.device.ReadSettings(2, 15, read);
    EXPECT_EQ(read, written);
    // Block 14 is unchanged, so the write reached only its own block.
    booth.device.ReadSettings(2, 14, read);
    EXPECT_NE(read, written);
    // The written pattern differs from the booth's own data, so the round trip shows a real write.
    EXPECT_NE(original, written);

    // The same request with another unlock word leaves the block alone.
    booth.device.StartRequest(0x7727);
    booth.device.PutByte(2);
    booth.device.PutByte(15);
    booth.device.PutLong(0x12345678);
    booth.device.PutBytes(original.data(), kSettingsBlockSize);
    EXPECT_EQ(FailureOf([&] { booth.device.Exchange(1000); }), "wrong result code \r\nCMD: 0x7727\r\nERROR_NO_ACCESS");
    // The block still holds the earlier write.
    booth.device.ReadSettings(2, 15, read);
    EXPECT_EQ(read, written);

    EXPECT_EQ(FailureOf([&] { booth.device.ReadSettings(3, 0, read); }),
              "could not ReadSettingswrong result code \r\nCMD: 0x7726\r\nPARAM_OUT_OF_RANGE");
}

TEST(SimRecords, LampHoursAndCyclesGrowWhileALampBurns) {
    SimBooth booth;
    const LampStatistic before = booth.device.GetLampStatistic(4);
    // Switching FL3 on counts one cycle for group 4, whose hours then grow with booth time.
    booth.device.SetLampState(0x0080);  // FL3
    // 90 minutes of booth time are 1.5 hours.
    booth.boothClock.Advance(90 * 60 * 1000);
    const LampStatistic burning = booth.device.GetLampStatistic(4);
    EXPECT_NEAR(burning.hours - before.hours, 1.5, 1e-3);
    EXPECT_EQ(burning.cycles, before.cycles + 1);
    // After lamp state 0x0020, another hour of booth time adds no hours.
    booth.device.SetLampState(0x0020);
    booth.boothClock.Advance(60 * 60 * 1000);
    EXPECT_NEAR(booth.device.GetLampStatistic(4).hours, burning.hours, 1e-3);
}

TEST(SimRecords, ACycleCounterAtItsTopStaysThere) {
    // The cycle count starts at the largest 32-bit int, and switching the lamp on leaves it there
    // rather than wrapping.
    SimBooth booth(ParseScenario(R"({"booth": {"lamps": {"FL3": {"cycles": 2147483647}}}})"));
    booth.device.SetLampState(0x0080);  // FL3
    EXPECT_EQ(booth.device.GetLampStatistic(4).cycles, 2147483647);
}

// What OrbRemote21's lamp test measures and how it judges it.
TEST(SimMeasuring, SensorsFollowTheLampAndTheDimmer) {
    const struct {
        const char* name;
        const char* scenario;
        bool pass;
    } cases[] = {
        {"healthy", "{}", true},
        {"worn FL1", R"({"booth": {"lamps": {"FL1": {"wear": 0.4}}}})", false},
        {"worn DL", R"({"booth": {"lamps": {"DL": {"wear": 0.9}}}})", false},
    };
    // The FL states are each measured at two dimmer settings, the tungsten states once each.
    const std::uint16_t flCodes[] = {0x0008, 0x0004, 0x0080};
    const std::uint16_t tungstenCodes[] = {0x0010, 0x0040, 0x0001};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimBooth booth(ParseScenario(c.scenario), Edition::OrbRemote21);
        bool pass = true;
        for (const std::uint16_t code : flCodes) {
            booth.device.SetLampState(code);
            // Both dimmer channels are set to 10.5 V for full light, then to 0.5 V for the dimmed
            // reading.
            booth.device.SetDimmerVolt(2, 10.5f);
            booth.device.SetDimmerVolt(1, 10.5f);
            const SensorValues full = booth.device.GetSensorValues();
            booth.device.SetDimmerVolt(2, 0.5f);
            booth.device.SetDimmerVolt(1, 0.5f);
            const SensorValues dimmed = booth.device.GetSensorValues();
            // Full light uses the same brightness range as the report check; dimmed, each relative
            // value must be at most 5 percent.
            pass &= Within(full.brightnessFront, 1000, 3000) && Within(full.brightnessRear, 1000, 3000);
            pass &= dimmed.relativeFront <= 5.0f && dimmed.relativeRear <= 5.0f;
            // Dimming must lower the front frequency and the power.
            EXPECT_LT(dimmed.frequencyFront, full.frequencyFront) << "lamp state " << code;
            EXPECT_GT(full.power, dimmed.power) << "lamp state " << code;
        }
        for (const std::uint16_t code : tungstenCodes) {
            booth.device.SetLampState(code);
            const SensorValues values = booth.device.GetSensorValues();
            // Tungsten lamps pass only strictly between 95 and 105 percent, judged on the front
            // value alone.
            pass &= values.relativeFront > 95.0f && values.relativeFront < 105.0f;
            EXPECT_GT(values.power, 0) << "lamp state " << code;
        }
        // With lamp state 0x0020 the front sensor frequency reads 0.
        booth.device.SetLampState(0x0020);
        EXPECT_EQ(booth.device.GetSensorValues().frequencyFront, 0);
        EXPECT_EQ(pass, c.pass);
    }
}

TEST(SimMeasuring, RefusesUnknownStatesAndVoltages) {
    SimBooth booth({}, Edition::OrbRemote21);
    // Lamp state 0x0003 is refused.
    EXPECT_EQ(FailureOf([&] { booth.device.SetLampState(0x0003); }),
              "could not SetLampState\r\nwrong result code \r\nCMD: 0x77d1\r\nPARAM_OUT_OF_RANGE");
    // Channel 3 is refused, and 11.0 V on channel 1 is too high where 10.5 V passed above.
    EXPECT_EQ(FailureOf([&] { booth.device.SetDimmerVolt(3, 5.0f); }),
              "could not SetDimmerVolt \r\nwrong result code \r\nCMD: 0x7753\r\nPARAM_OUT_OF_RANGE");
    EXPECT_NE(FailureOf([&] { booth.device.SetDimmerVolt(1, 11.0f); }).find("PARAM_OUT_OF_RANGE"), std::string::npos);
    EXPECT_NE(booth.device.PM_GetFirmwareID().find("PM"), std::string::npos);
    EXPECT_EQ(booth.device.PM_GetCalibData().serialNumber, 5678);
}

}  // namespace
