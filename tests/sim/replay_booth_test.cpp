/*
 * Tests the replay of recorded driver traces. ReadTrace turns trace text into TraceLine records,
 * and ReplayBooth answers driver calls from them. It writes one line to the report stream for each
 * request it cannot answer. The Replay fixture owns both the report and the booth. Each test
 * drives the booth either directly or through a CBoothDevice. The last test records a session from
 * VirtualBooth through TraceDriver, then replays that file to the same device calls.
 */
#include "sim/replay_booth.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "device/booth_device.h"
#include "protocol/trace_driver.h"
#include "protocol/trace_format.h"
#include "sim/virtual_booth.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Parses the whole text at once. A damaged line throws trace::TraceError, as the TraceReading test
// expects.
std::vector<trace::TraceLine> Lines(const std::string& text) {
    std::istringstream in(text);
    return trace::ReadTrace(in);
}

// Two identifications, a lost LCD read, the owner's short answer, and one open that failed.
const char kTrace[] =
    "# a session at the customer's\n"
    "2026-03-17T13:30:05.120Z 0 open 0 -> 0\n"
    "2026-03-17T13:30:05.620Z 0 open 0 -> 1\n"
    "2026-03-17T13:30:05.621Z 0 measure 1 0 0 0 50 10 -> 1\n"
    "2026-03-17T13:30:05.622Z 1 cmd 1000 7701 -> 1 6 770133014100\n"
    "2026-03-17T13:30:05.623Z 10000 cmd 10000 780e -> 0 0 -\n"
    "\n"
    "2026-03-17T13:30:05.624Z 1 cmd 1000 7701 -> 1 6 770133014200\n"
    "2026-03-17T13:30:05.625Z 1 cmd 1000 7724 -> 1 3 772433\n";

// On a failed call ok is false and answer stays empty, whatever length the booth left behind.
struct Exchange {
    bool ok = false;
    Bytes answer;
};

struct Replay {
    // report is declared before booth, so members are built in that order and report already
    // exists when booth is given it.
    explicit Replay(const std::string& text = kTrace) : booth(Lines(text), report) {}

    Exchange Send(Bytes request) {
        // The 0xEE filler spans 64 bytes, and only the first length bytes are copied out. Filler
        // the booth did not overwrite never reaches the answer.
        std::vector<unsigned char> buffer(64, 0xEE);
        int length = 0;
        const bool ok =
            booth.UsbCmdType1(request.data(), static_cast<int>(request.size()), buffer.data(), length, 1000);
        return {ok, ok ? Bytes(buffer.begin(), buffer.begin() + length) : Bytes{}};
    }

    std::ostringstream report;
    ReplayBooth booth;
};

// kTrace holds two 0x7701 answers: 'A' recorded first, then 'B'. The two sends below receive them
// in that recorded order.
TEST(ReplayBooth, AnswersEachRequestWithTheNextRecordedAnswerToTheSameBytes) {
    Replay replay;
    // The owner is asked first, though recorded last: requests are matched by their bytes.
    EXPECT_EQ(replay.Send({0x77, 0x24}).answer, (Bytes{0x77, 0x24, 0x33}));
    EXPECT_EQ(replay.Send({0x77, 0x01}).answer, (Bytes{0x77, 0x01, 0x33, 0x01, 'A', 0}));
    EXPECT_EQ(replay.Send({0x77, 0x01}).answer, (Bytes{0x77, 0x01, 0x33, 0x01, 'B', 0}));
    // A recorded failure fails again.
    EXPECT_FALSE(replay.Send({0x78, 0x0E}).ok);
    // An empty report means every request above found a recorded answer.
    EXPECT_EQ(replay.report.str(), "");
}

