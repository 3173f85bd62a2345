#include "bridge/booth_server.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>

#include "protocol/booth_protocol.h"
#include "protocol/booth_selection.h"
#include "protocol/crypto.h"
#include "protocol/net.h"

namespace {

constexpr int kBacklog = 4;
constexpr int kMeasureHeader = 3 + 2 + 4 + 4;
constexpr int kCommandHeader = 4 + 4;
// The array every caller of the driver gives Measure.
constexpr std::size_t kMeasureValues = 5000;
// Between messages a client may idle as long as it likes; inside one, a client whose bytes
// stop coming is gone, and waiting longer would keep the next client from the booth.
constexpr int kMidMessageWaitMs = 1000;
constexpr std::size_t kMidMessagePiece = 64 * 1024;

std::string Hex(unsigned value) {
    char text[16];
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

// "HOST:PORT" of the other end, for the log.
std::string PeerOf(int socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    char host[NI_MAXHOST] = "?";
    char port[NI_MAXSERV] = "?";
    if (::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        ::getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, port, sizeof port,
                      NI_NUMERICHOST | NI_NUMERICSERV);
    return address.ss_family == AF_INET6 ? "[" + std::string(host) + "]:" + port : std::string(host) + ":" + port;
}

}  // namespace

BoothServer::BoothServer(UsbDriver& booth, ServerOptions options)
    : booth_(booth), options_(std::move(options)), answer_(std::make_unique<std::uint8_t[]>(wire::kMaxFrame)) {}

BoothServer::~BoothServer() {
    for (const Connection& connection : connections_) net::Close(connection.socket);
    if (listener_ >= 0) net::Close(listener_);
}

void BoothServer::Log(const std::string& line) const {
    if (options_.connections) *options_.connections << line << std::endl;
}

std::uint16_t BoothServer::Listen(const wire::Endpoint& endpoint) {
    const std::string where = endpoint.host + ":" + std::to_string(endpoint.port);
    if (options_.token.empty() && !wire::IsLoopback(endpoint.host)) {
        throw std::runtime_error("will not listen on " + where +
                                 " without --token-file: whoever reaches it could reprogram the booth; listen on "
                                 "127.0.0.1 and use an SSH tunnel, or give a token");
    }
    net::Start();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const int lookup = ::getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found);
    if (lookup != 0) throw std::runtime_error("cannot resolve " + endpoint.host + ": " + ::gai_strerror(lookup));
    std::string failure = "no address for " + endpoint.host;
    for (addrinfo* address = found; address && listener_ < 0; address = address->ai_next) {
        const int socket = net::Open(*address);
        if (socket == net::kNoSocket) continue;
        // A booth plugged back in takes its old port at once.
        net::SetReuseAddress(socket);
        if (::bind(socket, address->ai_addr, address->ai_addrlen) == 0 && ::listen(socket, kBacklog) == 0) {
            listener_ = socket;
        } else {
            failure = "cannot listen on " + where + ": " + net::LastError();
            net::Close(socket);
        }
    }
    ::freeaddrinfo(found);
    if (listener_ < 0) throw std::runtime_error(failure);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
    const auto port = bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                  : reinterpret_cast<sockaddr_in*>(&bound)->sin_port;
    return ntohs(port);
}

void BoothServer::Serve() {
    // Every connected client is served, one message at a time, as several programs would share
    // one booth; a client that idles between its messages keeps no other waiting.
    for (;;) {
        std::vector<net::PollEntry> sockets{{listener_}};
        for (const Connection& connection : connections_) sockets.push_back({connection.socket});
        if (net::Poll(sockets, wire::kWaitForever) < 0) throw std::runtime_error("poll failed: " + net::LastError());
        for (std::size_t i = 1; i < sockets.size(); ++i) {
            if (!sockets[i].ready) continue;
            Connection& connection = *Find(sockets[i].socket);
            const bool keep = connection.nonce.empty() ? HandleMessage(connection.socket) : CheckProof(connection);
            if (!keep) Close(connection);
        }
        if (sockets[0].ready) Accept();
    }
}

BoothServer::Connection* BoothServer::Find(int socket) {
    for (Connection& connection : connections_) {
        if (connection.socket == socket) return &connection;
    }
    return nullptr;
}

void BoothServer::Accept() {
    const int socket = net::Accept(listener_);
    if (socket == net::kNoSocket) {
        if (net::AcceptMayRetry()) return;
        throw std::runtime_error("accept failed: " + net::LastError());
    }
    net::SetNoDelay(socket);
    Connection connection{socket, PeerOf(socket), {}};
    if (!options_.token.empty()) connection.nonce = RandomBytes(wire::kNonceSize);
    Log(connection.peer + " connected");
    if (!wire::SendAll(socket, wire::EncodeGreeting({wire::kVersion, options_.behind, connection.nonce}))) {
        Log(connection.peer + " closed");
        net::Close(socket);
        return;
    }
    connections_.push_back(std::move(connection));
}

bool BoothServer::CheckProof(Connection& connection) {
    std::uint8_t proof[wire::kProofSize];
    // A client that only read the greeting (a program asking what stands behind) leaves
    // without a word, which is no failed proof.
    if (!wire::ReceiveAll(connection.socket, proof, 1, kMidMessageWaitMs)) return false;
    const Digest expected = HmacSha256(options_.token, connection.nonce);
    if (!ReceiveRest(connection.socket, proof + 1, sizeof proof - 1) ||
        !SameDigest(proof, expected.data(), sizeof proof)) {
        Log(connection.peer + " refused: wrong or missing token");
        return false;
    }
    connection.nonce.clear();
    return true;
}

