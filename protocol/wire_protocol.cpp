/*
 * Encodes and decodes the messages and replies that carry driver calls over a socket, and holds
 * the socket steps around them. Each type's layout is written once, in a Fields overload listing
 * its kind byte and its fields in order; Writer runs that list to lay out bytes and Reader runs
 * the same list to read them back, so the two ends cannot drift apart. DecodeFirst picks the type
 * from the first byte and reports the bytes as complete, incomplete with the count still needed,
 * or invalid. The rest parses host and port, sends and receives whole byte runs within a timeout,
 * connects, reads the greeting, and tells whether a host is loopback only.
 */
#include "protocol/wire_protocol.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>

namespace wire {
namespace {

// True only when poll reports the socket ready within timeoutMs; a timeout and a poll error both
// give false.
bool WaitFor(int socket, bool forWriting, int timeoutMs) {
    net::PollEntry entry{socket, forWriting};
    return net::Poll({&entry, 1}, timeoutMs) > 0;
}

// The kind byte that starts every message and reply.
struct Kind {
    // A type of its own, so the overloads tell the kind apart from a uint8_t field: the Writer
    // writes it and the Reader only steps past it.
    std::uint8_t byte;
};
// An int32 length, then as many bytes; `what` names them when the length is refused.
template <class Bytes>
struct Frame {
    // With the deduction guide, Frame{m.request, ...} holds a const member when writing and a
    // mutable vector or span when reading, which selects the matching Write or Read overload.
    Bytes& bytes;
    const char* what;
};
template <class Bytes>
Frame(Bytes&, const char*) -> Frame<Bytes>;
// A length byte, then as many bytes of text.
template <class String>
struct Text {
    String& text;
};
template <class String>
Text(String&) -> Text<String>;

// Lays out fields in order, integers big-endian.
class Writer {
public:
    template <class... Field>
    void operator()(const Field&... fields) {
        (Write(fields), ...);
    }

    std::vector<std::uint8_t> bytes;

private:
    void Write(Kind kind) { bytes.push_back(kind.byte); }
    void Write(std::uint8_t value) { bytes.push_back(value); }
    void Write(bool value) { bytes.push_back(value ? 1 : 0); }
    // The cast to unsigned keeps the two's complement bits, so -2 as an int16 goes out as FF FE.
    void Write(std::int16_t value) { Put(static_cast<std::uint16_t>(value), 2); }
    void Write(std::int32_t value) { Put(static_cast<std::uint32_t>(value), 4); }
    template <class E>
    requires std::is_enum_v<E>
    void Write(E value) { bytes.push_back(static_cast<std::uint8_t>(value)); }
    template <class Bytes>
    void Write(const Frame<Bytes>& frame) {
        // A 3-byte request goes out as 00 00 00 03 followed by its three bytes.
        Write(static_cast<std::int32_t>(std::size(frame.bytes)));
        bytes.insert(bytes.end(), std::begin(frame.bytes), std::end(frame.bytes));
    }
    // As much of the text as a byte can count.
    void Write(const Text<const std::string>& text) {
        // A holder text of 300 bytes goes out as a length byte of 255 and its first 255 bytes; the
        // rest is dropped.
        const std::size_t length = std::min<std::size_t>(text.text.size(), UINT8_MAX);
        Write(static_cast<std::uint8_t>(length));
        bytes.insert(bytes.end(), text.text.begin(), text.text.begin() + static_cast<std::ptrdiff_t>(length));
    }
    void Put(std::uint32_t bits, int size) {
        // Most significant byte first: a size of 4 shifts by 24, 16, 8 and 0, so 0x01020304 gives
        // 01 02 03 04.
        for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
};

// Reads the same fields back. A field beyond the bytes received reads as 0 and leaves the frame
// incomplete: a length read so counts no more than the one still coming, so the size asked for
// never reaches past the frame.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    template <class... Field>
    void operator()(Field&&... fields) {
        (Read(std::forward<Field>(fields)), ...);
    }

