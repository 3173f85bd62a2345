/*
 * Socket helpers and byte coding for the wire protocol. ParseEndpoint turns "HOST:PORT" text into
 * an Endpoint, and Connect resolves that endpoint and returns a connected, blocking socket.
 * SendAll and ReceiveAll then move whole messages over the socket. The Put and Get helpers write
 * and read the protocol's big-endian integers.
 */
#include "sim/wire_protocol.h"

#include <chrono>
#include <cstdlib>

#include "sim/net.h"

namespace wire {
namespace {

// True only when the poll reports the socket ready within the wait; a timeout or a poll error both
// give false.
bool WaitFor(int socket, bool forWriting, int timeoutMs) {
    net::PollEntry entry{socket, forWriting};
    return net::Poll({&entry, 1}, timeoutMs) > 0;
}

}  // namespace

std::optional<Endpoint> ParseEndpoint(const std::string& text) {
    // The last colon splits host from port, so a host may hold colons itself: "::1:7411" gives
    // host "::1" and port 7411.
    const auto colon = text.rfind(':');
    // Rejects text with no colon, an empty host (":7411") and an empty port ("lab:").
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
    const std::string port = text.substr(colon + 1);
    char* end = nullptr;
    const unsigned long value = std::strtoul(port.c_str(), &end, 10);
    // strtoul skips leading blanks and takes a sign, so the first character must itself be a
    // digit: " 80", "+80" and "-1" are refused. A non-null end rejects trailing text such as
    // "7411x", and "99999" fails the range check.
    if (*end != '\0' || port[0] < '0' || port[0] > '9' || value > 65535) return std::nullopt;
    return Endpoint{text.substr(0, colon), static_cast<std::uint16_t>(value)};
}

bool SendAll(int socket, const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const long n = net::Send(socket, bytes.data() + sent, bytes.size() - sent);
        // A zero or negative count ends the send as broken; a partial send resumes from the next
        // unsent byte.
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(int socket, std::uint8_t* bytes, std::size_t count, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole receive, so repeated short waits cannot add up past timeoutMs.
    // It goes unused when the caller waits forever.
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
        // Any result other than "nothing yet", such as a closed peer or an error, ends the receive
        // with false.
        if (n != net::kNothingYet) return false;
        int wait = kWaitForever;
        if (timeoutMs != kWaitForever) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            // The deadline has passed with bytes still missing.
            if (left <= 0) return false;
            wait = static_cast<int>(left);
        }
        if (!WaitFor(socket, false, wait)) return false;
    }
    return true;
}

int Connect(const Endpoint& endpoint, int timeoutMs) {
    net::Start();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A name that does not resolve gives -1 at once.
    if (::getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found) != 0) return -1;
    int connected = net::kNoSocket;
    // Tries each resolved address in turn and stops at the first that connects.
    for (const addrinfo* address = found; address && connected == net::kNoSocket; address = address->ai_next) {
        const int socket = net::Open(*address);
        if (socket == net::kNoSocket) continue;
        // Connect without blocking, so a host that never answers costs at most the timeout.
        net::SetNonBlocking(socket, true);
        // Write readiness alone does not prove the connect worked; the Connected check confirms it
        // before the socket is kept.
        if (net::StartConnect(socket, *address) && WaitFor(socket, true, timeoutMs) && net::Connected(socket)) {
            // Back to blocking so later sends wait instead of failing with a partial result.
            net::SetNonBlocking(socket, false);
            net::SetNoDelay(socket);
            connected = socket;
        } else {
            // A failed attempt closes its socket before the next address is tried.
            net::Close(socket);
        }
    }
    ::freeaddrinfo(found);
    return connected;
}

// High byte first: -2 becomes 0xFF 0xFE.
void PutInt16(std::vector<std::uint8_t>& out, std::int16_t value) {
    const auto bits = static_cast<std::uint16_t>(value);
    out.push_back(static_cast<std::uint8_t>(bits >> 8));
    out.push_back(static_cast<std::uint8_t>(bits));
}

// Four bytes, most significant first: 0x01020304 becomes 01 02 03 04.
void PutInt32(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

std::int32_t GetInt32(const std::uint8_t* bytes) {
    // The first byte is widened to unsigned before its 24-bit shift, so a byte of 0x80 or more
    // does not shift into the sign of an int.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 |
                                     bytes[3]);
}

// The 16-bit pattern is narrowed to a signed value: 0xFF 0xFE gives 0xFFFE, which is -2.
std::int16_t GetInt16(const std::uint8_t* bytes) { return static_cast<std::int16_t>(bytes[0] << 8 | bytes[1]); }

}  // namespace wire
