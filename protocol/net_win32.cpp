#include <string>
#include <utility>
#include <vector>

#include "protocol/net.h"

// After net.h, which brings winsock2.h: mstcpip.h needs it first.
#include <mstcpip.h>

namespace net {
namespace {

// Winsock counts bytes in an int.
constexpr std::size_t kMaxPiece = 1 << 30;

SOCKET Handle(int socket) { return static_cast<SOCKET>(static_cast<unsigned>(socket)); }

int FromHandle(SOCKET handle) { return handle == INVALID_SOCKET ? kNoSocket : static_cast<int>(handle); }

// A socket of this process is never inherited by a program it starts.
int Private(SOCKET handle) {
    if (handle != INVALID_SOCKET) ::SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT, 0);
    return FromHandle(handle);
}

}  // namespace

void Start() {
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    (void)started;
}

void Socket::Close() {
    if (handle_ != kNoSocket) ::closesocket(Handle(std::exchange(handle_, kNoSocket)));
}

Socket Open(const addrinfo& address) {
    return Socket(Private(::socket(address.ai_family, address.ai_socktype, address.ai_protocol)));
}

void SetNonBlocking(int socket, bool on) {
    u_long mode = on ? 1 : 0;
    ::ioctlsocket(Handle(socket), FIONBIO, &mode);
}

void SetNoDelay(int socket) {
    const BOOL on = TRUE;
    ::setsockopt(Handle(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

void SetReuseAddress(int socket) {
    // Winsock's SO_REUSEADDR would let a second server take a port in use; exclusive use is what
    // POSIX's SO_REUSEADDR gives, and a closed server's port is free at once on Windows anyway.
    const BOOL on = TRUE;
    ::setsockopt(Handle(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
}

void SetKeepAlive(int socket) {
    // Windows sends ten probes, a number it does not let older versions change; the interval
    // makes the two minutes.
    tcp_keepalive values{1, kKeepAliveIdleSeconds * 1000, kKeepAliveIntervalSeconds * 1000};
    DWORD returned = 0;
    ::WSAIoctl(Handle(socket), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned, nullptr, nullptr);
}

void KeepPrivate(int socket) { Private(Handle(socket)); }

bool StartConnect(int socket, const addrinfo& address) {
    return ::connect(Handle(socket), address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0 ||
           ::WSAGetLastError() == WSAEWOULDBLOCK;
}

bool Connected(int socket) {
    int error = 0;
    int length = sizeof error;
    return ::getsockopt(Handle(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 &&
           error == 0;
}

Socket Accept(int listener) { return Socket(Private(::accept(Handle(listener), nullptr, nullptr))); }

long Send(int socket, const std::uint8_t* bytes, std::size_t count) {
    // Winsock raises no signal on a broken connection.
    const int n = ::send(Handle(socket), reinterpret_cast<const char*>(bytes),
                         static_cast<int>(count < kMaxPiece ? count : kMaxPiece), 0);
    return n == SOCKET_ERROR ? -1 : n;
}

long ReceiveNow(int socket, std::uint8_t* bytes, std::size_t count) {
    // Winsock has no per-call MSG_DONTWAIT: ask first whether anything is there.
    WSAPOLLFD entry{Handle(socket), POLLRDNORM, 0};
    const int ready = ::WSAPoll(&entry, 1, 0);
    if (ready < 0) return kFailed;
    if (ready == 0) return kNothingYet;
    const int n = ::recv(Handle(socket), reinterpret_cast<char*>(bytes),
                         static_cast<int>(count < kMaxPiece ? count : kMaxPiece), 0);
    if (n >= 0) return n;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? kNothingYet : kFailed;
}

int Poll(std::span<PollEntry> entries, int timeoutMs) {
    std::vector<WSAPOLLFD> polled;
    polled.reserve(entries.size());
    for (const PollEntry& entry : entries) {
        polled.push_back({Handle(entry.socket), static_cast<SHORT>(entry.forWriting ? POLLWRNORM : POLLRDNORM), 0});
    }
    const int ready = ::WSAPoll(polled.data(), static_cast<ULONG>(polled.size()), timeoutMs);
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].ready = ready > 0 && polled[i].revents != 0;
    return ready < 0 ? -1 : ready;
}

std::string LastError() {
    const int error = ::WSAGetLastError();
    char* text = nullptr;
    const DWORD length =
        ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string reason = length > 0 ? std::string(text, length) : "socket error " + std::to_string(error);
    ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.')) {
        reason.pop_back();
    }
    return reason;
}

}  // namespace net
