// Scenario files: the faults they inject reach the programs as the device link's texts.
#include "sim/scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/sim/sim_booth.h"
#include "tests/support/failure_of.h"

namespace {

// Each case builds a fresh SimBooth from its own scenario, so a fault never carries into the next
// case.
TEST(SimScenario, InjectedFaultsGiveTheDeviceLinksTexts) {
    const struct {
        const char* name;
        const char* scenario;
        std::function<void(CBoothDevice&)> action;
        const char* failure;
    } cases[] = {
        {"status word", R"({"faults": [{"command": "GetSystemSettings", "status": "0x3320"}]})",
         [](CBoothDevice& d) { d.GetSystemSettings(); },
         "GetSystemSettings failed\r\nwrong result code \r\nCMD: 0x7722\r\nERROR_PWR_MODULE_COM"},
        {"status word by code", R"({"faults": [{"command": "0x77F2", "status": 13099}]})",
         [](CBoothDevice& d) {
             LampTestResults r;
             d.GetLampTestResults(r);
         },
         "GetLampTestResults failed\r\nwrong result code \r\nCMD: 0x77f2\r\nERROR_NO_ACCESS"},
        {"wrong echo", R"({"faults": [{"command": "GetFirmwareID", "wrongEcho": true}]})",
         [](CBoothDevice& d) { d.GetFirmwareID(); }, "could not GetFirmwareID \r\nwrong cmdCode"},
        {"transport failure", R"({"faults": [{"command": "GetLcdData", "transportFailure": true}]})",
         [](CBoothDevice& d) {
             auto picture = std::make_unique<LcdPicture>();
             d.GetLcdPicture(*picture);
         },
         "could read LCD data \r\ncould read LCD data \r\nUSB ERROR \r\n"},
        {"fault once, then healthy",
         R"({"faults": [{"command": "GetLampStatistic", "status": "0x3329", "after": 1, "times": 1}]})",
         [](CBoothDevice& d) {
             d.GetLampStatistic(0);
             // With after 1 and times 1, call 0 is answered, call 1 fails, and call 2 is answered
             // again. The failing call has its own FailureOf, so the case as a whole reports no
             // failure.
             EXPECT_NE(FailureOf([&] { d.GetLampStatistic(1); }), "(no failure)");
             d.GetLampStatistic(2);
         },
         "(no failure)"},
        {"fault after two good answers",
         R"({"faults": [{"command": "GetLampStatistic", "status": "0x3329", "after": 2}]})",
         [](CBoothDevice& d) {
             // Without "times", the fault starts after two good answers: calls 0 and 1 succeed and
             // call 2 fails.
             d.GetLampStatistic(0);
             d.GetLampStatistic(1);
             d.GetLampStatistic(2);
         },
         "could not GetLampStatistic\r\nwrong result code \r\nCMD: 0x77d9\r\nERROR_DATA_FLASH"},
        {"answer cut to one payload byte", R"({"faults": [{"command": "GetLampTestResults", "shortAnswer": 5}]})",
         [](CBoothDevice& d) {
             LampTestResults r;
             d.GetLampTestResults(r);
         },
         "GetLampTestResults failed\r\nanswer too short \r\n"},
        {"LCD answer of two bytes", R"({"faults": [{"command": "GetLcdData", "shortAnswer": 6}]})",
         [](CBoothDevice& d) {
             auto picture = std::make_unique<LcdPicture>();
             d.GetLcdPicture(*picture);
         },
         "could read LCD data \r\ncould read LCD data \r\nanswer too short \r\n"},
        {"answer later than the timeout", R"({"answerDelayMs": 1000})", [](CBoothDevice& d) { d.comBufSize(); },
         "could not comBufSize \r\nUSB ERROR \r\n"},
        {"answer in time", R"({"answerDelayMs": 999})", [](CBoothDevice& d) { d.comBufSize(); }, "(no failure)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimBooth booth(ParseScenario(c.scenario));
        // Checked first, so any failure text below comes from the action and not from opening.
        EXPECT_TRUE(booth.opened);
        EXPECT_EQ(FailureOf([&] { c.action(booth.device); }), c.failure);
    }
}

// The delay is slept on boothClock, the ManualSimClock given to the driver, not on the device's
// FakeClock. Two exchanges record {250, 250}.
TEST(SimScenario, AnswerDelayPassesOnTheBoothsClock) {
    SimBooth booth(ParseScenario(R"({"answerDelayMs": 250})"));
    booth.device.GetFirmwareID();
    booth.device.GetFirmwareID();
    EXPECT_EQ(booth.boothClock.sleeps, (std::vector<int>{250, 250}));
}

// afterExchanges 2 lets the next two GetFirmwareID calls through, and the link drops after them.
// backAfterOpens 3 makes three TryOpen calls fail and the fourth succeed.
TEST(SimScenario, LostLinkComesBackAfterTheNamedOpenAttempts) {
    SimBooth booth(ParseScenario(R"({"linkLoss": {"afterExchanges": 2, "backAfterOpens": 3}})"));
    booth.device.GetFirmwareID();
    booth.device.GetFirmwareID();
    EXPECT_EQ(FailureOf([&] { booth.device.GetFirmwareID(); }), "could not GetFirmwareID \r\nUSB ERROR \r\n");
    EXPECT_EQ(FailureOf([&] { booth.device.GetFirmwareID(); }), "could not GetFirmwareID \r\nUSB ERROR \r\n");
    EXPECT_FALSE(booth.device.TryOpen());
    EXPECT_FALSE(booth.device.TryOpen());
    EXPECT_FALSE(booth.device.TryOpen());
    EXPECT_TRUE(booth.device.TryOpen());
    EXPECT_NE(booth.device.GetFirmwareID().find("ORB"), std::string::npos);
    // The link goes once.
    for (int i = 0; i < 10; ++i) booth.device.comBufSize();
}

// What the reader says when it refuses a scenario, or "(accepted)".
std::string RefusalOf(const char* scenario) {
    // The parsed scenario is discarded. Only ScenarioError is caught, so any other exception
    // leaves the test.
    try {
        ParseScenario(scenario);
    } catch (const ScenarioError& error) {
        return error.what();
    }
    return "(accepted)";
}

// Each expected text need only appear inside the refusal, so the messages may carry more detail.
TEST(SimScenario, MistakesAreNamed) {
    const struct {
        const char* scenario;
        const char* named;
    } cases[] = {
        {R"({"fault": []})", "unknown key \"fault\" in the scenario"},
        {R"({"faults": [{"command": "GetProfil", "status": "0x3302"}]})", "faults[0].command"},
        {R"({"faults": [{"command": "GetProfile"}]})", "exactly one of"},
        {R"({"faults": [{"command": "GetProfile", "status": "0x3302", "wrongEcho": true}]})", "exactly one of"},
        {R"({"booth": {"lamps": {"FL4": {}}}})", "unknown key \"FL4\" in booth.lamps"},
        {R"({"booth": {"lamps": {"FL1": {"wear": 2}}}})", "booth.lamps.FL1.wear"},
        {R"({"booth": {"lamps": {"HZ": {"ageing": -0.1}}}})", "booth.lamps.HZ.ageing"},
        {R"({"booth": {"operators": [null, null, null, null, null, null, null, null, null]}})", "booth.operators"},
        {R"({"booth": {"serialNumber": "x"}})", "type must be number"},
        {R"({"booth": )", "parse error"},
        // Numbers that do not fit their field; a fraction's conversion would be undefined.
        {R"({"answerDelayMs": 1e100})", "\"answerDelayMs\" is out of range: 1e+100"},
        {R"({"booth": {"serialNumber": 2147483648}})", "\"serialNumber\" is out of range"},
        {R"({"booth": {"serialNumber": -2147483649.0}})", "\"serialNumber\" is out of range"},
        {R"({"booth": {"flLux": [2000, 1e300, 2000]}})", "\"flLux\" is out of range"},
        {R"({"booth": {"filter": -1}})", "\"filter\" is out of range"},
        {R"({"booth": {"lamps": {"FL1": {"limitHours": 65536}}}})", "\"limitHours\" is out of range"},
        {R"({"booth": {"profiles": [{"lux": [1, 2, 3e10]}]}})", "\"lux\" is out of range"},
        {R"({"faults": [{"command": 4294967297, "wrongEcho": true}]})", "faults[0].command"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const std::string refusal = RefusalOf(c.scenario);
        // The refusal is streamed on failure so the actual message shows beside the missing text.
        EXPECT_NE(refusal.find(c.named), std::string::npos) << refusal;
    }
}

// A number up to either end of its field is taken, a fraction cut off as ever.
TEST(SimScenario, NumbersUpToTheEndsOfTheirFieldsAreTaken) {
    // Fractions are cut toward zero. 2147483647.9 becomes 2147483647 and -2147483648.9 becomes
    // -2147483648, both still within int. 255 and 65535 are the top ends here, while 256 or 65536
    // are refused in MistakesAreNamed.
    SimBooth booth(ParseScenario(R"({"booth": {
        "serialNumber": 2147483647.9, "powerModuleSerial": -2147483648.9, "filter": 255, "attenuator": 0,
        "lamps": {"FL1": {"limitHours": 65535, "limitCycles": 0}}}})"));
    // GetIntCalibValue(1) gives the booth's serialNumber, as the 42 in the next test shows too.
    EXPECT_EQ(booth.device.GetIntCalibValue(1), 2147483647);
    EXPECT_EQ(booth.device.PM_GetCalibData().serialNumber, -2147483648);
    const FilterAndAttenuator setting = booth.device.GetFilterAndAttenuator();
    EXPECT_EQ(setting.filter, 255);
    EXPECT_EQ(setting.attenuator, 0);
    const LampEndOfLifeLimits limits = booth.device.GetLampEndOfLifeLimits(1);
    EXPECT_EQ(limits.hours, 65535);
    EXPECT_EQ(limits.cycles, 0);
}

TEST(SimScenario, RecordsTakeTheScenariosValues) {
    SimBooth booth(ParseScenario(R"({"booth": {
        "serialNumber": 42, "filter": 2, "attenuator": 4,
        "owner": ["Lab North", "Print", "Room 5", "ORB-LB", "", ""],
        "operators": [null, {"alias": "EVE", "male": false}],
        "profiles": [{"name": "NIGHT", "lux": [900, 800, 700]}],
        "currentOperator": 1, "currentProfile": 0}})"));
    EXPECT_EQ(booth.device.GetIntCalibValue(1), 42);
    EXPECT_EQ(booth.device.GetFilterAndAttenuator().attenuator, 4);
    EXPECT_EQ(booth.device.GetOwnerRecord().companyName, "Lab North");
    OperatorRecord op;
    // operators[0] is null, so slot 0 holds no operator and GetOperator reports false.
    EXPECT_FALSE(booth.device.GetOperator(0, op));
    ASSERT_TRUE(booth.device.GetOperator(1, op));
    EXPECT_EQ(op.alias, "EVE");
    ProfileRecord profile;
    ASSERT_TRUE(booth.device.GetProfile(0, profile));
    EXPECT_EQ(profile.luxSettings[2], 700);
    // Only one profile is given, so index 1 is empty.
    EXPECT_FALSE(booth.device.GetProfile(1, profile));
}

std::string SimReadme() {
    std::ifstream file(ORB_SOURCE_DIR "/sim/README.md");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every JSON example in the sim's README is a scenario the booth accepts.
TEST(SimScenario, ReadmeExamplesAreValid) {
    const std::string readme = SimReadme();
    ASSERT_FALSE(readme.empty());
    // [\s\S] also matches newlines, which '.' would not. The lazy *? ends each match at its own
    // closing fence instead of the last one in the file.
    const std::regex block("```json\n([\\s\\S]*?)```");
    int examples = 0;
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), block); it != std::sregex_iterator(); ++it) {
        ++examples;
        EXPECT_NO_THROW(ParseScenario((*it)[1].str())) << (*it)[1].str();
    }
    // A floor of six keeps the test from passing when the pattern stops matching any block.
    EXPECT_GE(examples, 6);
}

