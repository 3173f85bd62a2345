#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "protocol/net.h"
#include "protocol/usb_driver.h"

// How the driver library's tcp backend talks to orb-booth-sim and orb-bridge.
//
// A connection starts with the server's greeting and, when the greeting asks for one, the
// client's proof that it knows the token. Then it carries the three driver calls, one at a
// time: the client sends a message and waits for its reply before it sends the next. Each
// message and reply below has one encoder and one decoder here, which alone know its bytes
// (docs/wire-protocol.md draws them). A message the server cannot read ends the connection: an
// unknown kind, a frame larger than kMaxFrame, or a message that does not come whole in time;
// so does a reply the client does not read. The server serves every connection, one message at
// a time, and keeps the booth across them, so a restarted client meets the same booth; a
// stopped server is an unplugged booth.
namespace wire {

constexpr std::uint8_t kOpen = 'O';
constexpr std::uint8_t kCommand = 'C';
constexpr std::uint8_t kMeasure = 'M';
// Later additions within version 2. A client asks kStatus only after a call failed, so a server
// that does not know it (and closes the connection) costs that client nothing it still had.
// kNotice is a server's last word before it closes a connection: a client that does not know it
// sees a reply of the wrong kind, fails the call and disconnects, as the close alone would have
// made it do.
constexpr std::uint8_t kStatus = 'S';
constexpr std::uint8_t kNotice = 'N';
// Neither side accepts a frame larger than the driver's answer buffer.
constexpr std::int32_t kMaxFrame = kAnswerBufferSize;
constexpr int kWaitForever = -1;

// The ok byte of a command reply.
constexpr std::uint8_t kFailed = 0;
constexpr std::uint8_t kAnswered = 1;
constexpr std::uint8_t kAnsweredLengthUnknown = 2;

// The greeting: magic, version, what stands behind the server, whether a token is required,
// and then, when it is, the nonce the client must answer with HMAC-SHA256(token, nonce).
// The magic starts with none of the reply kinds, so a client of the framing before the
// greeting fails on it at once instead of misreading it.
constexpr std::uint8_t kMagic[] = {'#', 'O', 'R', 'B'};
constexpr std::uint8_t kVersion = 2;
constexpr std::size_t kNonceSize = 32;
constexpr std::size_t kProofSize = 32;
constexpr std::size_t kGreetingHead = sizeof kMagic + 3;

// Why the server closes a connection, told in a notice in place of a reply.
enum class Notice : std::uint8_t { WrongToken = 1, TooManyConnections = 2 };

enum class Hold : std::uint8_t { Free = 0, Yours = 1, Another = 2 };

// The client's messages. A call reaches the booth; the status question does not: the server
// answers it at once, even while the booth works on another connection's call.
struct OpenMessage {
    std::int16_t device = 0;
};
struct CommandMessage {
    std::int32_t timeoutMs = 0;
    std::vector<std::uint8_t> request;
};
// Measure's value array does not travel: the booth writes nothing into it.
struct MeasureMessage {
    bool a = false;
    bool b = false;
    bool c = false;
    std::int16_t d = 0;
    std::int32_t e = 0;
    std::int32_t f = 0;
};
struct StatusQuestion {};
using Call = std::variant<OpenMessage, CommandMessage, MeasureMessage>;
using Message = std::variant<Call, StatusQuestion>;

// The server's replies; each repeats its message's kind.
struct OpenReply {
    std::int32_t result = 0;
};
struct CommandReply {
    std::uint8_t ok = kFailed;
    // Sent only when ok is kAnswered or kAnsweredLengthUnknown; for the latter it runs up to
    // the last nonzero byte. A view: into the driver's buffer when sent, into the received
    // bytes when read.
    std::span<const std::uint8_t> answer;
};
struct MeasureReply {
    bool result = false;
};
// Who holds the booth, for a client whose call failed.
struct Status {
    Hold hold = Hold::Free;
    std::int32_t heldMs = 0;
    // How long the booth has been in a call of another connection; 0 when it is in none.
    std::int32_t busyMs = 0;
    // HOST:PORT; at most 255 bytes travel.
    std::string holder;
};
using Reply = std::variant<OpenReply, CommandReply, MeasureReply, Status, Notice>;

std::vector<std::uint8_t> Encode(const Call& call);
std::vector<std::uint8_t> Encode(StatusQuestion question);
std::vector<std::uint8_t> Encode(const Reply& reply);

// What the bytes received so far make of the first message or reply in them. A reader takes a
// message only once it is whole, so a peer trickling its bytes holds up no one but itself.
enum class Outcome : std::uint8_t { Incomplete, Complete, Invalid };
template <class T>
struct Decoded {
    Outcome outcome = Outcome::Incomplete;
    // Complete: the bytes it took. Incomplete: the bytes it takes at least.
    std::size_t size = 0;
    T value{};
    // Invalid: what is wrong, for a log.
    std::string problem;
};
Decoded<Message> DecodeMessage(std::span<const std::uint8_t> bytes);
Decoded<Reply> DecodeReply(std::span<const std::uint8_t> bytes);

enum class Behind : std::uint8_t { VirtualBooth = 'V', ReplayedTrace = 'R', DriverLibrary = 'L' };

struct Greeting {
    std::uint8_t version = kVersion;
    Behind behind = Behind::VirtualBooth;
    // Empty when no token is required.
    std::vector<std::uint8_t> nonce;
};

std::vector<std::uint8_t> EncodeGreeting(const Greeting& greeting);
// Reads a greeting from a freshly connected socket. Nothing when the bytes are not a greeting
// at all, or do not come in time; a greeting of another version comes back with only its
// version read.
std::optional<Greeting> ReceiveGreeting(const net::Socket& socket, int timeoutMs);
// Whether every address the host names is a loopback one: a booth reachable from elsewhere
// needs a token.
bool IsLoopback(const std::string& host);

struct Endpoint {
    std::string host;
    std::uint16_t port = 0;
};
// "HOST:PORT"; nothing when the text is not of that form.
std::optional<Endpoint> ParseEndpoint(const std::string& text);

// Socket helpers; each returns false once the connection is broken or the time is up.
bool SendAll(const net::Socket& socket, const std::vector<std::uint8_t>& bytes);
// timedOut, when given, tells a wait that ran out from a connection that broke.
bool ReceiveAll(const net::Socket& socket, std::uint8_t* bytes, std::size_t count, int timeoutMs,
                bool* timedOut = nullptr);
// A connected socket, or no socket.
net::Socket Connect(const Endpoint& endpoint, int timeoutMs);

// What the server at endpoint says stands behind it, from a connection of its own that makes
// no call; nothing when no server greets in time.
std::optional<Greeting> AskGreeting(const Endpoint& endpoint, int timeoutMs);

}  // namespace wire
