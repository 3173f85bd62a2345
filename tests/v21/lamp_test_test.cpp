/*
 * Drives the lamp test against the V21 booth under a fake clock and checks the exact order of
 * requests and waits, the written and signed report, and the progress texts. It then checks what
 * happens when the test fails partway, when the folder is unusable, and when the booth's facts are
 * refused: the lamps end switched off or are never switched on, and no report is left behind.
 * Timeline and FailingBooth wrap the fixture's booth and clock to record what happened, and the
 * verdict rules are probed at the bounds of their ranges.
 */
#include "v21/lamp_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/report_check.h"
#include "reports/record_rules.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_contents.h"
#include "tests/v21/v21_fixture.h"

namespace {

// Keeps the text of every stage start in order, but for waits only a count and the latest text, so
// the test can check both the stage list and how often waits were reported.
struct RecordedProgress : LampTestProgress {
    void StageBegins(const LampTestStatus& status) override { stages.push_back(LampTestStatusText(status)); }
    void Waiting(const LampTestStatus& status) override {
        ++waits;
        last = LampTestStatusText(status);
    }
    std::vector<std::string> stages;
    int waits = 0;
    std::string last;
};

// The booth's requests and the clock's waits in the order they happened: a wait is the sum of
// the sleeps between two requests.
struct Timeline : FakeClock {
    explicit Timeline(const ScriptedBooth& b) : FakeClock(kReportMoment), booth(b) {}
    void Sleep(int milliseconds) override {
        FakeClock::Sleep(milliseconds);
        // A sleep with no request since the last wait event is folded into that event: sleeps of
        // 600 and 400 ms with nothing sent between them become one "wait 1000".
        if (!events.empty() && events.back().rfind("wait ", 0) == 0 && requestsSeen == booth.requests.size()) {
            waitMs += milliseconds;
            events.back() = "wait " + std::to_string(waitMs);
            return;
        }
        // Otherwise the requests made since are written out first, so the new wait lands after
        // them in the timeline.
        Catch();
        waitMs = milliseconds;
        events.push_back("wait " + std::to_string(waitMs));
    }
    // Adds the requests made since the last wait.
    void Catch() {
        // Each request shows as its first two bytes joined into the command code, then each
        // further byte after a space; bytes 77 D1 00 08 give "77D1 00 08". The code reads bytes[0]
        // and bytes[1], so every request needs at least two bytes.
        for (; requestsSeen < booth.requests.size(); ++requestsSeen) {
            const auto& bytes = booth.requests[requestsSeen].bytes;
            char code[8];
            std::snprintf(code, sizeof code, "%02X%02X", bytes[0], bytes[1]);
            std::string event = code;
            for (std::size_t i = 2; i < bytes.size(); ++i) {
                std::snprintf(code, sizeof code, " %02X", bytes[i]);
                event += code;
            }
            events.push_back(event);
        }
    }
    // Held by reference: the booth must outlive the timeline, and requestsSeen indexes into its
    // growing request list.
    const ScriptedBooth& booth;
    std::vector<std::string> events;
    std::size_t requestsSeen = 0;
    int waitMs = 0;
};

// Builds the events after the report facts. Each of the four dimmed lamp states gets a switch-on,
// a 1 s wait, both dimmer requests at the first voltage and a 60 s settling. Then each voltage
// gets both dimmer requests, 5 s and a sensor reading. Three further lamps get 20 s and a reading
// each, and the list ends with lamps off and the two kPm requests.
std::vector<std::string> ExpectedMeasuring() {
    const char* const lampStates[] = {"77D1 00 08", "77D1 00 04", "77D1 00 80", "77D1 00 02"};
    // The dimmer voltages' single-precision bit patterns, most significant byte first.
    const char* const volts[] = {"41 28 00 00", "41 10 00 00", "41 00 00 00", "40 E0 00 00",
                                 "40 C0 00 00", "40 A0 00 00", "40 80 00 00", "40 40 00 00",
                                 "40 00 00 00", "3F 80 00 00", "3F 00 00 00"};
    std::vector<std::string> events;
    for (const char* lamp : lampStates) {
        events.insert(events.end(), {lamp, "wait 1000", "7753 02 41 28 00 00", "7753 01 41 28 00 00", "wait 60000"});
        for (const char* v : volts) {
            events.insert(events.end(),
                          {std::string("7753 02 ") + v, std::string("7753 01 ") + v, "wait 5000", "77D8"});
        }
    }
    for (const char* lamp : {"77D1 00 10", "77D1 00 40", "77D1 00 01"}) {
        events.insert(events.end(), {lamp, "wait 20000", "77D8"});
    }
    events.insert(events.end(), {"77D1 00 20", "7550", "7556"});
    return events;
}

TEST(LampTest, SwitchesDimsAndWaitsInTheBoothsOrderThenWritesTheSignedReport) {
    V21Fixture f;
    Timeline timeline(f.booth);
    CBoothDevice device(f.booth, timeline, Edition::OrbRemote21);
    RecordedProgress progress;

    const std::string path = RunLampTest(device, timeline, f.folder.path(), progress);
    // Flushes the requests that followed the last wait (lamps off and the two kPm reads), which no
    // Sleep call would record.
    timeline.Catch();

    // The report facts come first, as the short report reads them: 33 exchanges.
    ASSERT_GT(timeline.events.size(), 33u);
    // The 33 facts exchanges are 4 opening reads, 7 index/descriptor pairs, 7 limits/statistic
    // pairs and the user settings, the order the short report's own order test lists.
    const std::vector<std::string> measuring(timeline.events.begin() + 33, timeline.events.end());
    EXPECT_EQ(measuring, ExpectedMeasuring());
    // Sum of the waits: 4 × (1,000 + 60,000 + 11 × 5,000) = 464,000 ms for the dimmed lamps, plus
    // 3 × 20,000 for the others, gives 524,000 ms.
    EXPECT_EQ(timeline.elapsedMs(), 524'000);

    // The report is dated when the measurements end, 524 seconds later.
    EXPECT_EQ(path, f.folder.path() + "ORB-LB lamp report 20231114 222204 0042 .txt");
    EXPECT_EQ(ReadText(path), ReadText(Fixture("lamp_report.txt")));
    EXPECT_TRUE(CheckReportFile(path, Edition::OrbRemote21));

    // One settling stage plus 11 steps for each of the four dimmed lamps, and one settling stage
    // for each of the other three: 4 × 12 + 3 = 51.
    ASSERT_EQ(progress.stages.size(), 4u * 12 + 3);
    // The time left counts down from the full 524 s, which is 8:44. After 1 s of switching and 60
    // s of settling, 463 s (7:43) remain at step 1, and ten 5-second steps later 413 s (6:53)
    // remain at step 11.
    EXPECT_EQ(progress.stages.front(), "FL1 settling, 8:44 left");
    EXPECT_EQ(progress.stages[1], "FL1 step 1/11 10.5 V, 7:43 left");
    EXPECT_EQ(progress.stages[11], "FL1 step 11/11 0.5 V, 6:53 left");
    EXPECT_EQ(progress.stages.back(), "HZ settling, 0:20 left");
    EXPECT_EQ(progress.last, "HZ settling, 0:00 left");
    // 524,000 / 200 = 2,620, so at least one wait report arrives per 200 ms of fake time.
    EXPECT_GE(progress.waits, 524'000 / 200) << "the window hears of the waits often enough to stay painted";
}

// A booth whose n-th exchange of one command fails, with a status word or with the link lost
// for good; every request, failed or not, is recorded.
struct FailingBooth : V21Booth {
    // Command to fail, compared with the first two request bytes read big-endian.
    std::uint16_t failingCode = 0;
    int failingExchange = 0;   // counted from 1
    std::uint16_t status = 0;  // 0: the link is lost there
    // Incremented only for requests of failingCode, because && stops before ++seen when the code
    // differs.
    int seen = 0;
    // Once set, every later call returns false, including the lamps-off request, which is still
    // recorded.
    bool linkLost = false;

    bool UsbCmdType1(unsigned char* request, int length, unsigned char* answer, int& answerLength,
                     int timeout) override {
        const bool answered = V21Booth::UsbCmdType1(request, length, answer, answerLength, timeout);
        // The base answer is produced first, so the request is recorded and the answer filled.
        // Only then are the status bytes overwritten, and a lost link also writes them as zero.
        if ((request[0] << 8 | request[1]) == failingCode && ++seen == failingExchange) {
            if (status == 0) linkLost = true;
            answer[2] = static_cast<unsigned char>(status >> 8);
            answer[3] = static_cast<unsigned char>(status);
        }
        return answered && !linkLost;
    }
};

// Each case builds a fresh fixture and booth, so counts and files do not carry over. The seventh
// SetDimmerVolt comes after two settling requests and two step pairs, making it the first request
// of FL1's third step; the third sensor reading is also FL1's third step.
TEST(LampTest, AFailureMidTestSwitchesTheLampsOffAndWritesNoReport) {
    const struct {
        const char* name;
        std::uint16_t code;
        int exchange;
        std::uint16_t status;
        const char* failure;
    } cases[] = {
        {"status word on a dimmer step", V21Booth::kSetDimmerVolt, 7, 0x3305,
         "could not SetDimmerVolt \r\nwrong result code \r\nCMD: 0x7753\r\nPARAM_OUT_OF_RANGE"},
        {"link lost at a sensor reading", V21Booth::kGetSensorValues, 3, 0,
         "could not GetSensorValues\r\nUSB ERROR \r\n"},
        {"the first lamp refused", V21Booth::kSetLampState, 1, 0x3305,
         "could not SetLampState\r\nwrong result code \r\nCMD: 0x77d1\r\nPARAM_OUT_OF_RANGE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        V21Fixture f;
        FailingBooth booth;
        booth.failingCode = c.code;
        booth.failingExchange = c.exchange;
        booth.status = c.status;
        CBoothDevice device(booth, f.clock, Edition::OrbRemote21);
        RecordedProgress progress;
        // FailureOf yields the thrown text, and its \r\n breaks and lowercase hex code are part of
        // the comparison.
        EXPECT_EQ(FailureOf([&] { RunLampTest(device, f.clock, f.folder.path(), progress); }), c.failure);
        EXPECT_EQ(f.FilesInFolder(), 0);
        // The failing exchange, then the lamps off as the test ends them, and nothing more.
        const std::vector<RecordedRequest>& sent = booth.requests;
        ASSERT_GE(sent.size(), 2u);
        // The failed exchange must be the next-to-last request: after it only lamps off, 77 D1 00
        // 20, is sent, even when the link is already lost.
        EXPECT_EQ(sent[sent.size() - 2].code(), c.code);
        EXPECT_EQ(sent.back().bytes, (std::vector<std::uint8_t>{0x77, 0xD1, 0x00, 0x20}));
    }
}

// Nine minutes of measurements are not lost to a folder that takes no file: it fails before
// any lamp is switched on, with the text the report's own file would give.
TEST(LampTest, AFolderThatTakesNoFileFailsBeforeAnyLamp) {
    V21Fixture f;
    // A plain file standing where the folder should be makes the report path unopenable; the name
    // in the failure carries the start time, since nothing was measured.
    const std::string notAFolder = f.folder.path() + "not a folder";
    WriteFile(notAFolder, {0x78});
    RecordedProgress progress;
    EXPECT_EQ(FailureOf([&] { RunLampTest(f.device, f.clock, notAFolder + "/", progress); }),
              "could not open file: " + notAFolder + "/ORB-LB lamp report 20231114 221320 0042 .txt");
    // The folder is checked before any lamp is switched or any sleep is taken.
    for (const RecordedRequest& request : f.booth.requests) EXPECT_NE(request.code(), V21Booth::kSetLampState);
    EXPECT_TRUE(f.clock.sleeps.empty());
    EXPECT_EQ(f.FilesInFolder(), 1) << "only the file that stands where the folder should be";
}

TEST(LampTest, RefusedFactsSwitchNoLamp) {
    V21Fixture f;
    // A settings text without the "PROF" of the default "USER PROFILE A" makes the facts fail
    // before any lamp.
    f.booth.settingsText = "no profile";
    RecordedProgress progress;
    EXPECT_EQ(FailureOf([&] { RunLampTest(f.device, f.clock, f.folder.path(), progress); }), "invalid config data");
    for (const RecordedRequest& request : f.booth.requests) EXPECT_NE(request.code(), V21Booth::kSetLampState);
    EXPECT_TRUE(f.clock.sleeps.empty());
    EXPECT_EQ(f.FilesInFolder(), 0);
}

TEST(LampTestVerdicts, BoundsOfTheThreeRules) {
    // Sets brightness and relative value alike, so each rule sees the same front and rear numbers
    // whichever field it reads.
    const auto fl = [](float front, float rear) {
        FlSample s;
        s.brightnessFront = s.relativeFront = front;
        s.brightnessRear = s.relativeRear = rear;
        return s;
    };
    // As these cases bound it, full brightness passes only with both values from 1,000 to 3,000
    // inclusive.
    const struct {
        float front, rear;
        bool full;
    } brightness[] = {{1000, 3000, true}, {999.9f, 2000, false}, {2000, 3000.1f, false}, {2000, 999.9f, false}};
    for (const auto& c : brightness) {
        EXPECT_EQ(FullBrightnessPasses(fl(c.front, c.rear)), c.full) << c.front << " " << c.rear;
    }
    // Minimum brightness passes with both relative values at most 5.0, zero included; 5.01 on
    // either side fails.
    const struct {
        float front, rear;
        bool minimum;
    } relative[] = {{5.0f, 5.0f, true}, {5.01f, 1, false}, {1, 5.01f, false}, {0, 0, true}};
    for (const auto& c : relative) {
        EXPECT_EQ(MinimumBrightnessPasses(fl(c.front, c.rear)), c.minimum) << c.front << " " << c.rear;
    }
    // The tungsten rule excludes both ends: 95.0 and 105.0 fail, while 95.1 and 104.9 pass.
    for (const auto& [power, passes] : {std::pair{95.0f, false}, {95.1f, true}, {104.9f, true}, {105.0f, false}}) {
        EXPECT_EQ(TungstenLampPasses({0, power, 0}), passes) << power;
    }
}

}  // namespace