// The README's list of keys is the reader's: a key missing from either side fails.
TEST(SimScenario, ReadmeListsEveryKeyTheReaderTakes) {
    const std::string readme = SimReadme();
    const std::size_t start = readme.find("### Every key");
    ASSERT_NE(start, std::string::npos);
    // The section runs to the next line starting with '#'. If there is none, end is npos and
    // substr takes the rest of the README.
    const std::size_t end = readme.find("\n#", start + 1);
    const std::string section = readme.substr(start, end - start);
    std::set<std::string> listed;
    // Only backticked runs of letters and digits count, so a dotted path such as `booth.lamps` is
    // not taken as a key.
    const std::regex key("`([A-Za-z0-9]+)`");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), key); it != std::sregex_iterator(); ++it)
        listed.insert((*it)[1].str());
    const std::set<std::string> read = ScenarioKeys();
    std::vector<std::string> onlyListed;
    std::vector<std::string> onlyRead;
    // set_difference needs sorted inputs, which both std::set values are.
    std::ranges::set_difference(listed, read, std::back_inserter(onlyListed));
    std::ranges::set_difference(read, listed, std::back_inserter(onlyRead));
    EXPECT_EQ(onlyListed, std::vector<std::string>{}) << "listed in sim/README.md, unknown to the reader";
    EXPECT_EQ(onlyRead, std::vector<std::string>{}) << "read, missing from sim/README.md's list";
}

