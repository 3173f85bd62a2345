/*
 * Runs the real download procedure against the virtual booth instead of a script. A good package
 * loads and is read back, and a refused package leaves the running firmware in place. A scenario
 * that fails programming leaves the booth in its boot loader.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "firmware/firmware_download.h"
#include "sim/scenario.h"
#include "tests/fakes/fake_clock.h"
#include "tests/fakes/sim_driver.h"
#include "tests/firmware/firmware_test_support.h"
#include "tests/support/failure_of.h"

namespace {

constexpr const char* kNewVersion = "ORB-LB FW V4.21.0";  // the virtual booth names firmware by its first 17 bytes

// The real procedure against the virtual booth, on a clock that does not wait.
class FirmwareSimTest : public ::testing::Test {
protected:
    // The default scenario is a healthy booth; FirmwareSimCrcTest passes a faulted one through
    // this constructor.
    explicit FirmwareSimTest(const Scenario& scenario = {}) : driver(scenario) { download.SetDevice(device); }

    std::string Package(const std::string& name, std::vector<std::uint8_t> header = {0x02, 0x60, 0x03, 0x10}) {
        std::vector<std::uint8_t> bytes = PackageBytes(40'000, std::move(header));
        // Seventeen characters of kNewVersion, with no terminating zero, go over the first bytes.
        // The header at 32 to 35 and the length field at 20 to 23 stay untouched.
        std::copy(kNewVersion, kNewVersion + 17, bytes.begin());
        const std::string path = folder.path() + name;
        WriteFile(path, bytes);
        return path;
    }

    TempFolder folder;
    SimDriver driver;
    FakeClock clock;
    CBoothDevice device{driver, clock, Edition::OrbRemote};
    CFirmwareDownload download{folder.path() + "firmware.log"};
};

TEST_F(FirmwareSimTest, GoodPackageIsProgrammedAndTheNewIdentificationReadBack) {
    const std::string identification = download.DownloadFirmware(Package("good.bin"));
    // rfind at position 0 is a prefix test: the identification only has to start with kNewVersion.
    EXPECT_EQ(identification.rfind(kNewVersion, 0), 0u) << identification;
    EXPECT_EQ(device.GetFirmwareID(), identification);
}

TEST_F(FirmwareSimTest, RefusedPackageLeavesTheFirmwareRunningAndAGoodOneLoads) {
    // Opened first, so the identification before the attempt can be read.
    ASSERT_TRUE(device.TryOpen());
    const std::string before = device.GetFirmwareID();
    EXPECT_EQ(FailureOf([&] {
                  download.DownloadFirmware(Package("bad.bin", {0x60, 0x02, 0x03, 0x10}));
              }),
              "no ORB4 code");
    EXPECT_EQ(device.GetFirmwareID(), before);

    const std::string identification = download.DownloadFirmware(Package("good.bin"));
    EXPECT_EQ(identification.rfind(kNewVersion, 0), 0u) << identification;
}

class FirmwareSimCrcTest : public FirmwareSimTest {
protected:
    static Scenario FlashRefusesImages() {
        Scenario scenario;
        // Under this rule ProgNand requests (0x7713) answer status 0x3328.
        scenario.faults.push_back({0x7713, FaultRule::Kind::Status, 0x3328, 0});
        return scenario;
    }
    FirmwareSimCrcTest() : FirmwareSimTest(FlashRefusesImages()) {}
};

TEST_F(FirmwareSimCrcTest, ChecksumFailureEndsInTheBootLoader) {
    EXPECT_EQ(FailureOf([&] { download.DownloadFirmware(Package("good.bin")); }),
              "prog NAND failed \r\nwrong result code \r\nCMD: 0x7713\r\nERROR_CRC32");
    EXPECT_NE(device.GetFirmwareID().find("Boot"), std::string::npos);
}

}  // namespace
