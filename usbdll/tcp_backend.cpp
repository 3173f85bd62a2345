/*
 * Keeps one connection to a booth server and speaks the wire protocol over it. Connect reads the
 * greeting and, when asked, answers the nonce with an HMAC of the token; Call sends a message
 * through Exchange and checks the reply's kind. Any failed call closes the connection, and only
 * Open and IsModel connect again. When a failure has a known cause, Explain asks the server for
 * its status and Complain writes one line to standard error.
 */
#include "usbdll/tcp_backend.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <variant>

#include "protocol/booth_selection.h"
#include "protocol/crypto.h"
#include "protocol/platform.h"

namespace {

constexpr int kConnectTimeoutMs = 1000;
// Beyond the command's own timeout: the server may spend all of it before it answers.
constexpr int kReplyMarginMs = 2000;
constexpr int kMsPerSecond = 1000;

}  // namespace

std::string TcpBackend::Booth() const { return "tcp:" + endpoint_.host + ":" + std::to_string(endpoint_.port); }

std::optional<wire::Reply> TcpBackend::Exchange(const net::Socket& socket, const std::vector<std::uint8_t>& message,
                                                int timeoutMs, bool* timedOut) {
    // Decoding starts from an empty buffer. DecodeReply says how many bytes the reply needs so
    // far, and the loop reads up to that size and decodes again until the reply is complete or
    // invalid.
    if (!wire::SendAll(socket, message)) return std::nullopt;
    reply_.clear();
    // The first byte may wait for the call; the rest of a reply comes right behind it.
    int wait = timeoutMs;
    for (;;) {
        const wire::Decoded<wire::Reply> decoded = wire::DecodeReply(reply_);
        if (decoded.outcome == wire::Outcome::Complete) return decoded.value;
        if (decoded.outcome == wire::Outcome::Invalid) return std::nullopt;
        const std::size_t received = reply_.size();
        // The buffer grows to the length the decoder now needs, and only the bytes past those
        // already received are read into it.
        reply_.resize(decoded.size);
        // Only a reply that has not begun tells of a server busy elsewhere.
        if (!wire::ReceiveAll(socket, reply_.data() + received, decoded.size - received, wait,
                              received == 0 ? timedOut : nullptr))
            return std::nullopt;
        wait = kReplyMarginMs;
    }
}

template <class Reply>
std::optional<Reply> TcpBackend::Call(const wire::Call& call, int timeoutMs) {
    if (!socket_) return std::nullopt;
    bool timedOut = false;
    const std::optional<wire::Reply> reply = Exchange(socket_, wire::Encode(call), timeoutMs, &timedOut);
    // A reply of another kind than the call's is no reply.
    if (reply && std::holds_alternative<Reply>(*reply)) return std::get<Reply>(*reply);
    // Every failure drops the connection, a reply of the wrong kind included, so the next Open
    // connects afresh.
    socket_.Close();
    if (timedOut) ExplainWait();
    // A server notice sent in place of the expected reply becomes a reason on standard error.
    const wire::Notice* notice = reply ? std::get_if<wire::Notice>(&*reply) : nullptr;
    if (notice && *notice == wire::Notice::WrongToken) {
        Complain("token", Booth() + " refused the token in " + tokenFile_ + "; no booth attached");
    } else if (notice && *notice == wire::Notice::TooManyConnections) {
        Complain("full", Booth() + " serves as many connections as it takes; no booth attached");
    }
    return std::nullopt;
}

void TcpBackend::Complain(const std::string& what, const std::string& line) {
    // The repeat key is `what`, not the line itself. A status line whose seconds count changes
    // still prints only once while the same cause lasts.
    if (what == lastComplaint_) return;
    lastComplaint_ = what;
    std::fprintf(stderr, "%s\n", line.c_str());
}

void TcpBackend::Explain(const net::Socket& socket) {
    if (!serverTellsStatus_) return;
    // No reply, or a reply of another kind, marks the server as one that does not tell its status.
    // Neither Explain nor ExplainWait then asks it again.
    const std::optional<wire::Reply> reply = Exchange(socket, wire::Encode(wire::StatusQuestion{}), kReplyMarginMs);
    if (!reply || !std::holds_alternative<wire::Status>(*reply)) {
        serverTellsStatus_ = false;
        if (&socket == &socket_) socket_.Close();
        return;
    }
    const auto& [hold, heldMs, busyMs, holder] = std::get<wire::Status>(*reply);
    if (hold == wire::Hold::Another) {
        // heldMs becomes the wall-clock second the hold began. For example, 90500 ms held at
        // 12:00:00 gives 11:58:30, with the 500 ms dropped by integer division.
        const std::time_t since = std::time(nullptr) - heldMs / kMsPerSecond;
        Complain("held by " + holder, Booth() + ": the booth is held by " + holder + " since " +
                                          platform::LocalTimeText(since, "%H:%M:%S") + ", " +
                                          std::to_string(heldMs / kMsPerSecond) + " s ago");
    } else if (busyMs > 0) {
        Complain("busy", Booth() + ": the booth is busy with another client's call, for " +
                             std::to_string(busyMs / kMsPerSecond) + " s so far");
    }
}

