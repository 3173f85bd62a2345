#include "protocol/trace_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <system_error>

#include "device/booth_device.h"
#include "protocol/trace_format.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/scripted_booth.h"
#include "tests/support/failure_of.h"
#include "tests/support/file_contents.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

// 2026-03-17 13:30:05.120 UTC; every reading of the time moves it on by 2 ms, so each call
// lasts 2 ms and starts 2 ms after the one before ended.
class SteppingTime {
public:
    std::chrono::system_clock::time_point operator()() {
        const auto now = start_ + step_ * readings_;
        ++readings_;
        return now;
    }

private:
    std::chrono::system_clock::time_point start_{1'773'754'205'120ms};
    std::chrono::milliseconds step_{2ms};
    int readings_ = 0;
};

TEST(TraceDriver, AppendsOneLinePerCallWithItsArgumentsAndResults) {
    TempFolder folder;
    const std::string path = folder.path() + "trace.txt";
    std::ofstream(path, std::ios::binary) << "# earlier\n";
    ScriptedBooth scripted;
    scripted.Queue({.payload = {'O', 'R', 'B', 0}});
    scripted.Queue({.payload = {}, .status = 0x332F});
    scripted.Queue({.transportFails = true});
    scripted.Queue({.payload = {'O', 'K', 0}, .lengthUntouched = true});
    scripted.Queue({.payload = {0x00, 0x00, 0x10, 0x14}, .answerLength = 5});
    TraceDriver traced(scripted, path, SteppingTime());
    FakeClock clock;
    CBoothDevice device(traced, clock, Edition::OrbRemote);

    ASSERT_TRUE(device.TryOpen());
    // What passes through the trace reaches the program unchanged.
    EXPECT_EQ(device.GetFirmwareID(), "ORB");
    OperatorRecord op;
    EXPECT_FALSE(device.GetOperator(3, op));
    EXPECT_EQ(FailureOf([&] { device.KeyboardEvent(0x8001); }), "keyboard event command failed \r\nUSB ERROR \r\n");
    EXPECT_EQ(device.GetFirmwareID(), "OK");
    EXPECT_EQ(FailureOf([&] { device.comBufSize(); }), "could not comBufSize \r\nanswer too short \r\n");

    EXPECT_EQ(ReadText(path),
              "# earlier\n"
              "2026-03-17T13:30:05.120Z 2 open 0 -> 1\n"
              "2026-03-17T13:30:05.124Z 2 measure 1 0 0 0 50 10 -> 1\n"
              "2026-03-17T13:30:05.128Z 2 measure 1 0 0 0 50 10 -> 1\n"
              "2026-03-17T13:30:05.132Z 2 cmd 1000 7701 -> 1 8 770133014f524200\n"
              "2026-03-17T13:30:05.136Z 2 cmd 1000 772103 -> 1 4 7721332f\n"
              "2026-03-17T13:30:05.140Z 2 cmd 1000 780f8001 -> 0 -2147483648 -\n"
              // A driver that reports no length: what it wrote, up to its last nonzero byte.
              "2026-03-17T13:30:05.144Z 2 cmd 1000 7701 -> 1 -2147483648 770133014f4b\n"
              // The driver reported one byte fewer than it wrote: only what it reported counts.
              "2026-03-17T13:30:05.148Z 2 cmd 1000 7811 -> 1 5 7811330100\n");
    std::ifstream written(path);
    EXPECT_EQ(trace::ReadTrace(written).size(), 8u) << "the trace reads back whole";
}

TEST(TraceDriver, RefusesAFileItCannotOpen) {
    ScriptedBooth scripted;
    EXPECT_THROW(TraceDriver(scripted, "/nonexistent-folder/trace.txt"), std::system_error);
}

}  // namespace
