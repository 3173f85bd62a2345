#include "usbdll/backend.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "sim/scenario.h"
#include "sim/virtual_booth.h"
#include "usbdll/tcp_backend.h"

namespace {

class NoBooth : public UsbDriver {
public:
    int Open(short) override { return 0; }
    bool UsbCmdType1(unsigned char*, int, unsigned char*, int&, int) override { return false; }
    bool Measure(bool, bool, bool, short, int, int, int*) override { return false; }
};

std::unique_ptr<UsbDriver> MakeSim(const char* scenarioPath) {
    if (!scenarioPath || !*scenarioPath) return std::make_unique<VirtualBooth>(Scenario{});
    try {
        return std::make_unique<VirtualBooth>(LoadScenario(scenarioPath));
    } catch (const ScenarioError& error) {
        std::fprintf(stderr, "ORB_BOOTH_SCENARIO: %s; no booth attached\n", error.what());
        return std::make_unique<NoBooth>();
    }
}

}  // namespace

std::unique_ptr<UsbDriver> MakeBackend(const char* selection, const char* scenarioPath, const char* tokenFile) {
    const std::string_view choice = selection ? selection : "sim";
    constexpr std::string_view kTcp = "tcp:";
    if (choice == "sim" || choice.empty()) return MakeSim(scenarioPath);
    if (choice.starts_with(kTcp)) {
        if (const auto endpoint = wire::ParseEndpoint(std::string(choice.substr(kTcp.size())))) {
            return std::make_unique<TcpBackend>(*endpoint, tokenFile ? tokenFile : "");
        }
    }
    if (choice != "none") {
        std::fprintf(stderr,
                     "ORB_BOOTH=%.*s is not understood; use sim (the default), none, or tcp:HOST:PORT "
                     "(e.g. tcp:127.0.0.1:7411)\n",
                     static_cast<int>(choice.size()), choice.data());
    }
    return std::make_unique<NoBooth>();
}
