/*
 * Lets clients reach a booth driver over TCP. Listen binds one listening socket, Serve polls it
 * together with every accepted client, and HandleMessage reads one framed request, passes it to
 * the UsbDriver and sends back a reply that starts with the request's kind byte. All clients share
 * the one driver and the one answer_ buffer. Messages are handled one after another inside Serve's
 * loop, so each request runs to its end before the next one is read.
 */
#include "sim/booth_server.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "protocol/booth_protocol.h"
#include "sim/net.h"

namespace {

constexpr int kBacklog = 4;
// The Measure header holds three flag bytes, a 16-bit value at offset 3, and 32-bit values at
// offsets 5 and 9, matching the offsets HandleMessage reads.
constexpr int kMeasureHeader = 3 + 2 + 4 + 4;
// The Command header holds a 32-bit timeout followed by a 32-bit request length.
constexpr int kCommandHeader = 4 + 4;
// Between messages a client may idle as long as it likes; inside one, a client whose bytes
// stop coming is gone, and waiting longer would keep the next client from the booth.
constexpr int kMidMessageWaitMs = 1000;
// Each piece gets its own wait. A 150,000-byte frame is read as 65,536 + 65,536 + 18,928 bytes,
// and each piece has up to kMidMessageWaitMs to arrive.
constexpr std::size_t kMidMessagePiece = 64 * 1024;

std::string Hex(unsigned value) {
    char text[16];
    // Prints at least four hex digits, so 0x1A becomes "0x001A".
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

// The rest of a message, in pieces, so that a large frame on a slow link is not cut off
// while a stalled one is.
bool ReceiveRest(int socket, std::uint8_t* bytes, std::size_t count) {
    for (std::size_t done = 0; done < count; done += kMidMessagePiece) {
        if (!wire::ReceiveAll(socket, bytes + done, std::min(kMidMessagePiece, count - done), kMidMessageWaitMs))
            return false;
    }
    return true;
}

}  // namespace

BoothServer::BoothServer(UsbDriver& booth, std::ostream* log)
    : booth_(booth), log_(log), answer_(std::make_unique<std::uint8_t[]>(wire::kMaxFrame)) {}

BoothServer::~BoothServer() {
    // Only the listener is closed here; the client sockets belong to Serve.
    if (listener_ != net::kNoSocket) net::Close(listener_);
}

std::uint16_t BoothServer::Listen(const wire::Endpoint& endpoint) {
    net::Start();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    // AF_UNSPEC lets both IPv4 and IPv6 results be tried, and AI_PASSIVE asks for addresses suited
    // to bind. The port is passed as a service string.
    const int lookup = ::getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found);
    if (lookup != 0) throw std::runtime_error("cannot resolve " + endpoint.host + ": " + ::gai_strerror(lookup));
    std::string failure = "no address for " + endpoint.host;
    // The loop stops at the first address that both binds and listens. If none does, failure holds
    // the error of the last address tried.
    for (addrinfo* address = found; address && listener_ == net::kNoSocket; address = address->ai_next) {
        const int socket = net::Open(*address);
        if (socket == net::kNoSocket) continue;
        // A booth plugged back in takes its old port at once.
        net::SetReuseAddress(socket);
        if (::bind(socket, address->ai_addr, address->ai_addrlen) == 0 && ::listen(socket, kBacklog) == 0) {
            listener_ = socket;
        } else {
            failure = std::string("cannot listen on ") + endpoint.host + ":" + std::to_string(endpoint.port) + ": " +
                      net::LastError();
            net::Close(socket);
        }
    }
    ::freeaddrinfo(found);
    if (listener_ == net::kNoSocket) throw std::runtime_error(failure);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
    // The port is read back from the bound socket, which is how a request for port 0 yields the
    // port the system chose. IPv4 and IPv6 store the port in different structs.
    const auto port = bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&bound)->sin_port;
    return ntohs(port);
}

