#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/booth_setup.h"

// What a scenario file makes of the booth: its records, where it starts, and the faults
// it shows. The default scenario is a healthy booth.

struct FaultRule {
    enum class Kind { Status, WrongEcho, TransportFailure, ShortAnswer };
    std::uint16_t command = 0;
    Kind kind = Kind::Status;
    std::uint16_t status = 0;  // for Kind::Status
    int answerBytes = 0;       // for Kind::ShortAnswer: the frame's length the driver reports
    int after = 0;             // matching exchanges that pass before the fault starts
    int times = 0;             // matching exchanges it strikes, then the booth is healthy; 0 for ever
};

struct LinkLoss {
    int afterExchanges = 0;  // exchanges that succeed; the next one fails and the link is gone
    int backAfterOpens = 0;  // open attempts refused before the booth answers again
};

struct Scenario {
    BoothSetup setup;
    bool startInBootLoader = false;
    int answerDelayMs = 0;
    std::vector<FaultRule> faults;
    std::optional<LinkLoss> linkLoss;
};

class ScenarioError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Both raise ScenarioError naming what is wrong.
Scenario ParseScenario(const std::string& json);
Scenario LoadScenario(const std::string& path);
// Every key the reader takes, at any depth of the file.
std::set<std::string> ScenarioKeys();
