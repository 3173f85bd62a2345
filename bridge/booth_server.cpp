#include "bridge/booth_server.h"

// asio first: on Windows it brings winsock2.h before anything can bring the older winsock.h.
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
//
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <variant>

#include "bridge/booth_access.h"
#include "protocol/booth_selection.h"
#include "protocol/crypto.h"
#include "protocol/net.h"
#include "protocol/platform.h"

namespace {

using Clock = std::chrono::steady_clock;
using asio::ip::tcp;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A connection proves it knows the token in this time, all of it, or goes: a client that knows
// the token proves it in its first packet.
constexpr seconds kProofTime{10};
// A message, and the reply a client is to read, must cross the network in this time, plus
// kPieceTime for every kPiece bytes: a 2 MB frame on a slow link still goes through, a client
// that trickles one byte a second does not keep its connection.
constexpr seconds kMessageTime{2};
constexpr seconds kReplyTime{5};
constexpr seconds kPieceTime{1};
constexpr std::size_t kPiece = 64 * 1024;
constexpr std::size_t kReadPiece = 16 * 1024;
// A connection's unread bytes stop here: past the largest message, whose head is far less than
// a piece.
constexpr std::size_t kMostBuffered = wire::kMaxFrame + kReadPiece;
// How often the deadlines and the hold are looked at; each is kept to this much.
constexpr milliseconds kSweep{250};
// A notice is read by a client that still reads within this time after it was sent.
constexpr seconds kFarewell{1};
// Out of descriptors or memory, accepting waits this long, after making room when it can.
constexpr milliseconds kAcceptPause{100};
constexpr seconds kAcceptComplaintGap{10};

Clock::duration Allowance(seconds base, std::size_t bytes) {
    return base + kPieceTime * static_cast<long>(bytes / kPiece);
}

std::string Seconds(Clock::duration duration) {
    return std::to_string(std::chrono::duration_cast<seconds>(duration + milliseconds(500)).count()) + " s";
}

std::string PeerText(const tcp::endpoint& endpoint) {
    const std::string host = endpoint.address().to_string();
    const std::string port = std::to_string(endpoint.port());
    return endpoint.address().is_v6() ? "[" + host + "]:" + port : host + ":" + port;
}

int Native(tcp::socket& socket) { return static_cast<int>(socket.native_handle()); }

bool OutOfResources(const std::error_code& error) {
    return error == asio::error::no_descriptors || error == asio::error::no_buffer_space ||
           error == asio::error::no_memory || error == std::errc::too_many_files_open_in_system;
}

struct Connection {
    Connection(asio::io_context& io, tcp::socket accepted) : socket(std::move(accepted)), farewell(io) {}

    std::uint64_t id = 0;
    std::string peer;
    tcp::socket socket;
    asio::steady_timer farewell;
    // The nonce its proof must answer; empty once proven, or when no token is asked.
    std::vector<std::uint8_t> nonce;
    Clock::time_point proofBy;
    std::array<std::uint8_t, kReadPiece> piece{};
    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
    bool reading = false;
    bool writing = false;
    bool calling = false;
    bool closing = false;
    Clock::time_point accepted;
    Clock::time_point lastActive;
    std::optional<Clock::time_point> messageStart;
    std::optional<Clock::time_point> deadline;
    std::string deadlineReason;
};

struct Job {
    BoothAccess::Caller caller;
    wire::Call call;
};

}  // namespace

struct BoothServer::Impl {
    Impl(UsbDriver& booth, ServerOptions serverOptions)
        : options(std::move(serverOptions)),
          access(booth, options.shared, options.exchanges, [this](const std::string& line) { Log(line); }) {}

    void Log(const std::string& line) {
        if (!options.connections) return;
        const std::lock_guard lock(logMutex);
        *options.connections << line << std::endl;
    }

    // ---- The network's thread ----

    void StartAccept() {
        acceptor.async_accept([this](std::error_code error, tcp::socket socket) {
            if (error == asio::error::operation_aborted) return;
            if (error) {
                AcceptFailed(error);
                return;
            }
            Welcome(std::move(socket));
            StartAccept();
        });
    }

    // No failure of accept ends the server: a connection that gave up before it was taken, a
    // process out of descriptors. Out of them, the connection idle longest makes room.
    void AcceptFailed(const std::error_code& error) {
        const bool starved = OutOfResources(error);
        const Clock::time_point now = Clock::now();
        if (now - lastAcceptComplaint >= kAcceptComplaintGap) {
            lastAcceptComplaint = now;
            Log("accept failed: " + error.message() + "; accepting again");
        }
        const bool roomMade = starved && MakeRoom("the server is out of descriptors");
        acceptPause.expires_after(starved && !roomMade ? kAcceptPause : milliseconds(0));
        acceptPause.async_wait([this](std::error_code waited) {
            if (!waited) StartAccept();
        });
    }

