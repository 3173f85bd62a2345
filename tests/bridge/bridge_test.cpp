// orb-bridge in front of a driver library, and orb-booth-sim where both servers must behave
// alike, reached by the driver library's tcp backend: the hold and the sharing, the token, the
// greeting, and answers whose length the library did not tell.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "device/booth_device.h"
#include "device/clock.h"
#include "protocol/net.h"
#include "protocol/wire_protocol.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/environment.h"
#include "tests/support/failure_of.h"
#include "tests/support/remote_booth.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_folder.h"
#include "usbdll/backend.h"

namespace {

std::vector<std::string> BridgeArguments(std::vector<std::string> more,
                                         const std::string& library = ORB_DRIVER_LIBRARY) {
    std::vector<std::string> arguments{"--library", library, "--listen", "127.0.0.1:0"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

std::string Write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
    return path;
}

int LineCount(const std::string& path) {
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

// One of the two server programs, and the arguments it is started with.
struct Server {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
};

// The bridges these tests start serve the driver library with the virtual booth in it, which is
// there only when named.
const bool kVirtualBoothNamed = (SetVariable("ORB_BOOTH", std::string("sim")), true);

TEST(Bridge, OneClientHoldsTheBoothUntilItCloses) {
    ServerProcess bridge(ORB_BRIDGE, BridgeArguments({"--quiet"}));
    ASSERT_NE(bridge.port(), 0);
    auto first = std::make_unique<RemoteBooth>(bridge.port());
    RemoteBooth second(bridge.port());
    ASSERT_TRUE(first->device.TryOpen());
    EXPECT_FALSE(second.device.TryOpen());
    EXPECT_EQ(FailureOf([&] { second.device.GetFirmwareID(); }), "could not GetFirmwareID \r\nUSB ERROR \r\n");
    EXPECT_NE(first->device.GetFirmwareID().find("ORB"), std::string::npos);

    first.reset();
    EXPECT_TRUE(second.device.TryOpen());
    EXPECT_NE(second.device.GetFirmwareID().find("ORB"), std::string::npos);
}

// The window mirrors the booth while orbctl presses a key: both reach the one booth, through
// orb-bridge when told to share and through orb-booth-sim, which always shares.
TEST(Bridge, SharedServesEveryClientOneCallAtATime) {
    const Server servers[] = {
        {"orb-bridge --shared", ORB_BRIDGE, BridgeArguments({"--quiet", "--shared"})},
        {"orb-booth-sim", ORB_BOOTH_SIM, {"--listen", "127.0.0.1:0"}},
    };
    for (const Server& server : servers) {
        SCOPED_TRACE(server.name);
        ServerProcess started(server.program, server.arguments);
        ASSERT_NE(started.port(), 0);
        RemoteBooth window(started.port());
        RemoteBooth script(started.port());
        ASSERT_TRUE(window.device.TryOpen());
        ASSERT_TRUE(script.device.TryOpen());
        script.device.KeyboardEvent(2);  // setup
        script.device.KeyboardEvent(7);  // attenuator
        window.device.KeyboardEvent(1);  // change
        EXPECT_EQ(script.device.GetFilterAndAttenuator().attenuator, 1);
    }
}

// The trace records every call that reached the library: a client that fails the token
// check leaves no line in it.
TEST(Bridge, OnlyTheRightTokenReachesTheLibrary) {
    TempFolder folder;
    const std::string trace = folder.path() + "bridge.trace";
    const std::string token = Write(folder.path() + "token", "a s3cret of the lab\n");
    ServerProcess bridge(ORB_BRIDGE, BridgeArguments({"--quiet", "--token-file", token, "--trace", trace}));
    ASSERT_NE(bridge.port(), 0);
    const struct {
        const char* name;
        std::string tokenFile;
        bool opens;
        const char* complaint;
    } cases[] = {
        {"wrong token", Write(folder.path() + "wrong", "a s3cret of the lab!\n"), false, "refused the token in "},
        {"no token", "", false, "asks for a token: set ORB_BOOTH_TOKEN_FILE"},
        {"unreadable token file", folder.path() + "missing", false, "asks for a token: "},
        {"the token, without its line end", Write(folder.path() + "bare", "a s3cret of the lab"), true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = LineCount(trace);
        testing::internal::CaptureStderr();
        RemoteBooth client(bridge.port(), c.tokenFile);
        EXPECT_EQ(client.device.TryOpen(), c.opens);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.complaint), std::string::npos) << err;
        // Open and the two Measure calls.
        EXPECT_EQ(LineCount(trace) - before, c.opens ? 3 : 0);
    }
}

TEST(Bridge, OffLoopbackOnlyWithAToken) {
    TempFolder folder;
    const std::string token = Write(folder.path() + "token", "a s3cret of the lab\n");
    const Server servers[] = {
        {"orb-bridge", ORB_BRIDGE, {"--library", ORB_DRIVER_LIBRARY}},
        {"orb-booth-sim", ORB_BOOTH_SIM, {}},
    };
    for (const Server& server : servers) {
        SCOPED_TRACE(server.name);
        std::vector<std::string> open = server.arguments;
        open.insert(open.end(), {"--listen", "0.0.0.0:0"});
        const Finished refused = RunToEnd(server.program, open);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("will not listen on 0.0.0.0:0 without --token-file"), std::string::npos)
            << refused.err;
        EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << "one line";

        std::vector<std::string> guarded = server.arguments;
        guarded.insert(guarded.end(), {"--listen", "0.0.0.0:0", "--token-file", token});
        ServerProcess started(server.program, guarded);
        ASSERT_NE(started.port(), 0);
        RemoteBooth client(started.port(), token);
        EXPECT_TRUE(client.device.TryOpen());
    }
}

TEST(Bridge, ALibraryMissingOrLackingAFunctionIsOneLine) {
    const struct {
        const char* name;
        std::string library;
        std::vector<std::string> says;
    } cases[] = {
        {"missing", ORB_MISSING_LIBRARY, {"cannot load the driver library", ORB_MISSING_LIBRARY}},
        {"no Measure", ORB_NO_MEASURE_LIBRARY, {ORB_NO_MEASURE_LIBRARY " has no Measure (" ORB_MEASURE_SYMBOL ")"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished run = RunToEnd(ORB_BRIDGE, {"--library", c.library});
        EXPECT_EQ(run.status, 2);
        for (const std::string& part : c.says) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line";
    }
}

// What the library wrote reaches the caller; where it told no plausible length, the answer
// runs to its last nonzero byte, the rest of the caller's buffer is cleared, and the
// caller's length stays as it was, as such a library is read in-process.
TEST(Bridge, AnswersOfAnUntoldLength) {
    ServerProcess bridge(ORB_BRIDGE, BridgeArguments({"--quiet"}, ORB_ODD_LENGTH_LIBRARY));
    ASSERT_NE(bridge.port(), 0);
    const struct {
        const char* name;
        std::uint8_t how;
        int answerLength;
    } cases[] = {
        {"left unset", 0, 12345},
        {"shorter than echo and status", 1, 12345},
        {"beyond the buffer", 2, 12345},
        {"told, with zeros at the end", 3, 10},
    };
    const std::vector<std::uint8_t> written{0x77, 0x01, 0x33, 0x01, 'A', 0, 'B'};
    RemoteBooth client(bridge.port());
    ASSERT_TRUE(client.device.TryOpen());
    std::vector<std::uint8_t> answer(wire::kMaxFrame);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(answer.begin(), answer.end(), 0xEE);
        std::uint8_t request[] = {0x77, 0x01, c.how};
        int answerLength = 12345;
        ASSERT_TRUE(client.driver->UsbCmdType1(request, sizeof request, answer.data(), answerLength, 1000));
        EXPECT_EQ(answerLength, c.answerLength);
        EXPECT_EQ(std::vector<std::uint8_t>(answer.begin(), answer.begin() + 7), written);
        const auto rest = static_cast<std::ptrdiff_t>(c.how == 3 ? 10 : wire::kMaxFrame);
        EXPECT_EQ(std::count(answer.begin() + 7, answer.begin() + rest, 0), rest - 7);
    }
}

// A server of another protocol version: the client says so once and sees no booth.
TEST(Bridge, AClientMeetingAnotherVersionSaysSo) {
    net::Start();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* loopback = nullptr;
    ASSERT_EQ(::getaddrinfo("127.0.0.1", "0", &hints, &loopback), 0);
    const net::Socket listener = net::Open(*loopback);
    sockaddr_in address{};
    socklen_t length = sizeof address;
    const bool bound = ::bind(listener.handle(), loopback->ai_addr, static_cast<socklen_t>(loopback->ai_addrlen)) == 0;
    ::freeaddrinfo(loopback);
    ASSERT_TRUE(bound) << net::LastError();
    ASSERT_EQ(::listen(listener.handle(), 4), 0);
    ::getsockname(listener.handle(), reinterpret_cast<sockaddr*>(&address), &length);
    std::thread server([&listener] {
        for (int connection = 0; connection < 2; ++connection) {
            wire::SendAll(net::Accept(listener.handle()), {'#', 'O', 'R', 'B', 9, 'V', 0});
        }
    });
    testing::internal::CaptureStderr();
    {
        RemoteBooth client(ntohs(address.sin_port));
        EXPECT_EQ(client.driver->Open(0), 0);
        EXPECT_EQ(client.driver->Open(0), 0);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    server.join();
    EXPECT_EQ(err, "tcp:127.0.0.1:" + std::to_string(ntohs(address.sin_port)) +
                       " speaks protocol version 9, this program 2; no booth attached\n");
}

// The waits of a real lamp stay real: only a server that greets as a model shortens them, and
// the backend tells it from the connection its calls then use.
TEST(Bridge, WaitsShortenOnlyWhenTheGreetingSaysAModel) {
    TempFolder folder;
    const std::string trace = Write(folder.path() + "empty.trace", "# nothing recorded\n");
    ServerProcess sim(ORB_BOOTH_SIM, {"--listen", "127.0.0.1:0"});
    ServerProcess replay(ORB_BOOTH_SIM, {"--listen", "127.0.0.1:0", "--replay", trace});
    ServerProcess bridge(ORB_BRIDGE, BridgeArguments({"--quiet"}));
    const struct {
        const char* name;
        std::uint16_t port;
        int divisor;
    } cases[] = {
        {"virtual booth", sim.port(), 10},
        {"replayed trace", replay.port(), 10},
        {"driver library", bridge.port(), 1},
        {"no server", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteBooth client(c.port);
        std::ostringstream err;
        EXPECT_EQ(WaitScale(*client.driver, "10", err), c.divisor);
        EXPECT_EQ(err.str().empty(), c.divisor != 1) << err.str();
    }
}

}  // namespace
