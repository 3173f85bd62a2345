// The driver library's tcp backend against a live orb-booth-sim on loopback: the booth
// answers through it, and stopping the server is unplugging the booth.
#include "usbdll/tcp_backend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "device/booth_device.h"
#include "protocol/key_codes.h"
#include "protocol/net.h"
#include "protocol/usb_driver.h"
#include "protocol/wire_protocol.h"
#include "tests/fakes/fake_clock.h"
#include "tests/support/failure_of.h"
#include "tests/support/remote_booth.h"
#include "tests/support/server_process.h"

namespace {

// One orb-booth-sim process; it ends with the object.
class BoothProcess : public ServerProcess {
public:
    // Port 0 goes straight into --listen, and the tests then read the port actually used from
    // port().
    explicit BoothProcess(std::uint16_t port, const std::string& scenario = {})
        : ServerProcess(ORB_BOOTH_SIM, Arguments(port, scenario)) {}

private:
    static std::vector<std::string> Arguments(std::uint16_t port, const std::string& scenario) {
        std::vector<std::string> arguments{"--listen", "127.0.0.1:" + std::to_string(port)};
        // --scenario is passed only when a path is given.
        if (!scenario.empty()) arguments.insert(arguments.end(), {"--scenario", scenario});
        return arguments;
    }
};

std::unique_ptr<LcdPicture> Picture(CBoothDevice& device) {
    auto picture = std::make_unique<LcdPicture>();
    device.GetLcdPicture(*picture);
    return picture;
}

// The title and the soft-key captions, without the ticking clock.
std::vector<std::uint8_t> ScreenWithoutClock(const LcdPicture& picture) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < kLcdHeight; ++y) {
        // Only the first byte of each 3-byte pixel is kept. Rows 0 to 7 stop at x 150 to leave out
        // the clock. For example, x 10 on row 2 reads picture[(2 * kLcdWidth + 10) * 3].
        for (int x = 0; x < (y < 8 ? 150 : kLcdWidth); ++x) pixels.push_back(picture[(y * kLcdWidth + x) * 3]);
    }
    return pixels;
}

TEST(SimTcpBackend, TheServedBoothAnswersEveryKindOfExchange) {
    BoothProcess server(0);
    ASSERT_NE(server.port(), 0);
    RemoteBooth booth(server.port());
    ASSERT_TRUE(booth.device.TryOpen());
    EXPECT_NE(booth.device.GetFirmwareID().find("ORB"), std::string::npos);

    const auto home = Picture(booth.device);
    booth.device.KeyboardEvent(SoftKeyCode(2, false));
    // Comparing without the clock means a clock tick alone cannot make the screens differ; only
    // the key press can.
    EXPECT_NE(ScreenWithoutClock(*Picture(booth.device)), ScreenWithoutClock(*home));

    // A 0xA5 pattern written to block (1, 7) must read back unchanged from the same place.
    std::array<std::uint8_t, kSettingsBlockSize> written{};
    std::array<std::uint8_t, kSettingsBlockSize> read{};
    written.fill(0xA5);
    booth.device.WriteSettings(1, 7, written);
    booth.device.ReadSettings(1, 7, read);
    EXPECT_EQ(read, written);
    ProfileRecord profile;
    // Profile index 9 is refused by the served booth, and the failure text shows it.
    EXPECT_EQ(FailureOf([&] { booth.device.GetProfile(9, profile); }),
              "GetProfile failed\r\nwrong result code \r\nCMD: 0x7720\r\nPARAM_OUT_OF_RANGE");
}

TEST(SimTcpBackend, TheBoothOutlivesItsClients) {
    BoothProcess server(0);
    {
        RemoteBooth first(server.port());
        ASSERT_TRUE(first.device.TryOpen());
        for (const std::uint16_t key : {2, 7, 1, 5})
            first.device.KeyboardEvent(key);  // setup, attenuator, change, home
    }
    // The first client has disconnected. The second still sees attenuator 1 from its key presses,
    // so the booth's state lives in the server, not in a connection.
    RemoteBooth second(server.port());
    ASSERT_TRUE(second.device.TryOpen());
    EXPECT_EQ(second.device.GetFilterAndAttenuator().attenuator, 1);
}