    void Welcome(tcp::socket socket) {
        std::error_code error;
        const tcp::endpoint remote = socket.remote_endpoint(error);
        auto connection = std::make_shared<Connection>(io, std::move(socket));
        Connection& c = *connection;
        c.id = nextId++;
        c.peer = error ? std::string("?") : PeerText(remote);
        c.accepted = c.lastActive = Clock::now();
        const int native = Native(c.socket);
        net::KeepPrivate(native);
        net::SetNoDelay(native);
        net::SetKeepAlive(native);
        if (!options.token.empty()) {
            c.nonce = RandomBytes(wire::kNonceSize);
            c.proofBy = c.accepted + kProofTime;
        }
        const std::vector<std::uint8_t> greeting = wire::EncodeGreeting({wire::kVersion, options.behind, c.nonce});
        if (static_cast<int>(connections.size()) >= options.maxConnections &&
            !MakeRoom(std::to_string(connections.size()) + " connections are open")) {
            Log(c.peer + " refused: " + std::to_string(connections.size()) + " connections are open already");
            std::vector<std::uint8_t> words = greeting;
            const std::vector<std::uint8_t> notice = wire::Encode(wire::Notice::TooManyConnections);
            words.insert(words.end(), notice.begin(), notice.end());
            SayFarewell(connection, std::move(words));
            return;
        }
        connections.emplace(c.id, connection);
        access.Join(c.id);
        Log(c.peer + " connected");
        Send(connection, greeting);
        StartRead(connection);
    }

    // Ends the connection idle longest that neither holds the booth nor waits for a call, the
    // unproven first; false when every connection is busy or holds the booth.
    bool MakeRoom(const std::string& why) {
        std::shared_ptr<Connection> chosen;
        for (const auto& [id, connection] : connections) {
            const Connection& c = *connection;
            if (c.calling || c.writing || access.StatusFor(id).hold == wire::Hold::Yours) continue;
            const auto rank = [](const Connection& x) { return std::pair(x.nonce.empty(), x.lastActive); };
            if (!chosen || rank(c) < rank(*chosen)) chosen = connection;
        }
        if (!chosen) return false;
        Drop(chosen, "dropped to make room (" + why + "), idle for " + Seconds(Clock::now() - chosen->lastActive));
        return true;
    }

    void StartRead(const std::shared_ptr<Connection>& connection) {
        Connection& c = *connection;
        if (c.closing || c.reading || c.in.size() >= kMostBuffered) return;
        c.reading = true;
        c.socket.async_read_some(asio::buffer(c.piece), [this, connection](std::error_code error, std::size_t n) {
            Connection& c = *connection;
            c.reading = false;
            if (c.closing) return;
            if (error) {
                Lost(connection, error);
                return;
            }
            c.in.insert(c.in.end(), c.piece.begin(), c.piece.begin() + static_cast<std::ptrdiff_t>(n));
            c.lastActive = Clock::now();
            Process(connection);
            StartRead(connection);
        });
    }

    void Lost(const std::shared_ptr<Connection>& connection, const std::error_code& error) {
        const Connection& c = *connection;
        if (error != asio::error::eof) {
            Drop(connection, "lost: " + error.message());
        } else if (!c.nonce.empty() && !c.in.empty()) {
            // A client that only read the greeting (a program asking what stands behind) leaves
            // without a word, which is no failed proof.
            Drop(connection, "refused: wrong or missing token");
        } else {
            Drop(connection, "closed");
        }
    }

    // Whether the connection has proven that it knows the token, taking the proof when it has
    // come; a wrong one ends the connection.
    bool Proven(const std::shared_ptr<Connection>& connection) {
        Connection& c = *connection;
        if (c.nonce.empty()) return true;
        if (c.in.size() < wire::kProofSize) return false;
        const Digest expected = HmacSha256(options.token, c.nonce);
        if (!SameDigest(c.in.data(), expected.data(), wire::kProofSize)) {
            Drop(connection, "refused: wrong or missing token", wire::Encode(wire::Notice::WrongToken));
            return false;
        }
        c.in.erase(c.in.begin(), c.in.begin() + wire::kProofSize);
        c.nonce.clear();
        return true;
    }