// A key the reader takes is refused where it does not belong, as any unknown key is.
TEST(SimScenario, KeysAreKnownOnlyWhereTheyAreRead) {
    // Each key here is valid elsewhere, such as "ageing" and "wear" under a lamp or "alias" under
    // an operator. The exact refusal text is compared.
    const struct {
        const char* scenario;
        const char* refusal;
    } cases[] = {
        {R"({"hours": 1})", "unknown key \"hours\" in the scenario"},
        {R"({"booth": {"ageing": 0.1}})", "unknown key \"ageing\" in booth"},
        {R"({"booth": {"lamps": {"wear": 1}}})", "unknown key \"wear\" in booth.lamps"},
        {R"({"booth": {"lamps": {"UV": {"lux": 1}}}})", "unknown key \"lux\" in booth.lamps.UV"},
        {R"({"booth": {"profiles": [{"alias": "EVE"}]}})", "unknown key \"alias\" in booth.profiles[0]"},
        {R"({"linkLoss": {"times": 1}})", "unknown key \"times\" in linkLoss"},
        {R"({"faults": [{"command": "GetProfile", "wrongEcho": true, "afterExchanges": 1}]})",
         "unknown key \"afterExchanges\" in faults[0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        EXPECT_EQ(RefusalOf(c.scenario), c.refusal);
    }
}

}  // namespace
