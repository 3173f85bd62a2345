#include "protocol/wire_protocol.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace wire {
namespace {

bool WaitFor(int socket, short events, int timeoutMs) {
    pollfd entry{socket, events, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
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
        const ssize_t n = ::send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(int socket, std::uint8_t* bytes, std::size_t count, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t received = 0;
    while (received < count) {
        // A message comes in one piece, so its later fields are there by the time the first is
        // read: they are taken at once, and only an empty socket is waited for.
        const ssize_t n = ::recv(socket, bytes + received, count - received, MSG_DONTWAIT);
        if (n > 0) {
            received += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        int wait = kWaitForever;
        if (timeoutMs != kWaitForever) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            wait = static_cast<int>(left);
        }
        if (!WaitFor(socket, POLLIN, wait)) return false;
    }
    return true;
}

int Connect(const Endpoint& endpoint, int timeoutMs) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found) != 0) return -1;
    int connected = -1;
    for (addrinfo* address = found; address && connected < 0; address = address->ai_next) {
        const int socket = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (socket < 0) continue;
        // Connect without blocking, so a host that never answers costs at most the timeout.
        const int flags = ::fcntl(socket, F_GETFL);
        ::fcntl(socket, F_SETFL, flags | O_NONBLOCK);
        int result = ::connect(socket, address->ai_addr, address->ai_addrlen);
        if (result < 0 && errno == EINPROGRESS && WaitFor(socket, POLLOUT, timeoutMs)) {
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length);
            result = error == 0 ? 0 : -1;
        }
        if (result == 0) {
            ::fcntl(socket, F_SETFL, flags);
            const int on = 1;
            ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            connected = socket;
        } else {
            ::close(socket);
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
    ::close(socket);
    return greeting;
}

bool IsLoopback(const std::string& host) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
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

void CloseSocket(int socket) { ::close(socket); }

}  // namespace wire
