#include "protocol/wire_protocol.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace wire {
namespace {

bool WaitFor(int socket, bool forWriting, int timeoutMs) {
    net::PollEntry entry{socket, forWriting};
    return net::Poll({&entry, 1}, timeoutMs) > 0;
}

void PutInt16(std::vector<std::uint8_t>& out, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
    out.push_back(static_cast<std::uint8_t>(bits));
}

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

std::int32_t GetInt32(const std::uint8_t* bytes) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 |
                                     bytes[3]);
}

std::int16_t GetInt16(const std::uint8_t* bytes) { return static_cast<std::int16_t>(bytes[0] << 8 | bytes[1]); }

// ---- The messages and replies, each laid out once ----

std::vector<std::uint8_t> EncodeOne(const OpenMessage& message) {
    std::vector<std::uint8_t> bytes{kOpen};
    PutInt16(bytes, message.device);
    return bytes;
}

std::vector<std::uint8_t> EncodeOne(const CommandMessage& message) {
    std::vector<std::uint8_t> bytes{kCommand};
    PutInt32(bytes, message.timeoutMs);
    PutInt32(bytes, static_cast<std::int32_t>(message.request.size()));
    bytes.insert(bytes.end(), message.request.begin(), message.request.end());
    return bytes;
}

std::vector<std::uint8_t> EncodeOne(const MeasureMessage& message) {
    std::vector<std::uint8_t> bytes{kMeasure, message.a, message.b, message.c};
    PutInt16(bytes, message.d);
    PutInt32(bytes, message.e);
    PutInt32(bytes, message.f);
    return bytes;
}

std::vector<std::uint8_t> EncodeOne(const OpenReply& reply) {
    std::vector<std::uint8_t> bytes{kOpen};
    PutInt32(bytes, reply.result);
    return bytes;
}

std::vector<std::uint8_t> EncodeOne(const CommandReply& reply) {
    std::vector<std::uint8_t> bytes{kCommand, reply.ok};
    PutInt32(bytes, static_cast<std::int32_t>(reply.answer.size()));
    bytes.insert(bytes.end(), reply.answer.begin(), reply.answer.end());
    return bytes;
}

std::vector<std::uint8_t> EncodeOne(const MeasureReply& reply) {
    return {kMeasure, static_cast<std::uint8_t>(reply.result ? 1 : 0)};
}

std::vector<std::uint8_t> EncodeOne(const Status& status) {
    std::vector<std::uint8_t> bytes{kStatus, static_cast<std::uint8_t>(status.hold)};
    PutInt32(bytes, status.heldMs);
    PutInt32(bytes, status.busyMs);
    const std::size_t length = std::min<std::size_t>(status.holder.size(), 255);
    bytes.push_back(static_cast<std::uint8_t>(length));
    bytes.insert(bytes.end(), status.holder.begin(), status.holder.begin() + static_cast<std::ptrdiff_t>(length));
    return bytes;
}

std::vector<std::uint8_t> EncodeOne(Notice notice) { return {kNotice, static_cast<std::uint8_t>(notice)}; }

template <class T>
Decoded<T> Incomplete(std::size_t size) {
    return {Outcome::Incomplete, size, {}, {}};
}

template <class T>
Decoded<T> Complete(std::size_t size, T value) {
    return {Outcome::Complete, size, std::move(value), {}};
}

template <class T>
Decoded<T> Invalid(std::string problem) {
    return {Outcome::Invalid, 0, {}, std::move(problem)};
}

std::string UnknownKind(const char* what, std::uint8_t kind) {
    char text[64];
    std::snprintf(text, sizeof text, "sent a %s of unknown kind 0x%02X", what, kind);
    return text;
}

template <class T, class U>
Decoded<T> Unfinished(const Decoded<U>& decoded) {
    return {decoded.outcome, decoded.size, {}, decoded.problem};
}

// The bytes a frame takes whose head carries, at lengthAt, the int32 length of what follows it.
Decoded<std::size_t> Framed(std::span<const std::uint8_t> bytes, std::size_t head, std::size_t lengthAt,
                            const char* what) {
    if (bytes.size() < head) return Incomplete<std::size_t>(head);
    const std::int32_t length = GetInt32(&bytes[lengthAt]);
    if (length < 0 || length > kMaxFrame) {
        return Invalid<std::size_t>("sent " + std::string(what) + " of " + std::to_string(length) + " bytes");
    }
    const std::size_t size = head + static_cast<std::size_t>(length);
    if (bytes.size() < size) return Incomplete<std::size_t>(size);
    return Complete(size, size);
}