TEST(SimTcpBackend, UnpluggedMidSessionAndPluggedBackIn) {
    std::unique_ptr<BoothProcess> server = std::make_unique<BoothProcess>(0);
    const std::uint16_t port = server->port();
    ASSERT_NE(port, 0);
    RemoteBooth booth(port);
    ASSERT_TRUE(booth.device.TryOpen());
    booth.device.GetFirmwareID();

    server->Stop();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf([&] { booth.device.GetFirmwareID(); }), "could not GetFirmwareID \r\nUSB ERROR \r\n");
    EXPECT_FALSE(booth.device.TryOpen());
    EXPECT_EQ(FailureOf([&] { booth.device.comBufSize(); }), "could not comBufSize \r\nUSB ERROR \r\n");
    // All three failures after Stop must arrive within three seconds together, so an unplugged
    // booth fails fast.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));

    // The old process is destroyed before the new one is started on the same port. ASSERT_EQ
    // checks that it really got that port.
    server.reset();
    server = std::make_unique<BoothProcess>(port);
    ASSERT_EQ(server->port(), port);
    EXPECT_TRUE(booth.device.TryOpen());
    EXPECT_NE(booth.device.GetFirmwareID().find("ORB"), std::string::npos);
}

TEST(SimTcpBackend, AStaleConnectionFindsTheRestartedServerAtTheNextOpen) {
    std::unique_ptr<BoothProcess> server = std::make_unique<BoothProcess>(0);
    const std::uint16_t port = server->port();
    RemoteBooth booth(port);
    ASSERT_TRUE(booth.device.TryOpen());
    // Stopped and started again between two polls: the client has not noticed.
    server.reset();
    server = std::make_unique<BoothProcess>(port);
    ASSERT_EQ(server->port(), port);
    // The client's connection dates from the old server, yet the next open reaches the new one and
    // an exchange works on it.
    EXPECT_TRUE(booth.device.TryOpen());
    EXPECT_EQ(booth.device.comBufSize(), 4116);
}

TEST(SimTcpBackend, TheServerTakesAScenario) {
    const std::string path = ::testing::TempDir() + "tcp_scenario.json";
    std::ofstream(path) << R"({"faults": [{"command": "GetOwnerRecord", "wrongEcho": true}]})";
    BoothProcess server(0, path);
    ASSERT_NE(server.port(), 0);
    RemoteBooth booth(server.port());
    ASSERT_TRUE(booth.device.TryOpen());
    EXPECT_EQ(FailureOf([&] { booth.device.GetOwnerRecord(); }), "GetOwnerRecord failed\r\nwrong cmdCode");
    std::remove(path.c_str());
}

// A client that goes silent inside a message, or sends a frame beyond the limit, loses its
// own connection only: the next client is served.
TEST(SimTcpBackend, ABrokenClientDoesNotHoldTheBoothHostage) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> message;
    };
    const Case cases[] = {
        {"stops inside a command header", {wire::kCommand, 0x00, 0x00, 0x03}},
        {"stops inside a request", {wire::kCommand, 0, 0, 0x03, 0xE8, 0, 0, 0, 0x10, 0x77}},
        {"frame beyond the limit", {wire::kCommand, 0, 0, 0x03, 0xE8, 0x00, 0x1E, 0x84, 0x81}},
    };
    BoothProcess server(0);
    ASSERT_NE(server.port(), 0);
    // stalled lives until the end of each iteration. The second client is served while the broken
    // connection is still open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const net::Socket stalled = wire::Connect({"127.0.0.1", server.port()}, 1000);
        ASSERT_TRUE(stalled);
        ASSERT_TRUE(wire::SendAll(stalled, c.message));
        RemoteBooth booth(server.port());
        EXPECT_TRUE(booth.device.TryOpen());
        EXPECT_NE(booth.device.GetFirmwareID().find("ORB"), std::string::npos);
    }
}

// The server ends with the block, so nothing listens on the port it used.
TEST(SimTcpBackend, NoServerMeansNoBooth) {
    std::uint16_t port = 0;
    {
        BoothProcess server(0);
        port = server.port();
    }
    RemoteBooth booth(port);
    EXPECT_FALSE(booth.device.TryOpen());
    EXPECT_EQ(FailureOf([&] { booth.device.GetFirmwareID(); }), "could not GetFirmwareID \r\nUSB ERROR \r\n");
}

}  // namespace
