#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/scenario.h"

// Decides, exchange by exchange and open by open, which of a scenario's faults strike.
class FaultInjector {
public:
    explicit FaultInjector(const Scenario& scenario);

    struct Effect {
        bool linkLost = false;
        bool transportFails = false;
        bool wrongEcho = false;
        std::optional<std::uint16_t> status;
        std::optional<int> answerBytes;  // the driver reports no more of the answer than this
    };
    Effect OnExchange(std::uint16_t code);
    // True while a lost link keeps refusing open attempts.
    bool RefuseOpen();

private:
    std::vector<FaultRule> faults_;
    std::vector<int> matches_;
    std::optional<LinkLoss> linkLoss_;
    int exchanges_ = 0;
    int refusalsLeft_ = 0;
};
