#include "bridge/booth_access.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <variant>

#include "protocol/booth_protocol.h"

namespace {

// The array every caller of the driver gives Measure.
constexpr std::size_t kMeasureValues = 5000;

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

std::int32_t MillisecondsSince(BoothAccess::Clock::time_point start) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(BoothAccess::Clock::now() - start).count();
    return static_cast<std::int32_t>(std::min<long long>(ms, INT32_MAX));
}

// A call refused is answered as one that did nothing.
wire::OpenReply Refused(const wire::OpenMessage&) { return {}; }
wire::CommandReply Refused(const wire::CommandMessage&) { return {}; }
wire::MeasureReply Refused(const wire::MeasureMessage&) { return {}; }

}  // namespace

BoothAccess::BoothAccess(UsbDriver& booth, bool shared, std::ostream* exchanges,
                         std::function<void(const std::string&)> log)
    : booth_(booth),
      shared_(shared),
      exchanges_(exchanges),
      log_(std::move(log)),
      answer_(std::make_unique<std::uint8_t[]>(wire::kMaxFrame)) {}

bool BoothAccess::MayReach(const Caller& caller, bool opening) {
    if (shared_ || holder_ == caller.id || (holder_ == 0 && opening)) return true;
    if (told_.insert(caller.id).second) {
        log_(caller.peer + " refused: the booth is held by " + (holder_ ? holderPeer_ : std::string("no one")));
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> BoothAccess::Refusal(const Caller& caller, const wire::Call& call) {
    const std::lock_guard lock(mutex_);
    // Without a holder an Open may take the booth, and a call of no holder is refused by the
    // library's thread in its turn, where the hold is decided.
    if (holder_ == 0 || MayReach(caller, std::holds_alternative<wire::OpenMessage>(call))) return std::nullopt;
    return std::visit([](const auto& message) { return wire::Encode(Refused(message)); }, call);
}

wire::Status BoothAccess::StatusFor(std::uint64_t id) const {
    const std::lock_guard lock(mutex_);
    wire::Status status;
    if (holder_ != 0) {
        status.hold = holder_ == id ? wire::Hold::Yours : wire::Hold::Another;
        status.heldMs = MillisecondsSince(heldSince_);
        status.holder = holderPeer_;
    }
    if (inCall_ != 0 && inCall_ != id) status.busyMs = MillisecondsSince(inCallSince_);
    return status;
}

void BoothAccess::Join(std::uint64_t id) {
    const std::lock_guard lock(mutex_);
    present_.insert(id);
}

void BoothAccess::Touch(std::uint64_t id) {
    const std::lock_guard lock(mutex_);
    if (id == holder_) lastActivity_ = Clock::now();
}

bool BoothAccess::Leave(std::uint64_t id) {
    const std::lock_guard lock(mutex_);
    told_.erase(id);
    present_.erase(id);
    if (holder_ != id) return false;
    holder_ = 0;
    holderPeer_.clear();
    told_.clear();
    return true;
}

std::optional<std::string> BoothAccess::EndIdleHold(Clock::duration limit) {
    const std::lock_guard lock(mutex_);
    if (holder_ == 0 || inCall_ == holder_ || Clock::now() - lastActivity_ < limit) return std::nullopt;
    std::string holder = std::move(holderPeer_);
    holder_ = 0;
    holderPeer_.clear();
    told_.clear();
    return holder;
}

bool BoothAccess::Begin(const Caller& caller, bool opening) {
    const std::lock_guard lock(mutex_);
    // A connection that left while its call waited makes it no more.
    if (!present_.contains(caller.id) || !MayReach(caller, opening)) return false;
    inCall_ = caller.id;
    inCallSince_ = Clock::now();
    return true;
}

void BoothAccess::End(const Caller& caller, bool opened) {
    const std::lock_guard lock(mutex_);
    inCall_ = 0;
    // A connection that left during its Open takes no hold it could never give back.
    if (opened && !shared_ && holder_ == 0 && present_.contains(caller.id)) {
        holder_ = caller.id;
        holderPeer_ = caller.peer;
        heldSince_ = Clock::now();
        log_(caller.peer + " holds the booth");
    }
    if (holder_ == caller.id) lastActivity_ = Clock::now();
}

std::vector<std::uint8_t> BoothAccess::Call(const Caller& caller, const wire::Call& call) {
    return std::visit([this, &caller](const auto& message) { return wire::Encode(Answer(caller, message)); }, call);
}

wire::OpenReply BoothAccess::Answer(const Caller& caller, const wire::OpenMessage& message) {
    wire::OpenReply reply;
    if (Begin(caller, true)) {
        reply.result = booth_.Open(message.device);
        End(caller, reply.result != 0);
    }
    if (exchanges_) *exchanges_ << "Open -> " << reply.result << std::endl;
    return reply;
}

wire::MeasureReply BoothAccess::Answer(const Caller& caller, const wire::MeasureMessage& message) {
    wire::MeasureReply reply;
    if (Begin(caller, false)) {
        // The library may write its values; they stay here.
        std::vector<int> values(kMeasureValues);
        reply.result = booth_.Measure(message.a, message.b, message.c, message.d, message.e, message.f, values.data());
        End(caller, false);
    }
    if (exchanges_) *exchanges_ << "Measure -> " << reply.result << std::endl;
    return reply;
}

wire::CommandReply BoothAccess::Answer(const Caller& caller, const wire::CommandMessage& message) {
    wire::CommandReply reply;
    if (Begin(caller, false)) {
        reply = Ask(caller, message);
        End(caller, false);
    }
    LogCommand(message, reply);
    return reply;
}

wire::CommandReply BoothAccess::Ask(const Caller& caller, const wire::CommandMessage& message) {
    // No caller of the booth waits longer than its longest command; a library told to wait
    // longer, or for ever (a negative wait is INFINITE to some), would keep the booth from
    // everyone else for that long.
    const int longest = booth::LongestTimeoutMs();
    const int timeout = message.timeoutMs < 0 || message.timeoutMs > longest ? longest : message.timeoutMs;
    // What a library wrote beyond the length it told is no business of the next connection: for
    // another caller the whole buffer is cleared.
    if (caller.id != lastCaller_) dirty_ = wire::kMaxFrame;
    lastCaller_ = caller.id;
    // Cleared, so that an answer of unknown length ends at its last nonzero byte: a driver that
    // leaves the length unset, or sets one it cannot have meant, is read as such a library is
    // read locally.
    std::memset(answer_.get(), 0, dirty_);
    int answerLength = kAnswerLengthNotSet;
    // The driver's request is not const.
    std::vector<std::uint8_t> request = message.request;
    const bool ok =
        booth_.UsbCmdType1(request.data(), static_cast<int>(request.size()), answer_.get(), answerLength, timeout);
    const bool lengthKnown = IsAnswerLength(answerLength);
    // A driver that tells the length is taken to write no further for the same caller; one that
    // does not may have written anywhere.
    dirty_ = lengthKnown ? static_cast<std::size_t>(answerLength) : wire::kMaxFrame;
    if (!ok) return {};
    if (lengthKnown) return {wire::kAnswered, {answer_.get(), static_cast<std::size_t>(answerLength)}};
    return {wire::kAnsweredLengthUnknown,
            {answer_.get(), static_cast<std::size_t>(UpToLastNonzero(answer_.get(), kAnswerBufferSize))}};
}

void BoothAccess::LogCommand(const wire::CommandMessage& message, const wire::CommandReply& reply) const {
    if (!exchanges_) return;
    const std::uint16_t code = booth::RequestCode(message.request).value_or(0);
    *exchanges_ << Hex(code) << " " << booth::CommandName(code) << " (" << message.request.size() << " bytes)";
    const std::span<const std::uint8_t> answer = reply.answer;
    if (reply.ok != wire::kFailed && answer.size() >= booth::kAnswerHeaderSize) {
        *exchanges_ << " -> " << Hex(static_cast<unsigned>(answer[2] << 8 | answer[3])) << " (" << answer.size()
                    << " bytes)";
    } else {
        *exchanges_ << (reply.ok != wire::kFailed ? " -> short answer" : " -> no answer");
    }
    *exchanges_ << std::endl;
}
