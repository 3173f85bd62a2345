// Walks the command table: every command it lists is answered by the virtual booth where the
// booth knows it, refused where it does not, and decoded by the trace reader.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <string>

#include "device/answer_fields.h"
#include "device/booth_device.h"
#include "device/device_error.h"
#include "protocol/booth_protocol.h"
#include "sim/virtual_booth.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/scripted_booth.h"

namespace {

// The status the booth answers to the bare command code, in firmware or in its boot loader.
std::uint16_t StatusOfBareRequest(std::uint16_t code, bool inBootLoader) {
    Scenario scenario;
    scenario.startInBootLoader = inBootLoader;
    VirtualBooth booth(scenario);
    booth.Open(0);
    std::array<unsigned char, 2> request{static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    std::array<unsigned char, 4096> answer{};
    int answerLength = 0;
    EXPECT_TRUE(booth.UsbCmdType1(request.data(), request.size(), answer.data(), answerLength, 1000));
    EXPECT_GE(answerLength, 4);
    return static_cast<std::uint16_t>(answer[2] << 8 | answer[3]);
}

TEST(CommandTable, TheVirtualBoothAnswersEachCommandWhereTheBoothKnowsIt) {
    for (const booth::CommandInfo& command : booth::Commands()) {
        for (const bool inBootLoader : {false, true}) {
            SCOPED_TRACE(std::string(command.name) + (inBootLoader ? " in the boot loader" : " in the firmware"));
            const bool known = command.known == booth::Known::Everywhere ||
                               (command.known == booth::Known::InBootLoader) == inBootLoader;
            const std::uint16_t status = StatusOfBareRequest(command.code, inBootLoader);
            if (known) {
                EXPECT_NE(status, booth::kUnknownCommand);
            } else {
                EXPECT_EQ(status, booth::kUnknownCommand);
            }
        }
    }
}

// Over an answer of zeros long enough for any command, the trace reader shows the fields of
// every answer that has some, and only the exchange's checks for the rest.
TEST(CommandTable, TheTraceReaderDecodesEachCommandsAnswer) {
    const std::set<std::string> withoutFields{"BootLoader",    "Reboot",        "Download",        "ProgNand",
                                              "KeyboardEvent", "WriteText",     "SetLampState",    "SetDimmerVolt",
                                              "ReadSettings",  "WriteSettings", "ReadUserSettings"};
    for (const booth::CommandInfo& command : booth::Commands()) {
        SCOPED_TRACE(command.name);
        ScriptedBooth booth;
        booth.Queue({.payload = std::vector<std::uint8_t>(2048)});
        FakeClock clock;
        CBoothDevice device(booth, clock, Edition::OrbRemote);
        std::unique_ptr<LcdPicture> lcd;
        try {
            EXPECT_EQ(AnswerFields(device, command.code, command.timeoutMs, lcd).empty(),
                      withoutFields.contains(command.name));
        } catch (const DeviceError& error) {
            ADD_FAILURE() << error.text();
        }
        EXPECT_EQ(lcd != nullptr, command.code == 0x780E);
    }
}

// Each text of a list is printed as its characters.
TEST(CommandTable, TheTraceReaderPrintsTheLampCodes) {
    VirtualBooth booth;
    booth.Open(0);
    FakeClock clock;
    CBoothDevice device(booth, clock, Edition::OrbRemote);
    std::unique_ptr<LcdPicture> lcd;
    EXPECT_TRUE(AnswerFields(device, 0x7725, 1000, lcd).starts_with("[D65-1850L D65-1850R TL84 F11 "));
}

TEST(CommandTable, NamesAndCodesFindEachOther) {
    for (const booth::CommandInfo& command : booth::Commands()) {
        EXPECT_EQ(booth::CommandName(command.code), command.name);
        EXPECT_EQ(booth::CommandByName(command.name), command.code);
    }
    EXPECT_EQ(booth::CommandName(0x1234), "");
    EXPECT_EQ(booth::CommandByName("0x7720"), 0x7720);
    EXPECT_EQ(booth::CommandByName("NoSuchCommand"), std::nullopt);
}

}  // namespace
