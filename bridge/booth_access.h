#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "protocol/usb_driver.h"
#include "protocol/wire_protocol.h"

// Who may reach the booth, and the calls that reach it. The calls run on the library's one
// thread; the network's thread asks who holds the booth, so that it answers a refused client
// at once instead of queueing it behind the holder's call, and tells which connections left.
class BoothAccess {
public:
    using Clock = std::chrono::steady_clock;
    struct Caller {
        std::uint64_t id = 0;
        std::string peer;
    };

    // shared: every connection reaches the booth; otherwise the first whose Open succeeds holds
    // it. log: one line per connection event.
    BoothAccess(UsbDriver& booth, bool shared, std::ostream* exchanges, std::function<void(const std::string&)> log);

    // The library's thread: makes the call and returns its reply's bytes (a refusal when another
    // connection holds the booth).
    std::vector<std::uint8_t> Call(const Caller& caller, const wire::Call& call);

    // The network's thread. The refusal of a call while another connection holds the booth, or
    // nothing when the call is to wait for the library.
    std::optional<std::vector<std::uint8_t>> Refusal(const Caller& caller, const wire::Call& call);
    wire::Status StatusFor(std::uint64_t id) const;
    // A connection that came; only those that came and did not leave reach the booth.
    void Join(std::uint64_t id);
    // A message of this connection came: a hold is idle only while its holder sends nothing.
    void Touch(std::uint64_t id);
    // The connection ended; true when it held the booth, which is free now.
    bool Leave(std::uint64_t id);
    // Ends a hold whose holder made no call for `limit`; the holder's address when it did.
    std::optional<std::string> EndIdleHold(Clock::duration limit);

private:
    // Under mutex_: whether the caller may reach the booth now; logs a refusal once per caller.
    bool MayReach(const Caller& caller, bool opening);
    // Around a library call: false when the call may not be made.
    bool Begin(const Caller& caller, bool opening);
    void End(const Caller& caller, bool opened);
    // One call each; a call the caller may not make now does nothing and is answered so.
    wire::OpenReply Answer(const Caller& caller, const wire::OpenMessage& message);
    wire::CommandReply Answer(const Caller& caller, const wire::CommandMessage& message);
    wire::MeasureReply Answer(const Caller& caller, const wire::MeasureMessage& message);
    // The library's answer to a request, in answer_.
    wire::CommandReply Ask(const Caller& caller, const wire::CommandMessage& message);
    void LogCommand(const wire::CommandMessage& message, const wire::CommandReply& reply) const;

    UsbDriver& booth_;
    const bool shared_;
    std::ostream* exchanges_;
    std::function<void(const std::string&)> log_;

    mutable std::mutex mutex_;
    std::uint64_t holder_ = 0;
    std::string holderPeer_;
    Clock::time_point heldSince_;
    Clock::time_point lastActivity_;
    std::uint64_t inCall_ = 0;
    Clock::time_point inCallSince_;
    std::set<std::uint64_t> present_;
    // Refused connections told once of the present hold: a window polls five times a second.
    std::set<std::uint64_t> told_;

    // The library's thread only.
    std::unique_ptr<std::uint8_t[]> answer_;
    // The leading bytes of answer_ a driver may have written since it was last cleared.
    std::size_t dirty_ = wire::kMaxFrame;
    std::uint64_t lastCaller_ = 0;
};