// All cases share one Replay, so answers used by one case stay used for the next.
TEST(ReplayBooth, FailsARequestTheTraceHoldsNoAnswerFor) {
    Replay replay;
    const struct {
        const char* name;
        int before;  // times the request is answered first
        Bytes request;
        std::string report;
    } cases[] = {
        {"never recorded",
         0,
         {0x77, 0x22},
         "replay: the trace holds no answers to 0x7722 GetSystemSettings (2 bytes); failed as a transport failure\n"},
        {"other parameters",
         0,
         {0x77, 0x01, 0x00},
         "replay: the trace holds no answers to 0x7701 GetFirmwareID (3 bytes); failed as a transport failure\n"},
        {"used up",
         1,
         {0x77, 0x24},
         "replay: the trace holds no more answers to 0x7724 GetOwnerRecord (2 bytes); failed as a transport "
         "failure\n"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Cleared per case so each case compares only its own report line.
        replay.report.str("");
        // For "used up", the single recorded 0x7724 answer is consumed here, so the send after it
        // has nothing left.
        for (int i = 0; i < test.before; ++i) EXPECT_TRUE(replay.Send(test.request).ok);
        EXPECT_FALSE(replay.Send(test.request).ok);
        EXPECT_EQ(replay.report.str(), test.report);
    }
}

// Open was recorded as 0 then 1; the third call repeats the last value, 1. Measure was recorded
// once, and a second call gives the same true again.
TEST(ReplayBooth, OpenAndMeasureGiveTheirRecordedResultsThenTheLastAgain) {
    Replay replay;
    int values[1] = {};
    EXPECT_EQ(replay.booth.Open(0), 0);
    EXPECT_EQ(replay.booth.Open(0), 1);
    EXPECT_EQ(replay.booth.Open(0), 1);
    EXPECT_TRUE(replay.booth.Measure(true, false, false, 0, 50, 10, values));
    EXPECT_TRUE(replay.booth.Measure(true, false, false, 0, 50, 10, values));

    // With no records at all, Open gives 0 and Measure gives false.
    Replay empty("");
    EXPECT_EQ(empty.booth.Open(0), 0);
    EXPECT_FALSE(empty.booth.Measure(true, false, false, 0, 50, 10, values));
}

TEST(TraceReading, RefusesADamagedTraceNamingTheLine) {
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"unknown call", "2026-03-17T13:30:05.120Z 0 close 0 -> 1"},
        {"no arrow", "2026-03-17T13:30:05.120Z 0 open 0 1"},
        {"duration not a number", "2026-03-17T13:30:05.120Z x open 0 -> 1"},
        {"odd hex digits", "2026-03-17T13:30:05.120Z 0 cmd 1000 770 -> 1 0 -"},
        {"not hex", "2026-03-17T13:30:05.120Z 0 cmd 1000 77zz -> 1 0 -"},
        {"more answer bytes than its length", "2026-03-17T13:30:05.120Z 0 cmd 1000 7701 -> 1 4 7701330100"},
        {"answer bytes of a failed call", "2026-03-17T13:30:05.120Z 0 cmd 1000 7701 -> 0 2 7701"},
        {"result not a flag", "2026-03-17T13:30:05.120Z 0 measure 1 0 0 0 50 10 -> 2"},
        {"a field missing", "2026-03-17T13:30:05.120Z 0 measure 1 0 0 0 50 -> 1"},
        {"cut short", "2026-03-17T13:30:05.120Z 0 cmd 1000 7701 -> 1 4"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        try {
            Lines(std::string("# note\n2026-03-17T13:30:05.120Z 0 open 0 -> 1\n") + test.line + "\n");
            ADD_FAILURE() << "read";
        } catch (const trace::TraceError& error) {
            EXPECT_STREQ(error.what(), "line 3 is not a driver call");
        }
    }
}

// What the program's trace holds of a session, the replay gives back to the same session.
TEST(ReplayBooth, ReplaysARecordedSessionToTheSameRecords) {
    TempFolder folder;
    const std::string path = folder.path() + "trace.txt";
    FakeClock clock;
    VirtualBooth virtualBooth;
    std::string recordedId;
    OwnerRecord recordedOwner;
    LampTestResults recordedTest;
    {
        TraceDriver traced(virtualBooth, path);
        CBoothDevice device(traced, clock, Edition::OrbRemote);
        ASSERT_TRUE(device.TryOpen());
        recordedId = device.GetFirmwareID();
        recordedOwner = device.GetOwnerRecord();
        device.GetLampTestResults(recordedTest);
    }
    // The same clock and edition as the recording, so the device makes the same calls in the same
    // order.
    Replay replay(ReadText(path));
    CBoothDevice device(replay.booth, clock, Edition::OrbRemote);
    ASSERT_TRUE(device.TryOpen());
    EXPECT_EQ(device.GetFirmwareID(), recordedId);
    EXPECT_EQ(device.GetOwnerRecord().companyName, recordedOwner.companyName);
    LampTestResults replayed;
    device.GetLampTestResults(replayed);
    EXPECT_EQ(replayed.serialNumber, recordedTest.serialNumber);
    EXPECT_EQ(replayed.operatingHours, recordedTest.operatingHours);
    // An empty report means the replay answered every call the device made.
    EXPECT_EQ(replay.report.str(), "");
}

}  // namespace
