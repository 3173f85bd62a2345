#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

// getaddrinfo, addrinfo, sockaddr_in, ntohs and the like are spelt alike on both.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

// The socket calls whose spelling differs between POSIX and Winsock (net_posix.cpp,
// net_win32.cpp), so that the tcp framing, its client and its servers are written once and build
// for both. A socket's handle is an int on both: a Winsock SOCKET is a kernel handle, and those
// fit in 32 bits. The calls below take the bare handle, since asio owns the server's sockets;
// a socket this code owns is a Socket, which closes it.
namespace net {

constexpr int kNoSocket = -1;

class Socket {
public:
    Socket() = default;
    // Takes over a handle of a socket call; kNoSocket stays no socket.
    explicit Socket(int handle) : handle_(handle) {}
    ~Socket() { Close(); }
    Socket(Socket&& other) noexcept : handle_(std::exchange(other.handle_, kNoSocket)) {}
    // Closes the socket it had; from a moved one only, since a socket is not copied.
    Socket& operator=(Socket other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }

    explicit operator bool() const { return handle_ != kNoSocket; }
    int handle() const { return handle_; }
    // Closes the socket now, if there is one; it is no socket afterwards.
    void Close();

private:
    int handle_ = kNoSocket;
};

// Readies the socket library for this process (Winsock wants it before its first call, even
// getaddrinfo); later calls do nothing.
void Start();

// A socket for one entry of getaddrinfo's list, not inherited by programs this one starts; no
// socket on failure.
Socket Open(const addrinfo& address);
void SetNonBlocking(int socket, bool on);
void SetNoDelay(int socket);
// A server started again takes its old port at once.
void SetReuseAddress(int socket);
// Probes a connection that has gone quiet, so a peer that vanished without closing (a laptop off
// the network) is found within about two minutes: a minute of silence, then ten probes six
// seconds apart; the connection then fails as broken.
void SetKeepAlive(int socket);
constexpr int kKeepAliveIdleSeconds = 60;
constexpr int kKeepAliveIntervalSeconds = 6;
constexpr int kKeepAliveProbes = 10;
// Not inherited by programs this one starts, for a socket that another library made.
void KeepPrivate(int socket);

// Begins a connection without waiting for it; true when it is made or on its way.
bool StartConnect(int socket, const addrinfo& address);
// Whether a connection begun by StartConnect, now writable, was made.
bool Connected(int socket);
// A connection waiting on a listener, not inherited; no socket when none could be taken.
Socket Accept(int listener);

// Bytes sent, or -1 once the connection is broken; never a signal.
long Send(int socket, const std::uint8_t* bytes, std::size_t count);
constexpr long kNothingYet = -1;
constexpr long kFailed = -2;
// What has arrived, without waiting: the number of bytes, 0 when the peer closed, kNothingYet,
// or kFailed.
long ReceiveNow(int socket, std::uint8_t* bytes, std::size_t count);

struct PollEntry {
    int socket = kNoSocket;
    bool forWriting = false;
    // Set by Poll: readable (or writable), closed, or failed.
    bool ready = false;
};
// Waits at most timeoutMs (-1: as long as it takes) until an entry is ready; the number of ready
// entries, 0 when the time is up, -1 on failure. An interrupted wait goes on.
int Poll(std::span<PollEntry> entries, int timeoutMs);

// The reason of the last failed socket call.
std::string LastError();

}  // namespace net
