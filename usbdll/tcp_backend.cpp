#include "usbdll/tcp_backend.h"

#include <cstring>

#include "sim/net.h"

namespace {

constexpr int kConnectTimeoutMs = 1000;
// Beyond the command's own timeout: the server may spend all of it before it answers.
constexpr int kReplyMarginMs = 2000;
constexpr std::size_t kOpenReply = 1 + 4;
constexpr std::size_t kMeasureReply = 1 + 1;
constexpr std::size_t kCommandReply = 1 + 1 + 4;

}  // namespace

TcpBackend::~TcpBackend() { Disconnect(); }

void TcpBackend::Disconnect() {
    if (socket_ != net::kNoSocket) net::Close(socket_);
    socket_ = -1;
}

bool TcpBackend::Call(const std::vector<std::uint8_t>& message, std::uint8_t* reply, std::size_t replySize,
                      int timeoutMs) {
    if (socket_ < 0) return false;
    if (!wire::SendAll(socket_, message) || !wire::ReceiveAll(socket_, reply, replySize, timeoutMs) ||
        reply[0] != message[0]) {
        Disconnect();
        return false;
    }
    return true;
}

bool TcpBackend::TryOpen(short device, int& result) {
    if (socket_ < 0) socket_ = wire::Connect(endpoint_, kConnectTimeoutMs);
    std::vector<std::uint8_t> message{wire::kOpen};
    wire::PutInt16(message, device);
    std::uint8_t reply[kOpenReply];
    if (!Call(message, reply, sizeof reply, kReplyMarginMs)) return false;
    result = wire::GetInt32(reply + 1);
    return true;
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
    answerLength = length;
    return reply[1] == 1;
}

bool TcpBackend::Measure(bool a, bool b, bool c, short d, int e, int f, int*) {
    std::vector<std::uint8_t> message{wire::kMeasure, a, b, c};
    wire::PutInt16(message, d);
    wire::PutInt32(message, e);
    wire::PutInt32(message, f);
    std::uint8_t reply[kMeasureReply];
    return Call(message, reply, sizeof reply, kReplyMarginMs) && reply[1] == 1;
}