    template <class Variant, class T>
    Decoded<Variant> Result(T value) const {
        // A refused frame length makes the whole message invalid, with no byte count. Otherwise
        // at_ is how far the fields reached: past the bytes received, it is the least that the
        // message needs, so the caller can wait for that many; within them, it is the count
        // consumed.
        if (!problem_.empty()) return {Outcome::Invalid, 0, {}, problem_};
        if (at_ > bytes_.size()) return {Outcome::Incomplete, at_, {}, {}};
        return {Outcome::Complete, at_, Variant(std::move(value)), {}};
    }

private:
    // The decoder chose the message by its kind.
    void Read(Kind) { ++at_; }
    void Read(std::uint8_t& value) { value = static_cast<std::uint8_t>(Take(1)); }
    void Read(bool& value) { value = Take(1) != 0; }
    // The uint32 from Take is cut to its low 16 bits, so 0xFFFE reads as -2, undoing the Writer's
    // cast.
    void Read(std::int16_t& value) { value = static_cast<std::int16_t>(Take(2)); }
    void Read(std::int32_t& value) { value = static_cast<std::int32_t>(Take(4)); }
    template <class E>
    requires std::is_enum_v<E>
    void Read(E& value) { value = static_cast<E>(Take(1)); }
    void Read(Frame<std::vector<std::uint8_t>> frame) {
        const std::span<const std::uint8_t> bytes = FrameBytes(frame.what);
        frame.bytes.assign(bytes.begin(), bytes.end());
    }
    void Read(Frame<std::span<const std::uint8_t>> frame) { frame.bytes = FrameBytes(frame.what); }
    void Read(Text<std::string> text) {
        std::uint8_t length = 0;
        Read(length);
        // A text whose bytes have not all arrived reads as empty, and the message reads as
        // incomplete.
        const std::span<const std::uint8_t> bytes = Skip(length);
        text.text.assign(bytes.begin(), bytes.end());
    }
    std::uint32_t Take(int size) {
        std::uint32_t bits = 0;
        // Big-endian, and each byte past the end reads as 0 while at_ still advances: Take(4) with
        // only AB CD left gives 0xABCD0000 and leaves at_ two bytes past the end.
        for (int i = 0; i < size; ++i, ++at_) bits = bits << 8 | (at_ < bytes_.size() ? bytes_[at_] : 0);
        return bits;
    }
    std::span<const std::uint8_t> Skip(std::size_t count) {
        const std::size_t from = at_;
        // at_ moves on even when the bytes are not all there, so Result sees the message as
        // incomplete; the caller then gets an empty span, never a partial one.
        at_ += count;
        return at_ <= bytes_.size() ? bytes_.subspan(from, count) : std::span<const std::uint8_t>();
    }
    std::span<const std::uint8_t> FrameBytes(const char* what) {
        std::int32_t length = 0;
        Read(length);
        // A negative length, such as FF FF FF FF read as -1, or one above kMaxFrame, marks the
        // message invalid with a text like "sent a request of -1 bytes", and no frame bytes are
        // read.
        if (length >= 0 && length <= kMaxFrame) return Skip(static_cast<std::size_t>(length));
        problem_ = "sent " + std::string(what) + " of " + std::to_string(length) + " bytes";
        return {};
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::string problem_;
};

// Each message's and reply's bytes, for the Writer and the Reader alike.
template <class T, class Type>
concept Of = std::same_as<std::remove_const_t<T>, Type>;

// Each overload is the one wire layout of its type, kind first and then the fields in the order
// they travel. Through Of, const values go to the Writer and mutable ones to the Reader, so an
// edit here changes both directions alike.
void Fields(auto& io, Of<OpenMessage> auto& m) { io(Kind{kOpen}, m.device); }
void Fields(auto& io, Of<CommandMessage> auto& m) { io(Kind{kCommand}, m.timeoutMs, Frame{m.request, "a request"}); }
void Fields(auto& io, Of<MeasureMessage> auto& m) { io(Kind{kMeasure}, m.a, m.b, m.c, m.d, m.e, m.f); }
void Fields(auto& io, Of<StatusQuestion> auto&) { io(Kind{kStatus}); }
void Fields(auto& io, Of<OpenReply> auto& r) { io(Kind{kOpen}, r.result); }
void Fields(auto& io, Of<CommandReply> auto& r) { io(Kind{kCommand}, r.ok, Frame{r.answer, "an answer"}); }
void Fields(auto& io, Of<MeasureReply> auto& r) { io(Kind{kMeasure}, r.result); }
void Fields(auto& io, Of<Status> auto& s) { io(Kind{kStatus}, s.hold, s.heldMs, s.busyMs, Text{s.holder}); }
void Fields(auto& io, Of<Notice> auto& notice) { io(Kind{kNotice}, notice); }

template <class T>
std::vector<std::uint8_t> EncodeOne(const T& value) {
    Writer out;
    Fields(out, value);
    return std::move(out.bytes);
}

template <class T, class Variant>
Decoded<Variant> DecodeOne(std::span<const std::uint8_t> bytes) {
    Reader in(bytes);
    T value{};
    Fields(in, value);
    return in.Result<Variant>(std::move(value));
}

// A type's kind is the first byte it encodes to.
template <class T>
std::uint8_t KindOf() {
    // Encodes a default-made T once and keeps its first byte, so each kind constant appears only
    // in Fields. OpenMessage and OpenReply share kOpen and are told apart only by which decoder is
    // called.
    static const std::uint8_t kind = EncodeOne(T{})[0];
    return kind;
}

// The first message or reply in the bytes, of the one type among Alternatives its kind names.
template <class Variant, class... Alternatives>
Decoded<Variant> DecodeFirst(std::span<const std::uint8_t> bytes, const char* what) {
    if (bytes.empty()) return {Outcome::Incomplete, 1, {}, {}};
    Decoded<Variant> decoded;
    // The fold tries Alternatives from left to right and stops at the first whose kind matches the
    // first byte, decoding that type into decoded through the comma expression.
    if (((bytes[0] == KindOf<Alternatives>() && (decoded = DecodeOne<Alternatives, Variant>(bytes), true)) || ...))
        return decoded;
    char text[64];
    // A first byte of 0x7F in a reply gives "sent a reply of unknown kind 0x7F".
    std::snprintf(text, sizeof text, "sent a %s of unknown kind 0x%02X", what, bytes[0]);
    return {Outcome::Invalid, 0, {}, text};
}

}  // namespace

std::vector<std::uint8_t> Encode(const Call& call) {
    return std::visit([](const auto& message) { return EncodeOne(message); }, call);
}

std::vector<std::uint8_t> Encode(StatusQuestion question) { return EncodeOne(question); }

std::vector<std::uint8_t> Encode(const Reply& reply) {
    return std::visit([](const auto& one) { return EncodeOne(one); }, reply);
}

Decoded<Message> DecodeMessage(std::span<const std::uint8_t> bytes) {
    return DecodeFirst<Message, OpenMessage, CommandMessage, MeasureMessage, StatusQuestion>(bytes, "message");
}

Decoded<Reply> DecodeReply(std::span<const std::uint8_t> bytes) {
    return DecodeFirst<Reply, OpenReply, CommandReply, MeasureReply, Status, Notice>(bytes, "reply");
}

std::optional<Endpoint> ParseEndpoint(const std::string& text) {
    // The last colon splits host from port, so an IPv6 address keeps its own colons: "[::1]:7411"
    // gives host "::1" and port 7411. An empty host or port, as in ":7411" or "host:", is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return std::nullopt;
    const std::string port = text.substr(colon + 1);
    char* end = nullptr;
    const unsigned long value = std::strtoul(port.c_str(), &end, 10);
    // strtoul accepts a leading space or sign, so the first character must be a digit. Trailing
    // text is refused, and so is any value above 65535, including overflowing ones that strtoul
    // returns as ULONG_MAX. Port 0 is accepted.
    if (*end != '\0' || port[0] < '0' || port[0] > '9' || value > 65535) return std::nullopt;
    std::string host = text.substr(0, colon);
    // An IPv6 address is commonly written in brackets before its port, "[::1]:7411"; the address
    // lookup wants it bare.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return Endpoint{host, static_cast<std::uint16_t>(value)};
}

bool SendAll(const net::Socket& socket, const std::vector<std::uint8_t>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const long n = net::Send(socket.handle(), bytes.data() + sent, bytes.size() - sent);
        // A send that returns zero or fails stops the loop with false, and the bytes already sent
        // are not taken back. An empty vector gives true without any send.
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReceiveAll(const net::Socket& socket, std::uint8_t* bytes, std::size_t count, int timeoutMs, bool* timedOut) {
    using Clock = std::chrono::steady_clock;
    if (timedOut) *timedOut = false;
    // The deadline is fixed once before the loop, so all waits share the one timeout: with 500 ms
    // and a first wait of 300 ms, the next wait gets at most 200 ms. kWaitForever waits with no
    // deadline.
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
        // Any result other than data or kNothingYet is a link failure and leaves timedOut false,
        // so the caller can tell it from a wait that ran out.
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
    // A failed lookup, like an address list where nothing connects, yields an empty socket.
    if (::getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found) != 0) return {};
    net::Socket connected;
    // Addresses are tried in the order the lookup gives until one connects. Each gets the full
    // timeoutMs, so a name with three silent addresses can take three timeouts.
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
    // The layout is the magic, the version byte, the Behind byte, a flag of 1 when a nonce
    // follows, then the nonce. ReceiveGreeting reads exactly kNonceSize nonce bytes after a flag
    // of 1.
    std::vector<std::uint8_t> bytes(std::begin(kMagic), std::end(kMagic));
    bytes.push_back(greeting.version);
    bytes.push_back(static_cast<std::uint8_t>(greeting.behind));
    bytes.push_back(greeting.nonce.empty() ? 0 : 1);
    bytes.insert(bytes.end(), greeting.nonce.begin(), greeting.nonce.end());
    return bytes;
}

std::optional<Greeting> ReceiveGreeting(const net::Socket& socket, int timeoutMs) {
    std::uint8_t head[kGreetingHead];
    // A short read or a wrong magic yields nothing at all.
    if (!ReceiveAll(socket, head, sizeof head, timeoutMs) || !std::equal(std::begin(kMagic), std::end(kMagic), head))
        return std::nullopt;
    Greeting greeting;
    greeting.version = head[sizeof kMagic];
    // What follows the version may change with it.
    if (greeting.version != kVersion) return greeting;
    // A Behind byte other than the three known values, or a token flag above 1, yields nothing.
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
    // Connects only to read the greeting; nothing is sent.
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
