#include "usbdll/backend.h"

#include <cstdio>

#include "sim/scenario.h"
#include "sim/virtual_booth.h"
#include "usbdll/tcp_backend.h"

namespace {

// Answers as an absent booth does: Open gives 0, and every exchange and measurement fails.
class NoBooth : public UsbDriver {
public:
    int Open(short) override { return 0; }
    bool UsbCmdType1(unsigned char*, int, unsigned char*, int&, int) override { return false; }
    bool Measure(bool, bool, bool, short, int, int, int*) override { return false; }
};

std::unique_ptr<UsbDriver> MakeSim(const char* scenarioPath) {
    // A scenario that is not named, or is named as an empty string, runs the virtual booth on a
    // default-constructed Scenario.
    if (!scenarioPath || !*scenarioPath) return std::make_unique<VirtualBooth>(Scenario{});
    try {
        return std::make_unique<VirtualBooth>(LoadScenario(scenarioPath));
    } catch (const ScenarioError& error) {
        std::fprintf(stderr, "ORB_BOOTH_SCENARIO: %s; no booth attached\n", error.what());
        return std::make_unique<NoBooth>();
    }
}

}  // namespace

std::unique_ptr<UsbDriver> MakeBackend(const BoothChoice& choice, const char* scenarioPath) {
    switch (choice.kind) {
        case BoothChoice::Kind::Virtual:
            return MakeSim(scenarioPath);
        case BoothChoice::Kind::Tcp:
            return std::make_unique<TcpBackend>(choice.endpoint, choice.tokenFile);
        case BoothChoice::Kind::NotUnderstood:
            std::fprintf(stderr, "%s\n", choice.problem.c_str());
            break;
        case BoothChoice::Kind::Unnamed:
        case BoothChoice::Kind::None:
        case BoothChoice::Kind::Library:
            break;
    }
    return std::make_unique<NoBooth>();
}
