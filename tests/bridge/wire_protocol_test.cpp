// The tcp framing's messages and replies against their bytes as docs/wire-protocol.md draws
// them: each encodes to them, decodes from them, and asks for no byte beyond its end while it
// has not come whole.
#include "protocol/wire_protocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Seven answer bytes with a zero byte inside them. The reply cases below carry them under a
// four-byte length of 7, so a decoder has to go by that length and must not stop at the zero.
const Bytes kAnswer{0x77, 0x01, 0x33, 0x01, 'A', 0, 'B'};

// Every shorter start of a whole frame is incomplete, and names a size up to the frame's own.
template <class Decode>
void ExpectIncompleteUpTo(const Bytes& bytes, Decode decode) {
    // Tries every proper prefix, from the empty one up to one byte short. Each must come back
    // Incomplete and ask for more than it holds, but never for more than the whole frame. For the
    // one-byte 'S' status question only received = 0 runs, and the size asked for must be exactly
    // 1.
    for (std::size_t received = 0; received < bytes.size(); ++received) {
        SCOPED_TRACE(received);
        const auto decoded = decode(std::span(bytes.data(), received));
        EXPECT_EQ(decoded.outcome, wire::Outcome::Incomplete);
        EXPECT_GT(decoded.size, received);
        EXPECT_LE(decoded.size, bytes.size());
    }
}

// Message is a variant, so std::visit picks the Encode overload for whichever alternative it
// holds. This lets a case encode a message without naming its kind.
Bytes Encoded(const wire::Message& message) {
    return std::visit([](const auto& call) { return wire::Encode(call); }, message);
}

// Flattens a Decoded of any value type into one tuple type. The ternary in the framing test can
// then hold DecodeMessage's and DecodeReply's results, whose types differ, in one structured
// binding.
template <class T>
std::tuple<wire::Outcome, std::size_t, std::string> Verdict(const wire::Decoded<T>& decoded) {
    return {decoded.outcome, decoded.size, decoded.problem};
}

