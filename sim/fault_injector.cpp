/*
 * Turns a scenario's fault rules into the effects of one exchange at a time. OnExchange counts
 * every exchange and, per rule, the exchanges of its command. RefuseOpen then serves the open
 * refusals that a one-off link loss leaves behind. When the link loss strikes, no rule is applied
 * to that exchange.
 */
#include "sim/fault_injector.h"

FaultInjector::FaultInjector(const Scenario& scenario)
    : faults_(scenario.faults), matches_(scenario.faults.size(), 0), linkLoss_(scenario.linkLoss) {}

FaultInjector::Effect FaultInjector::OnExchange(std::uint16_t code) {
    Effect effect;
    ++exchanges_;
    if (linkLoss_ && exchanges_ > linkLoss_->afterExchanges) {
        // The link goes once; after that the booth stays healthy.
        refusalsLeft_ = linkLoss_->backAfterOpens;
        linkLoss_.reset();
        effect.linkLost = true;
        return effect;
    }
    for (std::size_t i = 0; i < faults_.size(); ++i) {
        const FaultRule& rule = faults_[i];
        // Only exchanges of the rule's command raise its count. A rule skips its first `after`
        // matches, then strikes `times` times, or on every later match when times is 0 or less:
        // after 2, times 1 strikes on the third match only. Later rules overwrite an earlier
        // rule's status or answer size.
        if (rule.command != code || ++matches_[i] <= rule.after) continue;
        if (rule.times > 0 && matches_[i] > rule.after + rule.times) continue;
        switch (rule.kind) {
            case FaultRule::Kind::Status:
                effect.status = rule.status;
                break;
            case FaultRule::Kind::WrongEcho:
                effect.wrongEcho = true;
                break;
            case FaultRule::Kind::TransportFailure:
                effect.transportFails = true;
                break;
            case FaultRule::Kind::ShortAnswer:
                effect.answerBytes = rule.answerBytes;
                break;
        }
    }
    return effect;
}

bool FaultInjector::RefuseOpen() {
    if (refusalsLeft_ == 0) return false;
    --refusalsLeft_;
    return true;
}