Decoded<Message> DecodeOpen(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kSize = 1 + 2;
    if (bytes.size() < kSize) return Incomplete<Message>(kSize);
    return Complete<Message>(kSize, Call{OpenMessage{GetInt16(&bytes[1])}});
}

constexpr std::size_t kCommandHead = 1 + 4 + 4;

Decoded<Message> DecodeCommand(std::span<const std::uint8_t> bytes) {
    const Decoded<std::size_t> framed = Framed(bytes, kCommandHead, 5, "a request");
    if (framed.outcome != Outcome::Complete) return Unfinished<Message>(framed);
    const auto request = bytes.subspan(kCommandHead, framed.size - kCommandHead);
    return Complete<Message>(framed.size, Call{CommandMessage{GetInt32(&bytes[1]), {request.begin(), request.end()}}});
}

Decoded<Message> DecodeMeasure(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kSize = 1 + 3 + 2 + 4 + 4;
    if (bytes.size() < kSize) return Incomplete<Message>(kSize);
    const MeasureMessage message{bytes[1] != 0,       bytes[2] != 0,       bytes[3] != 0,
                                 GetInt16(&bytes[4]), GetInt32(&bytes[6]), GetInt32(&bytes[10])};
    return Complete<Message>(kSize, Call{message});
}

Decoded<Reply> DecodeOpenReply(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kSize = 1 + 4;
    if (bytes.size() < kSize) return Incomplete<Reply>(kSize);
    return Complete<Reply>(kSize, OpenReply{GetInt32(&bytes[1])});
}

Decoded<Reply> DecodeCommandReply(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kHead = 1 + 1 + 4;
    const Decoded<std::size_t> framed = Framed(bytes, kHead, 2, "an answer");
    if (framed.outcome != Outcome::Complete) return Unfinished<Reply>(framed);
    return Complete<Reply>(framed.size, CommandReply{bytes[1], bytes.subspan(kHead, framed.size - kHead)});
}

Decoded<Reply> DecodeMeasureReply(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kSize = 1 + 1;
    if (bytes.size() < kSize) return Incomplete<Reply>(kSize);
    return Complete<Reply>(kSize, MeasureReply{bytes[1] == 1});
}

Decoded<Reply> DecodeStatus(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kHead = 1 + 1 + 4 + 4 + 1;
    if (bytes.size() < kHead) return Incomplete<Reply>(kHead);
    const std::size_t size = kHead + bytes[kHead - 1];
    if (bytes.size() < size) return Incomplete<Reply>(size);
    const auto holder = bytes.subspan(kHead, size - kHead);
    Status status{static_cast<Hold>(bytes[1]), GetInt32(&bytes[2]), GetInt32(&bytes[6]),
                  std::string(holder.begin(), holder.end())};
    return Complete<Reply>(size, std::move(status));
}

Decoded<Reply> DecodeNotice(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kSize = 1 + 1;
    if (bytes.size() < kSize) return Incomplete<Reply>(kSize);
    return Complete<Reply>(kSize, static_cast<Notice>(bytes[1]));
}

}  // namespace

const std::size_t kLargestMessage = kCommandHead + kMaxFrame;

std::vector<std::uint8_t> Encode(const Call& call) {
    return std::visit([](const auto& message) { return EncodeOne(message); }, call);
}

std::vector<std::uint8_t> Encode(StatusQuestion) { return {kStatus}; }

std::vector<std::uint8_t> Encode(const Reply& reply) {
    return std::visit([](const auto& one) { return EncodeOne(one); }, reply);
}

Decoded<Message> DecodeMessage(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return Incomplete<Message>(1);
    switch (bytes[0]) {
        case kOpen:
            return DecodeOpen(bytes);
        case kCommand:
            return DecodeCommand(bytes);
        case kMeasure:
            return DecodeMeasure(bytes);
        case kStatus:
            return Complete<Message>(1, StatusQuestion{});
        default:
            return Invalid<Message>(UnknownKind("message", bytes[0]));
    }
}

Decoded<Reply> DecodeReply(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return Incomplete<Reply>(1);
    switch (bytes[0]) {
        case kOpen:
            return DecodeOpenReply(bytes);
        case kCommand:
            return DecodeCommandReply(bytes);
        case kMeasure:
            return DecodeMeasureReply(bytes);
        case kStatus:
            return DecodeStatus(bytes);
        case kNotice:
            return DecodeNotice(bytes);
        default:
            return Invalid<Reply>(UnknownKind("reply", bytes[0]));
    }
}