    // Takes the proof, then the next whole message, unless a call or a reply is under way.
    void Process(const std::shared_ptr<Connection>& connection) {
        Connection& c = *connection;
        if (c.closing || c.calling || c.writing || !Proven(connection)) return;
        wire::Decoded<wire::Message> parsed = wire::DecodeMessage(c.in);
        if (parsed.outcome == wire::Outcome::Invalid) {
            Drop(connection, "dropped: it " + parsed.problem);
            return;
        }
        if (parsed.outcome == wire::Outcome::Incomplete) {
            // Between messages a client may idle as long as it likes.
            if (c.in.empty()) {
                c.messageStart.reset();
                c.deadline.reset();
                return;
            }
            if (!c.messageStart) c.messageStart = Clock::now();
            const Clock::duration allowance = Allowance(kMessageTime, parsed.size);
            c.deadline = *c.messageStart + allowance;
            c.deadlineReason = "dropped: a message did not come whole within " + Seconds(allowance);
            return;
        }
        c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(parsed.size));
        c.messageStart.reset();
        c.deadline.reset();
        std::visit([this, &connection](auto& message) { Handle(connection, std::move(message)); }, parsed.value);
    }

    // Reaches no booth, so it is answered at once.
    void Handle(const std::shared_ptr<Connection>& connection, wire::StatusQuestion) {
        Send(connection, wire::Encode(access.StatusFor(connection->id)));
    }

    // Waits for the library's thread, unless another connection holds the booth.
    void Handle(const std::shared_ptr<Connection>& connection, wire::Call call) {
        Connection& c = *connection;
        // Asking who holds the booth keeps no hold: only calls do.
        access.Touch(c.id);
        const BoothAccess::Caller caller{c.id, c.peer};
        if (std::optional<std::vector<std::uint8_t>> refusal = access.Refusal(caller, call)) {
            Send(connection, std::move(*refusal));
            return;
        }
        c.calling = true;
        {
            const std::lock_guard lock(jobsMutex);
            jobs.push_back({caller, std::move(call)});
        }
        jobReady.notify_one();
    }

    void Answered(std::uint64_t id, std::vector<std::uint8_t> reply) {
        const auto found = connections.find(id);
        if (found == connections.end()) return;
        found->second->calling = false;
        Send(found->second, std::move(reply));
    }

    void Send(const std::shared_ptr<Connection>& connection, std::vector<std::uint8_t> bytes) {
        Connection& c = *connection;
        c.out = std::move(bytes);
        c.writing = true;
        const Clock::duration allowance = Allowance(kReplyTime, c.out.size());
        c.deadline = Clock::now() + allowance;
        c.deadlineReason = "dropped: it did not read its reply within " + Seconds(allowance);
        asio::async_write(c.socket, asio::buffer(c.out), [this, connection](std::error_code error, std::size_t) {
            Connection& c = *connection;
            c.writing = false;
            if (c.closing) return;
            if (error) {
                Lost(connection, error);
                return;
            }
            c.out.clear();
            c.deadline.reset();
            c.lastActive = Clock::now();
            Process(connection);
            StartRead(connection);
        });
    }

    // Ends a connection for good, with its reason on one line; `lastWords`, when given, are
    // sent first, for a client that still reads to learn why.
    void Drop(const std::shared_ptr<Connection>& connection, const std::string& why,
              std::vector<std::uint8_t> lastWords = {}) {
        Connection& c = *connection;
        if (c.closing) return;
        connections.erase(c.id);
        {
            const std::lock_guard lock(jobsMutex);
            std::erase_if(jobs, [&c](const Job& job) { return job.caller.id == c.id; });
        }
        const bool held = access.Leave(c.id);
        Log(c.peer + " " + why + (held ? "; the booth is free" : ""));
        if (lastWords.empty()) {
            c.closing = true;
            std::error_code ignored;
            c.socket.close(ignored);
        } else {
            SayFarewell(connection, std::move(lastWords));
        }
    }

    // Sends the words, shuts the sending side so they arrive before the end, and closes soon
    // after, whether or not the client read them.
    void SayFarewell(const std::shared_ptr<Connection>& connection, std::vector<std::uint8_t> words) {
        Connection& c = *connection;
        c.closing = true;
        c.out = std::move(words);
        const auto close = [connection] {
            std::error_code ignored;
            connection->socket.close(ignored);
        };
        c.farewell.expires_after(kFarewell);
        c.farewell.async_wait([close](std::error_code) { close(); });
        asio::async_write(c.socket, asio::buffer(c.out), [connection](std::error_code error, std::size_t) {
            std::error_code ignored;
            if (!error) connection->socket.shutdown(tcp::socket::shutdown_send, ignored);
        });
    }

    void StartSweep() {
        sweep.expires_after(kSweep);
        sweep.async_wait([this](std::error_code error) {
            if (error) return;
            Sweep();
            StartSweep();
        });
    }

    void Sweep() {
        const Clock::time_point now = Clock::now();
        std::vector<std::shared_ptr<Connection>> all;
        for (const auto& [id, connection] : connections) all.push_back(connection);
        for (const std::shared_ptr<Connection>& connection : all) {
            const Connection& c = *connection;
            if (!c.nonce.empty() && now >= c.proofBy) {
                Drop(connection, "dropped: no proof of the token within " + Seconds(kProofTime));
            } else if (c.deadline && now >= *c.deadline) {
                Drop(connection, c.deadlineReason);
            }
        }
        if (std::optional<std::string> holder = access.EndIdleHold(options.holdIdle)) {
            Log(*holder + " made no call for " + std::to_string(options.holdIdle.count()) + " s; the booth is free");
        }
    }

    ServerOptions options;
    std::mutex logMutex;
    BoothAccess access;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer sweep{io};
    asio::steady_timer acceptPause{io};
    Clock::time_point lastAcceptComplaint{};
    std::map<std::uint64_t, std::shared_ptr<Connection>> connections;
    std::uint64_t nextId = 1;

    // Handed from the network's thread to the library's.
    std::mutex jobsMutex;
    std::condition_variable jobReady;
    std::deque<Job> jobs;
    bool stopping = false;
};

