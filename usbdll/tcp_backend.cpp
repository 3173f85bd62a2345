#include "usbdll/tcp_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "protocol/booth_selection.h"
#include "protocol/crypto.h"
#include "protocol/platform.h"

namespace {

constexpr int kConnectTimeoutMs = 1000;
// Beyond the command's own timeout: the server may spend all of it before it answers.
constexpr int kReplyMarginMs = 2000;
constexpr std::size_t kOpenReply = 1 + 4;
constexpr std::size_t kMeasureReply = 1 + 1;
constexpr std::size_t kCommandReply = 1 + 1 + 4;
constexpr int kMsPerSecond = 1000;

}  // namespace

TcpBackend::~TcpBackend() { Disconnect(); }

void TcpBackend::Disconnect() {
    if (socket_ >= 0) wire::CloseSocket(socket_);
    socket_ = -1;
}

std::string TcpBackend::Booth() const { return "tcp:" + endpoint_.host + ":" + std::to_string(endpoint_.port); }

bool TcpBackend::Call(const std::vector<std::uint8_t>& message, std::uint8_t* reply, std::size_t replySize,
                      int timeoutMs) {
    if (socket_ < 0) return false;
    bool timedOut = false;
    if (!wire::SendAll(socket_, message) || !wire::ReceiveAll(socket_, reply, 1, timeoutMs, &timedOut)) {
        Disconnect();
        if (timedOut) ExplainWait();
        return false;
    }
    if (reply[0] == wire::kNotice) {
        std::uint8_t reason = 0;
        if (wire::ReceiveAll(socket_, &reason, 1, kReplyMarginMs)) {
            if (reason == static_cast<std::uint8_t>(wire::Notice::WrongToken)) {
                Complain("token", Booth() + " refused the token in " + tokenFile_ + "; no booth attached");
            } else if (reason == static_cast<std::uint8_t>(wire::Notice::TooManyConnections)) {
                Complain("full", Booth() + " serves as many connections as it takes; no booth attached");
            }
        }
        Disconnect();
        return false;
    }
    if (reply[0] != message[0] || !wire::ReceiveAll(socket_, reply + 1, replySize - 1, kReplyMarginMs)) {
        Disconnect();
        return false;
    }
    return true;
}

void TcpBackend::Complain(const std::string& what, const std::string& line) {
    if (what == lastComplaint_) return;
    lastComplaint_ = what;
    std::fprintf(stderr, "%s\n", line.c_str());
}

void TcpBackend::Explain(int socket) {
    if (!serverTellsStatus_) return;
    std::uint8_t head[wire::kStatusHead];
    std::string holder;
    if (!wire::SendAll(socket, {wire::kStatus}) || !wire::ReceiveAll(socket, head, sizeof head, kReplyMarginMs) ||
        head[0] != wire::kStatus) {
        serverTellsStatus_ = false;
        if (socket == socket_) Disconnect();
        return;
    }
    holder.resize(head[sizeof head - 1]);
    if (!wire::ReceiveAll(socket, reinterpret_cast<std::uint8_t*>(holder.data()), holder.size(), kReplyMarginMs)) {
        if (socket == socket_) Disconnect();
        return;
    }
    const auto hold = static_cast<wire::Hold>(head[1]);
    const std::int32_t heldMs = wire::GetInt32(head + 2);
    const std::int32_t busyMs = wire::GetInt32(head + 6);
    if (hold == wire::Hold::Another) {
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
    const int socket = Connect();
    if (socket < 0) return;
    Explain(socket);
    wire::CloseSocket(socket);
}

int TcpBackend::Connect() {
    const int socket = wire::Connect(endpoint_, kConnectTimeoutMs);
    if (socket < 0) return -1;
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
            if (!wire::SendAll(socket, {proof.begin(), proof.end()})) {
                wire::CloseSocket(socket);
                return -1;
            }
        } catch (const std::runtime_error& error) {
            problem = booth + " asks for a token: " + error.what() + "; no booth attached";
        }
    }
    if (!problem.empty()) {
        Complain(problem, problem);
        wire::CloseSocket(socket);
        return -1;
    }
    behind_ = greeting->behind;
    return socket;
}

bool TcpBackend::TryOpen(short device, int& result) {
    if (socket_ < 0) socket_ = Connect();
    std::vector<std::uint8_t> message{wire::kOpen};
    wire::PutInt16(message, device);
    std::uint8_t reply[kOpenReply];
    if (!Call(message, reply, sizeof reply, kReplyMarginMs)) return false;
    result = wire::GetInt32(reply + 1);
    if (result == 0) {
        Explain(socket_);
    } else {
        lastComplaint_.clear();
    }
    return true;
}

bool TcpBackend::IsModel() {
    if (socket_ < 0) socket_ = Connect();
    return socket_ >= 0 && behind_ != wire::Behind::DriverLibrary;
}

int TcpBackend::Open(short device) {
    // A connection that outlived its server fails only now; a server started again since
    // then is reached through a fresh one.
    const bool wasConnected = socket_ >= 0;
    int result = 0;
    if (TryOpen(device, result)) return result;
    if (wasConnected && TryOpen(device, result)) return result;
    return 0;
}

bool TcpBackend::UsbCmdType1(unsigned char* request, int requestLength, unsigned char* answer, int& answerLength,
                             int timeout) {
    if (requestLength < 0 || requestLength > wire::kMaxFrame) return false;
    std::vector<std::uint8_t> message{wire::kCommand};
    wire::PutInt32(message, timeout);
    wire::PutInt32(message, requestLength);
    message.insert(message.end(), request, request + requestLength);
    std::uint8_t reply[kCommandReply];
    if (!Call(message, reply, sizeof reply, timeout + kReplyMarginMs)) return false;
    const std::int32_t length = wire::GetInt32(reply + 2);
    if (length < 0 || length > wire::kMaxFrame ||
        !wire::ReceiveAll(socket_, answer, static_cast<std::size_t>(length), kReplyMarginMs)) {
        Disconnect();
        return false;
    }
    if (reply[1] == wire::kAnsweredLengthUnknown) {
        // As a library that leaves the length unset is read locally: the answer is what it
        // wrote into a cleared buffer, and the length stays as the caller had it.
        std::fill(answer + length, answer + wire::kMaxFrame, 0);
        return true;
    }
    answerLength = length;
    return reply[1] == wire::kAnswered;
}

bool TcpBackend::Measure(bool a, bool b, bool c, short d, int e, int f, int*) {
    std::vector<std::uint8_t> message{wire::kMeasure, a, b, c};
    wire::PutInt16(message, d);
    wire::PutInt32(message, e);
    wire::PutInt32(message, f);
    std::uint8_t reply[kMeasureReply];
    return Call(message, reply, sizeof reply, kReplyMarginMs) && reply[1] == 1;
}