std::optional<Endpoint> ParseEndpoint(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
    const std::string port = text.substr(colon + 1);
    char* end = nullptr;
    const unsigned long value = std::strtoul(port.c_str(), &end, 10);
    if (*end != '\0' || port[0] < '0' || port[0] > '9' || value > 65535) return std::nullopt;
    return Endpoint{text.substr(0, colon), static_cast<std::uint16_t>(value)};
}

bool SendAll(const net::Socket& socket, const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const long n = net::Send(socket.handle(), bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(const net::Socket& socket, std::uint8_t* bytes, std::size_t count, int timeoutMs, bool* timedOut) {
    using Clock = std::chrono::steady_clock;
    if (timedOut) *timedOut = false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t received = 0;
    while (received < count) {
        // A message comes in one piece, so its later fields are there by the time the first is
        // read: they are taken at once, and only an empty socket is waited for.
        const long n = net::ReceiveNow(socket.handle(), bytes + received, count - received);
        if (n > 0) {
            received += static_cast<std::size_t>(n);
            continue;
        }
        if (n != net::kNothingYet) return false;
        int wait = kWaitForever;
        if (timeoutMs != kWaitForever) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                if (timedOut) *timedOut = true;
                return false;
            }
            wait = static_cast<int>(left);
        }
        if (!WaitFor(socket.handle(), false, wait)) {
            if (timedOut) *timedOut = true;
            return false;
        }
    }
    return true;
}

net::Socket Connect(const Endpoint& endpoint, int timeoutMs) {
    net::Start();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found) != 0) return {};
    net::Socket connected;
    for (const addrinfo* address = found; address && !connected; address = address->ai_next) {
        net::Socket socket = net::Open(*address);
        const int handle = socket.handle();
        if (!socket) continue;
        // Connect without blocking, so a host that never answers costs at most the timeout.
        net::SetNonBlocking(handle, true);
        if (net::StartConnect(handle, *address) && WaitFor(handle, true, timeoutMs) && net::Connected(handle)) {
            net::SetNonBlocking(handle, false);
            net::SetNoDelay(handle);
            connected = std::move(socket);
        }
    }
    ::freeaddrinfo(found);
    return connected;
}

std::vector<std::uint8_t> EncodeGreeting(const Greeting& greeting) {
    std::vector<std::uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
    bytes.push_back(greeting.version);
    bytes.push_back(static_cast<std::uint8_t>(greeting.behind));
    bytes.push_back(greeting.nonce.empty() ? 0 : 1);
    bytes.insert(bytes.end(), greeting.nonce.begin(), greeting.nonce.end());
    return bytes;
}

std::optional<Greeting> ReceiveGreeting(const net::Socket& socket, int timeoutMs) {
    std::uint8_t head[kGreetingHead];
    if (!ReceiveAll(socket, head, sizeof head, timeoutMs) || !std::equal(std::begin(kMagic), std::end(kMagic), head))
        return std::nullopt;
    Greeting greeting;
    greeting.version = head[sizeof kMagic];
    // What follows the version may change with it.
    if (greeting.version != kVersion) return greeting;
    const auto behind = static_cast<Behind>(head[sizeof kMagic + 1]);
    if (behind != Behind::VirtualBooth && behind != Behind::ReplayedTrace && behind != Behind::DriverLibrary)
        return std::nullopt;
    greeting.behind = behind;
    const std::uint8_t tokenRequired = head[sizeof kMagic + 2];
    if (tokenRequired > 1) return std::nullopt;
    if (tokenRequired == 1) {
        greeting.nonce.resize(kNonceSize);
        if (!ReceiveAll(socket, greeting.nonce.data(), kNonceSize, timeoutMs)) return std::nullopt;
    }
    return greeting;
}

std::optional<Greeting> AskGreeting(const Endpoint& endpoint, int timeoutMs) {
    const net::Socket socket = Connect(endpoint, timeoutMs);
    if (!socket) return std::nullopt;
    return ReceiveGreeting(socket, timeoutMs);
}

bool IsLoopback(const std::string& host) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    net::Start();
    // An empty host is every address.
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
    bool loopback = true;
    for (addrinfo* address = found; address; address = address->ai_next) {
        if (address->ai_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(address->ai_addr);
            loopback = loopback && (ntohl(in->sin_addr.s_addr) >> 24) == 127;
        } else if (address->ai_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address->ai_addr);
            loopback = loopback && IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
        } else {
            loopback = false;
        }
    }
    ::freeaddrinfo(found);
    return loopback;
}

}  // namespace wire