BoothServer::BoothServer(UsbDriver& booth, ServerOptions options)
    : impl_(std::make_unique<Impl>(booth, std::move(options))) {}

BoothServer::~BoothServer() = default;

std::uint16_t BoothServer::Listen(const wire::Endpoint& endpoint) {
    const std::string where = endpoint.host + ":" + std::to_string(endpoint.port);
    if (impl_->options.token.empty() && !wire::IsLoopback(endpoint.host)) {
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
    tcp::acceptor& acceptor = impl_->acceptor;
    for (const addrinfo* address = found; address && !acceptor.is_open(); address = address->ai_next) {
        tcp::endpoint local;
        if (address->ai_addrlen > local.capacity()) continue;
        std::memcpy(local.data(), address->ai_addr, address->ai_addrlen);
        local.resize(address->ai_addrlen);
        std::error_code error;
        acceptor.open(local.protocol(), error);
        if (error) continue;
        const int native = static_cast<int>(acceptor.native_handle());
        net::KeepPrivate(native);
        // A booth plugged back in takes its old port at once.
        net::SetReuseAddress(native);
        if (!acceptor.bind(local, error) && !acceptor.listen(asio::socket_base::max_listen_connections, error)) break;
        failure = "cannot listen on " + where + ": " + error.message();
        acceptor.close(error);
    }
    ::freeaddrinfo(found);
    if (!acceptor.is_open()) throw std::runtime_error(failure);
    return acceptor.local_endpoint().port();
}

void BoothServer::Serve() {
    Impl& impl = *impl_;
    impl.StartAccept();
    impl.StartSweep();
    std::exception_ptr networkFailure;
    std::thread network([&impl, &networkFailure] {
        try {
            impl.io.run();
        } catch (...) {
            networkFailure = std::current_exception();
        }
        const std::lock_guard lock(impl.jobsMutex);
        impl.stopping = true;
        impl.jobReady.notify_one();
    });
    for (;;) {
        Job job;
        {
            std::unique_lock lock(impl.jobsMutex);
            impl.jobReady.wait(lock, [&impl] { return impl.stopping || !impl.jobs.empty(); });
            if (impl.stopping) break;
            job = std::move(impl.jobs.front());
            impl.jobs.pop_front();
        }
        std::vector<std::uint8_t> reply = impl.access.Call(job.caller, job.call);
        asio::post(impl.io, [&impl, id = job.caller.id, reply = std::move(reply)]() mutable {
            impl.Answered(id, std::move(reply));
        });
    }
    impl.io.stop();
    network.join();
    if (networkFailure) std::rethrow_exception(networkFailure);
}

void BoothServer::Stop() {
    {
        const std::lock_guard lock(impl_->jobsMutex);
        impl_->stopping = true;
    }
    impl_->jobReady.notify_one();
    impl_->io.stop();
}

std::string ServerToken(const std::string& tokenFile, std::ostream& err) {
    std::string token = ReadToken(tokenFile);
    if (token.size() < kShortestToken) {
        throw std::runtime_error(tokenFile + ": the token is " + std::to_string(token.size()) +
                                 " bytes, too short to guard a booth; give one of at least " +
                                 std::to_string(kShortestToken) + " (openssl rand -hex 32 > " + tokenFile + ")");
    }
    if (platform::OthersMayRead(tokenFile)) {
        err << "warning: other users of this machine may read " << tokenFile << "; chmod 600 " << tokenFile
            << std::endl;
    }
    return token;
}

void ListenAndServe(UsbDriver& booth, ServerOptions options, const std::string& listen, const std::string& tokenFile) {
    if (!tokenFile.empty()) options.token = ServerToken(tokenFile, std::cerr);
    BoothServer server(booth, std::move(options));
    const wire::Endpoint endpoint = wire::ParseEndpoint(listen).value();
    const std::uint16_t port = server.Listen(endpoint);
    // The first line tells a script (or a test) where the booth can be reached.
    std::cout << "listening on " << endpoint.host << ":" << port << std::endl;
    server.Serve();
    throw std::runtime_error("the server stopped");
}