TEST(WireMessages, EncodeToTheirBytesAndDecodeBack) {
    // Each case pairs a message with its exact frame. Open 3 is 'O' then 0x0003 in two big-endian
    // bytes, and -2 is 0xFFFE in two's complement. Command 1000 is 0x000003E8, then the request's
    // four-byte length, then the request. Measure's three flags take a byte each, then -1 in two
    // bytes and 50 and -10 in four bytes each.
    const struct {
        const char* name;
        wire::Message message;
        Bytes bytes;
    } cases[] = {
        {"Open", wire::Call{wire::OpenMessage{3}}, {'O', 0x00, 0x03}},
        {"Open of a negative device", wire::Call{wire::OpenMessage{-2}}, {'O', 0xFF, 0xFE}},
        {"Command",
         wire::Call{wire::CommandMessage{1000, {0x77, 0x01}}},
         {'C', 0x00, 0x00, 0x03, 0xE8, 0x00, 0x00, 0x00, 0x02, 0x77, 0x01}},
        {"Command without a request",
         wire::Call{wire::CommandMessage{-1, {}}},
         {'C', 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        {"Measure",
         wire::Call{wire::MeasureMessage{true, false, true, -1, 50, -10}},
         {'M', 0x01, 0x00, 0x01, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x32, 0xFF, 0xFF, 0xFF, 0xF6}},
        {"Status", wire::StatusQuestion{}, {'S'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Encoded(c.message), c.bytes);
        // One more byte follows the frame, itself the start of another message. Decoding must stop
        // at the frame's own end and report its size without that byte.
        Bytes followed = c.bytes;
        followed.push_back('O');
        const wire::Decoded<wire::Message> decoded = wire::DecodeMessage(followed);
        ASSERT_EQ(decoded.outcome, wire::Outcome::Complete);
        EXPECT_EQ(decoded.size, c.bytes.size());
        // Same variant index means the same kind of message came back, before its fields are
        // checked through re-encoding.
        EXPECT_EQ(decoded.value.index(), c.message.index());
        // Each field read back is the one written: the decoded message encodes to the same bytes.
        EXPECT_EQ(Encoded(decoded.value), c.bytes);
        // The prefixes come from the bare frame, not from the one with the extra byte.
        ExpectIncompleteUpTo(c.bytes, [](auto bytes) { return wire::DecodeMessage(bytes); });
    }
}

TEST(WireReplies, EncodeToTheirBytesAndDecodeBack) {
    // OpenReply -5 is four bytes 0xFFFFFFFB. A CommandReply is a kind byte, a four-byte length and
    // the answer, and the default one encodes kind 0 with length 0. Status is a hold byte, 125000
    // as 0x0001E848, 2100 as 0x00000834, then a single length byte (14) and the holder's
    // characters.
    const struct {
        const char* name;
        wire::Reply reply;
        Bytes bytes;
    } cases[] = {
        {"Open", wire::OpenReply{-5}, {'O', 0xFF, 0xFF, 0xFF, 0xFB}},
        {"Command answered",
         wire::CommandReply{wire::kAnswered, kAnswer},
         {'C', 0x01, 0x00, 0x00, 0x00, 0x07, 0x77, 0x01, 0x33, 0x01, 'A', 0, 'B'}},
        {"Command answered, length unknown",
         wire::CommandReply{wire::kAnsweredLengthUnknown, kAnswer},
         {'C', 0x02, 0x00, 0x00, 0x00, 0x07, 0x77, 0x01, 0x33, 0x01, 'A', 0, 'B'}},
        {"Command failed", wire::CommandReply{}, {'C', 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"Measure", wire::MeasureReply{true}, {'M', 0x01}},
        {"Measure refused", wire::MeasureReply{}, {'M', 0x00}},
        {"Status",
         wire::Status{wire::Hold::Another, 125000, 2100, "10.0.0.5:50312"},
         {'S', 0x02, 0x00, 0x01, 0xE8, 0x48, 0x00, 0x00, 0x08, 0x34, 14,  '1', '0',
          '.', '0',  '.',  '0',  '.',  '5',  ':',  '5',  '0',  '3',  '1', '2'}},
        {"Status of a free booth", wire::Status{}, {'S', 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"Notice", wire::Notice::TooManyConnections, {'N', 0x02}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wire::Encode(c.reply), c.bytes);
        // Unlike messages, replies are decoded from exactly their own bytes.
        const wire::Decoded<wire::Reply> decoded = wire::DecodeReply(c.bytes);
        ASSERT_EQ(decoded.outcome, wire::Outcome::Complete);
        EXPECT_EQ(decoded.size, c.bytes.size());
        EXPECT_EQ(decoded.value.index(), c.reply.index());
        // Each field read back is the one written: the decoded reply encodes to the same bytes.
        EXPECT_EQ(wire::Encode(decoded.value), c.bytes);
        ExpectIncompleteUpTo(c.bytes, [](auto bytes) { return wire::DecodeReply(bytes); });
    }
}

// The holder's length travels in one byte, so 300 characters come back as the first 255. That is
// neither 300 nor 300 mod 256 = 44.
TEST(WireStatus, AHolderBeyondALengthByteIsCut) {
    const wire::Decoded<wire::Reply> decoded =
        wire::DecodeReply(wire::Encode(wire::Status{wire::Hold::Yours, 1, 0, std::string(300, 'h')}));
    ASSERT_EQ(decoded.outcome, wire::Outcome::Complete);
    EXPECT_EQ(std::get<wire::Status>(decoded.value).holder, std::string(255, 'h'));
}

// A frame up to the limit is waited for; beyond it, or of an unknown kind, it is refused as soon
// as that shows, without waiting for bytes that would not change it.
TEST(WireFraming, AtAndBeyondItsLimits) {
    using enum wire::Outcome;
    // A Command request's header is 9 bytes, so a length of 0x001E8480 = 2000000 is still waited
    // for, with size 9 + 2000000. One byte more, 0x001E8481, is refused at once with size 0.
    // 0xFFFFFFFF reads as the signed -1. An answer's header is 6 bytes. With only three bytes and
    // 0x80 as the length's top byte, the length is negative whatever follows. It is refused then,
    // with the missing bytes counted as zero: 0x80000000 = -2147483648.
    const struct {
        const char* name;
        bool reply;
        Bytes bytes;
        wire::Outcome outcome;
        std::size_t size;
        const char* problem;
    } cases[] = {
        {"a request of the largest frame",
         false,
         {'C', 0, 0, 0x03, 0xE8, 0x00, 0x1E, 0x84, 0x80},
         Incomplete,
         9 + 2000000,
         ""},
        {"a request beyond the limit",
         false,
         {'C', 0, 0, 0x03, 0xE8, 0x00, 0x1E, 0x84, 0x81},
         Invalid,
         0,
         "sent a request of 2000001 bytes"},
        {"a request of negative length",
         false,
         {'C', 0, 0, 0x03, 0xE8, 0xFF, 0xFF, 0xFF, 0xFF},
         Invalid,
         0,
         "sent a request of -1 bytes"},
        {"a message of unknown kind", false, {'X', 0, 0}, Invalid, 0, "sent a message of unknown kind 0x58"},
        {"a greeting where a message belongs",
         false,
         {'#', 'O', 'R', 'B'},
         Invalid,
         0,
         "sent a message of unknown kind 0x23"},
        {"an answer of the largest frame", true, {'C', 1, 0x00, 0x1E, 0x84, 0x80}, Incomplete, 6 + 2000000, ""},
        {"an answer beyond the limit",
         true,
         {'C', 1, 0x00, 0x1E, 0x84, 0x81},
         Invalid,
         0,
         "sent an answer of 2000001 bytes"},
        {"an answer length negative from its first byte",
         true,
         {'C', 1, 0x80},
         Invalid,
         0,
         "sent an answer of -2147483648 bytes"},
        {"a reply of unknown kind", true, {'#', 'O', 'R', 'B'}, Invalid, 0, "sent a reply of unknown kind 0x23"},
    };
    // Invalid outcomes carry size 0 and a problem text, while Incomplete ones carry an empty
    // problem.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [outcome, size, problem] =
            c.reply ? Verdict(wire::DecodeReply(c.bytes)) : Verdict(wire::DecodeMessage(c.bytes));
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(problem, c.problem);
    }
}

}  // namespace