void TcpBackend::ExplainWait() {
    if (!serverTellsStatus_) return;
    const net::Socket socket = Connect();
    if (socket) Explain(socket);
}

net::Socket TcpBackend::Connect() {
    net::Socket socket = wire::Connect(endpoint_, kConnectTimeoutMs);
    if (!socket) return {};
    const std::string booth = Booth();
    std::string problem;
    const std::optional<wire::Greeting> greeting = wire::ReceiveGreeting(socket, kReplyMarginMs);
    if (!greeting) {
        problem = booth + " did not greet as a booth server does; no booth attached";
    } else if (greeting->version != wire::kVersion) {
        problem = booth + " speaks protocol version " + std::to_string(greeting->version) + ", this program " +
                  std::to_string(wire::kVersion) + "; no booth attached";
    } else if (!greeting->nonce.empty()) {
        try {
            if (tokenFile_.empty())
                throw std::runtime_error("set ORB_BOOTH_TOKEN_FILE, or token-file in " + BoothFilePath());
            const Digest proof = HmacSha256(ReadToken(tokenFile_), greeting->nonce);
            // A connection lost here is lost as any other: the call fails, quietly.
            if (!wire::SendAll(socket, {proof.begin(), proof.end()})) return {};
        } catch (const std::runtime_error& error) {
            problem = booth + " asks for a token: " + error.what() + "; no booth attached";
        }
    }
    if (!problem.empty()) {
        // The whole problem text is the repeat key, so the same refusal prints once until a
        // different line is written.
        Complain(problem, problem);
        return {};
    }
    behind_ = greeting->behind;
    return socket;
}

bool TcpBackend::TryOpen(short device, int& result) {
    if (!socket_) socket_ = Connect();
    const std::optional<wire::OpenReply> reply = Call<wire::OpenReply>(wire::OpenMessage{device}, kReplyMarginMs);
    if (!reply) return false;
    result = reply->result;
    // A result of 0, as an absent booth answers, may have a cause the server's status tells. Any
    // other result clears the last complaint, so that a later failure is reported again.
    if (result == 0) {
        Explain(socket_);
    } else {
        lastComplaint_.clear();
    }
    return true;
}

bool TcpBackend::IsModel() {
    if (!socket_) socket_ = Connect();
    return socket_ && behind_ != wire::Behind::DriverLibrary;
}

int TcpBackend::Open(short device) {
    // A connection that outlived its server fails only now; a server started again since
    // then is reached through a fresh one.
    const bool wasConnected = static_cast<bool>(socket_);
    int result = 0;
    if (TryOpen(device, result)) return result;
    if (wasConnected && TryOpen(device, result)) return result;
    return 0;
}

bool TcpBackend::UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                             int timeout) {
    if (requestLength < 0 || requestLength > wire::kMaxFrame) return false;
    const std::optional<wire::CommandReply> reply = Call<wire::CommandReply>(
        wire::CommandMessage{timeout, {request, request + requestLength}}, timeout + kReplyMarginMs);
    if (!reply) return false;
    // The caller's buffer must take the answer's bytes, and kMaxFrame bytes in the unknown-length
    // case.
    std::copy(reply->answer.begin(), reply->answer.end(), answer);
    const auto length = static_cast<int>(reply->answer.size());
    if (reply->ok == wire::kAnsweredLengthUnknown) {
        // As a library that leaves the length unset is read locally: the answer is what it
        // wrote into a cleared buffer, and the length stays as the caller had it.
        std::fill(answer + length, answer + wire::kMaxFrame, 0);
        return true;
    }
    answerLength = length;
    return reply->ok == wire::kAnswered;
}

bool TcpBackend::Measure(bool a, bool b, bool c, short d, int e, int f, int*) {
    const std::optional<wire::MeasureReply> reply =
        Call<wire::MeasureReply>(wire::MeasureMessage{a, b, c, d, e, f}, kReplyMarginMs);
    return reply && reply->result;
}