void BoothServer::Close(const Connection& connection) {
    const int socket = connection.socket;
    if (holder_ == socket) {
        holder_ = -1;
        Log(connection.peer + " closed; the booth is free");
    } else {
        Log(connection.peer + " closed");
    }
    net::Close(socket);
    std::erase_if(connections_, [socket](const Connection& c) { return c.socket == socket; });
}

bool BoothServer::MayReach(int socket, bool opening) {
    if (options_.shared || holder_ == socket || (holder_ < 0 && opening)) return true;
    Connection* connection = Find(socket);
    const Connection* holder = Find(holder_);
    // A window polls five times a second: its refusal is told once.
    if (connection && !connection->toldHeld) {
        connection->toldHeld = true;
        Log(connection->peer + " refused: the booth is held by " + (holder ? holder->peer : "no one"));
    }
    return false;
}

bool BoothServer::HandleMessage(int socket) {
    std::uint8_t kind = 0;
    if (!wire::ReceiveAll(socket, &kind, 1, wire::kWaitForever)) return false;
    std::ostream* log = options_.exchanges;
    std::vector<std::uint8_t> reply{kind};
    if (kind == wire::kOpen) {
        std::uint8_t device[2];
        if (!ReceiveRest(socket, device, sizeof device)) return false;
        int result = 0;
        if (MayReach(socket, true)) {
            result = booth_.Open(wire::GetInt16(device));
            if (!options_.shared && result != 0 && holder_ < 0) {
                holder_ = socket;
                if (const Connection* connection = Find(socket)) Log(connection->peer + " holds the booth");
            }
        }
        wire::PutInt32(reply, result);
        if (log) *log << "Open -> " << result << std::endl;
    } else if (kind == wire::kMeasure) {
        std::uint8_t header[kMeasureHeader];
        if (!ReceiveRest(socket, header, sizeof header)) return false;
        // The library may write its values; they stay here.
        std::vector<int> values(kMeasureValues);
        const bool result = MayReach(socket, false) &&
                            booth_.Measure(header[0] != 0, header[1] != 0, header[2] != 0, wire::GetInt16(header + 3),
                                           wire::GetInt32(header + 5), wire::GetInt32(header + 9), values.data());
        reply.push_back(result ? 1 : 0);
        if (log) *log << "Measure -> " << result << std::endl;
    } else if (kind == wire::kCommand) {
        std::uint8_t header[kCommandHeader];
        if (!ReceiveRest(socket, header, sizeof header)) return false;
        const int timeout = wire::GetInt32(header);
        const int length = wire::GetInt32(header + 4);
        if (length < 0 || length > wire::kMaxFrame) return false;
        std::vector<std::uint8_t> request(static_cast<std::size_t>(length));
        if (!ReceiveRest(socket, request.data(), request.size())) return false;
        // Cleared, so that an answer of unknown length ends at its last nonzero byte: a driver
        // that leaves the length unset, or sets one it cannot have meant, is read as such a
        // library is read locally.
        std::memset(answer_.get(), 0, dirty_);
        int answerLength = kAnswerLengthNotSet;
        const bool ok =
            MayReach(socket, false) && booth_.UsbCmdType1(request.data(), length, answer_.get(), answerLength, timeout);
        const bool lengthKnown = IsAnswerLength(answerLength);
        // A driver that tells the length is taken to write no further; one that does not may
        // have written anywhere.
        dirty_ = lengthKnown ? static_cast<std::size_t>(answerLength) : wire::kMaxFrame;
        const std::size_t sent = !ok ? 0
                                 : lengthKnown
                                     ? static_cast<std::size_t>(answerLength)
                                     : static_cast<std::size_t>(UpToLastNonzero(answer_.get(), kAnswerBufferSize));
        reply.push_back(!ok ? wire::kFailed : lengthKnown ? wire::kAnswered : wire::kAnsweredLengthUnknown);
        wire::PutInt32(reply, static_cast<std::int32_t>(sent));
        reply.insert(reply.end(), answer_.get(), answer_.get() + sent);
        if (log) {
            const unsigned code = length >= 2 ? static_cast<unsigned>(request[0] << 8 | request[1]) : 0;
            *log << Hex(code) << " " << booth::CommandName(static_cast<std::uint16_t>(code)) << " (" << length
                 << " bytes)";
            if (ok && sent >= booth::kAnswerHeaderSize) {
                *log << " -> " << Hex(static_cast<unsigned>(answer_[2] << 8 | answer_[3])) << " (" << sent << " bytes)";
            } else {
                *log << (ok ? " -> short answer" : " -> no answer");
            }
            *log << std::endl;
        }
    } else {
        return false;
    }
    return wire::SendAll(socket, reply);
}

void ListenAndServe(UsbDriver& booth, ServerOptions options, const std::string& listen, const std::string& tokenFile) {
    if (!tokenFile.empty()) options.token = ReadToken(tokenFile);
    BoothServer server(booth, std::move(options));
    const wire::Endpoint endpoint = wire::ParseEndpoint(listen).value();
    const std::uint16_t port = server.Listen(endpoint);
    // The first line tells a script (or a test) where the booth can be reached.
    std::cout << "listening on " << endpoint.host << ":" << port << std::endl;
    server.Serve();
}
