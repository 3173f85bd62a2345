#include "protocol/wire_protocol.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "protocol/net.h"

namespace wire {
namespace {

bool WaitFor(int socket, bool forWriting, int timeoutMs) {
    net::PollEntry entry{socket, forWriting};
    return net::Poll({&entry, 1}, timeoutMs) > 0;
}

}  // namespace

std::optional<Endpoint> ParseEndpoint(const std::string& text) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
    const std::string port = text.substr(colon + 1);
    char* end = nullptr;
    const unsigned long value = std::strtoul(port.c_str(), &end, 10);
    if (*end != '\0' || port[0] < '0' || port[0] > '9' || value > 65535) return std::nullopt;
    return Endpoint{text.substr(0, colon), static_cast<std::uint16_t>(value)};
}

bool SendAll(int socket, const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const long n = net::Send(socket, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(int socket, std::uint8_t* bytes, std::size_t count, int timeoutMs, bool* timedOut) {
    using Clock = std::chrono::steady_clock;
    if (timedOut) *timedOut = false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t received = 0;
    while (received < count) {
        // A message comes in one piece, so its later fields are there by the time the first is
        // read: they are taken at once, and only an empty socket is waited for.
        const long n = net::ReceiveNow(socket, bytes + received, count - received);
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
        if (!WaitFor(socket, false, wait)) {
            if (timedOut) *timedOut = true;
            return false;
        }
    }
    return true;
}

int Connect(const Endpoint& endpoint, int timeoutMs) {
    net::Start();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found) != 0) return -1;
    int connected = net::kNoSocket;
    for (const addrinfo* address = found; address && connected == net::kNoSocket; address = address->ai_next) {
        const int socket = net::Open(*address);
        if (socket == net::kNoSocket) continue;
        // Connect without blocking, so a host that never answers costs at most the timeout.
        net::SetNonBlocking(socket, true);
        if (net::StartConnect(socket, *address) && WaitFor(socket, true, timeoutMs) && net::Connected(socket)) {
            net::SetNonBlocking(socket, false);
            net::SetNoDelay(socket);
            connected = socket;
        } else {
            net::Close(socket);
        }
    }
    ::freeaddrinfo(found);
    return connected;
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

std::vector<std::uint8_t> EncodeGreeting(const Greeting& greeting) {
    std::vector<std::uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
    bytes.push_back(greeting.version);
    bytes.push_back(static_cast<std::uint8_t>(greeting.behind));
    bytes.push_back(greeting.nonce.empty() ? 0 : 1);
    bytes.insert(bytes.end(), greeting.nonce.begin(), greeting.nonce.end());
    return bytes;
}

std::vector<std::uint8_t> EncodeStatus(const Status& status) {
    std::vector<std::uint8_t> bytes{kStatus, static_cast<std::uint8_t>(status.hold)};
    PutInt32(bytes, status.heldMs);
    PutInt32(bytes, status.busyMs);
    const std::size_t length = std::min<std::size_t>(status.holder.size(), 255);
    bytes.push_back(static_cast<std::uint8_t>(length));
    bytes.insert(bytes.end(), status.holder.begin(), status.holder.begin() + static_cast<std::ptrdiff_t>(length));
    return bytes;
}

std::optional<Greeting> ReceiveGreeting(int socket, int timeoutMs) {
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
    const int socket = Connect(endpoint, timeoutMs);
    if (socket < 0) return std::nullopt;
    std::optional<Greeting> greeting = ReceiveGreeting(socket, timeoutMs);
    net::Close(socket);
    return greeting;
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

void CloseSocket(int socket) { net::Close(socket); }

}  // namespace wire
