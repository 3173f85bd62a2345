/*
 * Implements the net.h socket calls on POSIX, where the socket library needs no start-up. Calls
 * interrupted by a signal are repeated inside Send, ReceiveNow and Poll, and errno is left for
 * LastError.
 */
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "protocol/net.h"

namespace net {

void Start() {}

void Socket::Close() {
    // The handle is cleared before close, so a second Close, or the destructor after it, does
    // nothing.
    if (handle_ != kNoSocket) ::close(std::exchange(handle_, kNoSocket));
}

Socket Open(const addrinfo& address) {
    // SOCK_CLOEXEC marks the socket at creation, so no started program inherits it; a failed call
    // gives -1, which is kNoSocket.
    return Socket(::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol));
}

void SetNonBlocking(int socket, bool on) {
    const int flags = ::fcntl(socket, F_GETFL);
    ::fcntl(socket, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

void SetNoDelay(int socket) {
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void SetReuseAddress(int socket) {
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

void SetKeepAlive(int socket) {
    // With these values a dead peer is noticed after 60 s idle plus 10 probes 6 s apart, 120 s in
    // all.
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds, sizeof kKeepAliveIdleSeconds);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalSeconds, sizeof kKeepAliveIntervalSeconds);
    ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
}

void KeepPrivate(int socket) { ::fcntl(socket, F_SETFD, ::fcntl(socket, F_GETFD) | FD_CLOEXEC); }

bool StartConnect(int socket, const addrinfo& address) {
    // On a non-blocking socket connect fails with EINPROGRESS while the handshake runs; the caller
    // then waits for writable and asks Connected.
    return ::connect(socket, address.ai_addr, address.ai_addrlen) == 0 || errno == EINPROGRESS;
}

bool Connected(int socket) {
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

Socket Accept(int listener) { return Socket(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)); }

long Send(int socket, const std::uint8_t* bytes, std::size_t count) {
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE failure instead of SIGPIPE.
        const ssize_t n = ::send(socket, bytes, count, MSG_NOSIGNAL);
        if (n >= 0 || errno != EINTR) return n;
    }
}

long ReceiveNow(int socket, std::uint8_t* bytes, std::size_t count) {
    for (;;) {
        const ssize_t n = ::recv(socket, bytes, count, MSG_DONTWAIT);
        if (n >= 0) return n;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kNothingYet;
        if (errno != EINTR) return kFailed;
    }
}

int Poll(std::span<PollEntry> entries, int timeoutMs) {
    std::vector<pollfd> polled;
    polled.reserve(entries.size());
    for (const PollEntry& entry : entries) {
        polled.push_back({entry.socket, static_cast<short>(entry.forWriting ? POLLOUT : POLLIN), 0});
    }
    int ready;
    do {
        ready = ::poll(polled.data(), polled.size(), timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // revents also carries POLLHUP and POLLERR, so a closed or failed socket counts as ready; on
    // timeout or failure every entry is not ready.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].ready = ready > 0 && polled[i].revents != 0;
    return ready;
}

// errno is read as it stands, so this must follow the failed call directly.
std::string LastError() { return std::strerror(errno); }

}  // namespace net