void BoothServer::Serve() {
    // Every connected client is served, one message at a time, as several programs would share
    // one booth; a client that idles between its messages keeps no other waiting.
    std::vector<net::PollEntry> sockets{{listener_}};
    for (;;) {
        if (net::Poll(sockets, wire::kWaitForever) < 0) {
            throw std::runtime_error("poll failed: " + net::LastError());
        }
        // i is not advanced after an erase, because the next client has moved into slot i.
        for (std::size_t i = 1; i < sockets.size();) {
            if (sockets[i].ready && !HandleMessage(sockets[i].socket)) {
                net::Close(sockets[i].socket);
                sockets.erase(sockets.begin() + static_cast<std::ptrdiff_t>(i));
                if (log_) *log_ << "client gone" << std::endl;
            } else {
                ++i;
            }
        }
        // New connections are accepted after the ready clients are served. A retryable accept
        // failure goes back to polling.
        if (sockets[0].ready) {
            const int socket = net::Accept(listener_);
            if (socket == net::kNoSocket) {
                if (net::AcceptMayRetry()) continue;
                throw std::runtime_error("accept failed: " + net::LastError());
            }
            net::SetNoDelay(socket);
            sockets.push_back({socket});
            if (log_) *log_ << "client connected" << std::endl;
        }
    }
}

bool BoothServer::HandleMessage(int socket) {
    std::uint8_t kind = 0;
    // The first byte may wait without limit, since a client may idle between messages. The rest of
    // the message is read under ReceiveRest's bounded waits.
    if (!wire::ReceiveAll(socket, &kind, 1, wire::kWaitForever)) return false;
    std::vector<std::uint8_t> reply{kind};
    if (kind == wire::kOpen) {
        std::uint8_t device[2];
        if (!ReceiveRest(socket, device, sizeof device)) return false;
        // The device number arrives as 16 bits, and the driver's result is sent back as 32 bits.
        const int result = booth_.Open(wire::GetInt16(device));
        wire::PutInt32(reply, result);
        if (log_) *log_ << "Open -> " << result << std::endl;
    } else if (kind == wire::kMeasure) {
        std::uint8_t header[kMeasureHeader];
        if (!ReceiveRest(socket, header, sizeof header)) return false;
        const bool result = booth_.Measure(header[0] != 0, header[1] != 0, header[2] != 0, wire::GetInt16(header + 3),
                                           wire::GetInt32(header + 5), wire::GetInt32(header + 9), nullptr);
        reply.push_back(result ? 1 : 0);
        if (log_) *log_ << "Measure -> " << result << std::endl;
    } else if (kind == wire::kCommand) {
        std::uint8_t header[kCommandHeader];
        if (!ReceiveRest(socket, header, sizeof header)) return false;
        const int timeout = wire::GetInt32(header);
        const int length = wire::GetInt32(header + 4);
        // The length is checked before any buffer is allocated, so a negative or oversized value
        // ends the connection instead.
        if (length < 0 || length > wire::kMaxFrame) return false;
        std::vector<std::uint8_t> request(static_cast<std::size_t>(length));
        if (!ReceiveRest(socket, request.data(), request.size())) return false;
        int answerLength = 0;
        const bool ok = booth_.UsbCmdType1(request.data(), length, answer_.get(), answerLength, timeout);
        reply.push_back(ok ? 1 : 0);
        // A failed command sends length 0 and no bytes after the flag.
        wire::PutInt32(reply, ok ? answerLength : 0);
        if (ok) reply.insert(reply.end(), answer_.get(), answer_.get() + answerLength);
        if (log_) {
            // The command code is taken from the first two request bytes, high byte first. A
            // request shorter than two bytes logs 0x0000.
            const unsigned code = length >= 2 ? static_cast<unsigned>(request[0] << 8 | request[1]) : 0;
            *log_ << Hex(code) << " " << booth::CommandName(static_cast<std::uint16_t>(code)) << " (" << length
                  << " bytes)";
            if (ok) {
                *log_ << " -> " << Hex(static_cast<unsigned>(answer_[2] << 8 | answer_[3])) << " (" << answerLength
                      << " bytes)";
            } else {
                *log_ << " -> no answer";
            }
            *log_ << std::endl;
        }
    } else {
        // After an unknown kind byte the rest of the stream cannot be framed, so the connection is
        // dropped.
        return false;
    }
    return wire::SendAll(socket, reply);
}
