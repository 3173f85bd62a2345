/*
 * Tests CUsbCommand over a ScriptedLink. StartRequest writes a two-byte code, the Put builders
 * append big-endian parameters after it, and Exchange hands those bytes and the timeout to the
 * scripted booth, then checks the echo and status. The Get readers then take the payload from byte
 * four, bounded by the driver's answer length when that length is plausible. The open tests count
 * the booth's open and measure calls and the fake clock's sleeps; each case builds a fresh Link so
 * queued answers and counters never carry over.
 */
#include "device/usb_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/device/scripted_link.h"
#include "tests/support/failure_of.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using Link = ScriptedLink<CUsbCommand>;

// requestLength counts the two code bytes too, so the copy starts with the code, as the builder
// test expects.
Bytes RequestOf(const CUsbCommand& command) {
    return Bytes(command.requestBytes(), command.requestBytes() + command.requestLength());
}

struct BuilderCase {
    const char* name;
    std::function<void(CUsbCommand&)> build;
    // Only the bytes expected after the code; the loop prefixes 0x77 0x01.
    Bytes parameters;
};

TEST(UsbCommandBuilders, AppendBigEndianAfterTheCode) {
    // Values wider than the field are cut to its low bytes, e.g. 0x1AB becomes 0xAB and 0x12345
    // becomes 0x23 0x45.
    const BuilderCase cases[] = {
        {"byte keeps the low 8 bits", [](CUsbCommand& c) { c.PutByte(0x1AB); }, {0xAB}},
        {"word keeps the low 16 bits", [](CUsbCommand& c) { c.PutWord(0x12345); }, {0x23, 0x45}},
        {"long high byte first", [](CUsbCommand& c) { c.PutLong(0x01020304); }, {0x01, 0x02, 0x03, 0x04}},
        {"float bit pattern", [](CUsbCommand& c) { c.PutFloat(10.5f); }, {0x41, 0x28, 0x00, 0x00}},
        {"empty text is one 0 byte", [](CUsbCommand& c) { c.PutText(""); }, {0x00}},
        {"text then 0", [](CUsbCommand& c) { c.PutText("ab"); }, {0x61, 0x62, 0x00}},
        {"in order",
         [](CUsbCommand& c) {
             c.PutByte(1);
             c.PutWord(2);
             c.PutText("x");
         },
         {0x01, 0x00, 0x02, 0x78, 0x00}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Link link;
        link.device.StartRequest(0x7701);
        test.build(link.device);
        Bytes expected{0x77, 0x01};
        expected.insert(expected.end(), test.parameters.begin(), test.parameters.end());
        EXPECT_EQ(RequestOf(link.device), expected);
    }
}

TEST(UsbCommandReaders, ReadPayloadBigEndianFromOffsetFour) {
    Link link;
    // The readers below consume this payload in order, so each Get must advance by exactly its
    // size.
    link.booth.Queue({{
        0x12,                    // byte
        0x34, 0x56,              // word
        0x01, 0x02, 0x03, 0x04,  // long
        0x3F, 0x80, 0x00, 0x00,  // float 1.0
        'h', 'i', 0,             // text
        0x99,                    // one byte of a block
    }});
    link.device.StartRequest(0x7701);
    link.device.Exchange(1000);
    EXPECT_EQ(link.device.GetByte(), 0x12);
    EXPECT_EQ(link.device.GetWord(), 0x3456);
    EXPECT_EQ(link.device.GetLong(), 0x01020304u);
    EXPECT_EQ(link.device.GetFloat(), 1.0f);
    EXPECT_EQ(link.device.GetText(), "hi");
    std::uint8_t block[1] = {};
    link.device.GetBlock(block, 1);
    EXPECT_EQ(block[0], 0x99);
    EXPECT_EQ(link.device.GetByte(), 0x99) << "GetBlock must not move the read position";
}

TEST(UsbCommandReaders, TextWithoutTerminatorStopsAt255Bytes) {
    Link link;
    // 256 bytes with no terminator: GetText stops after 255 and leaves the read position on the
    // 256th byte, 'b'.
    Bytes payload(255, 'a');
    payload.push_back('b');
    link.booth.Queue({payload});
    link.device.StartRequest(0x7701);
    link.device.Exchange(1000);
    EXPECT_EQ(link.device.GetText(), std::string(255, 'a'));
    EXPECT_EQ(link.device.GetByte(), 'b');
}

// The driver's answer length bounds every reader: bytes behind it are an earlier answer's.
TEST(UsbCommandReaders, ReadingPastTheAnswerFails) {
    struct Case {
        const char* name;
        int answerLength;  // header included
        std::function<void(CUsbCommand&)> read;
        const char* failure;
    };
    // The header is four bytes, so a length of 5 leaves one payload byte. A long needs 4+4=8 and a
    // block of 8 needs 12. A word then a byte needs 4+2+1=7, so with 6 the word passes and only
    // the byte fails.
    const Case cases[] = {
        {"byte inside", 5, [](CUsbCommand& c) { c.GetByte(); }, "(no failure)"},
        {"byte past", 4, [](CUsbCommand& c) { c.GetByte(); }, "answer too short \r\n"},
        {"word one byte short", 5, [](CUsbCommand& c) { c.GetWord(); }, "answer too short \r\n"},
        {"long exactly", 8, [](CUsbCommand& c) { c.GetLong(); }, "(no failure)"},
        {"long one byte short", 7, [](CUsbCommand& c) { c.GetLong(); }, "answer too short \r\n"},
        {"float one byte short", 7, [](CUsbCommand& c) { c.GetFloat(); }, "answer too short \r\n"},
        {"block exactly", 12,
         [](CUsbCommand& c) {
             std::uint8_t block[8];
             c.GetBlock(block, 8);
         },
         "(no failure)"},
        {"block one byte short", 11,
         [](CUsbCommand& c) {
             std::uint8_t block[8];
             c.GetBlock(block, 8);
         },
         "answer too short \r\n"},
        {"second read past", 6,
         [](CUsbCommand& c) {
             c.GetWord();
             c.GetByte();
         },
         "answer too short \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Link link;
        // Sixteen payload bytes, more than any reader asks for, so each failure comes from
        // answerLength alone.
        link.booth.Queue({.payload = Bytes(16, 0xAA), .answerLength = c.answerLength});
        link.device.StartRequest(0x7701);
        link.device.Exchange(1000);
        EXPECT_EQ(FailureOf([&] { c.read(link.device); }), c.failure);
    }
}

// A driver that keeps no true answerLength: its answers are read as far as the reader asks,
// over zeros where an earlier, longer answer lay; only a plausible length is checked.
TEST(UsbCommandReaders, ALengthThatFitsNoAnswerIsNotChecked) {
    struct Case {
        const char* name;
        ScriptedAnswer reports;  // only how the length is reported
        bool checked;
    };
    // 0, -1, 3 (inside the four-byte header) and one past kBufferSize all count as implausible; an
    // empty ScriptedAnswer reports the true length.
    const Case cases[] = {
        {"untouched", {.lengthUntouched = true}, false},
        {"0", {.answerLength = 0}, false},
        {"-1", {.answerLength = -1}, false},
        {"3, inside the header", {.answerLength = 3}, false},
        {"beyond the buffer", {.answerLength = CUsbCommand::kBufferSize + 1}, false},
        {"true", {}, true},
    };
    for (const auto& c : cases) {
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (whole ? ", whole answer" : ", short answer"));
            Link link;
            // This first exchange fills the buffer with 0xAA past where the later, shorter answer
            // ends.
            link.booth.Queue({.payload = Bytes(8, 0xAA)});  // an earlier, longer answer
            link.device.StartRequest(0x7701);
            link.device.Exchange(1000);

            ScriptedAnswer answer = c.reports;
            answer.payload = whole ? Bytes{0x01, 0x02, 0x03, 0x04} : Bytes{0x01, 0x02};
            link.booth.Queue(answer);
            link.device.StartRequest(0x7702);
            // The notice is written during Exchange, so the capture must begin before it.
            testing::internal::CaptureStderr();
            link.device.Exchange(1000);
            std::uint32_t value = 0;
            const std::string failure = FailureOf([&] { value = link.device.GetLong(); });
            const std::string notice = testing::internal::GetCapturedStderr();

            // Only a true length combined with a short answer fails; otherwise the two-byte answer
            // 01 02 reads as 0x01020000, zeros and not 0xAA filling the rest.
            if (c.checked && !whole) {
                EXPECT_EQ(failure, "answer too short \r\n");
            } else {
                EXPECT_EQ(failure, "(no failure)");
                EXPECT_EQ(value, whole ? 0x01020304u : 0x01020000u);
            }
            EXPECT_EQ(notice, c.checked ? ""
                                        : "the USB driver reports no answer lengths; answers are read without "
                                          "checking their length\n");
        }
    }
}

// The same Link sees three implausible lengths (0, -1, 0) and must print a single notice line
// between them.
TEST(UsbCommandReaders, AMissingLengthIsToldOncePerRun) {
    Link link;
    testing::internal::CaptureStderr();
    for (const int length : {0, -1, 0}) {
        link.booth.Queue({.answerLength = length});
        link.device.StartRequest(0x7701);
        link.device.Exchange(1000);
    }
    const std::string notice = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(notice.begin(), notice.end(), '\n'), 1) << notice;
}

TEST(UsbCommandReaders, TextEndsWhereTheAnswerEnds) {
    Link link;
    // A length of 6 leaves two payload bytes, so the text ends at "hi" even though 'x' and the
    // terminator lie further on.
    link.booth.Queue({.payload = {'h', 'i', 'x', 0}, .answerLength = 6});
    link.device.StartRequest(0x7701);
    link.device.Exchange(1000);
    EXPECT_EQ(link.device.GetText(), "hi");
}

TEST(UsbCommandExchange, PassesRequestAndTimeoutToTheDriver) {
    Link link;
    // The request must reach the driver as the code 0x78 0x0F followed by the word 0x01 0x02, with
    // the timeout untouched.
    link.device.StartRequest(0x780F);
    link.device.PutWord(0x0102);
    link.device.Exchange(1234);
    ASSERT_EQ(link.booth.requests.size(), 1u);
    EXPECT_EQ(link.booth.requests[0].bytes, (Bytes{0x78, 0x0F, 0x01, 0x02}));
    EXPECT_EQ(link.booth.requests[0].timeout, 1234);
}

struct ExchangeFailureCase {
    const char* name;
    Edition edition;
    ScriptedAnswer answer;
    std::string text;
};

TEST(UsbCommandExchange, FailureTexts) {
    // The shared start of every status failure; the code's name or raw value follows it.
    const std::string prefix = "wrong result code \r\nCMD: 0x7701\r\n";
    // A wrong echo is reported even when the status is also bad, so the echo is checked first.
    // 0x332F has a name in one edition only, and the other edition prints its raw value in lower
    // case.
    const ExchangeFailureCase cases[] = {
        {"transport", Edition::OrbRemote, {.transportFails = true}, "USB ERROR \r\n"},
        {"wrong echo before bad status", Edition::OrbRemote, {.status = 0x3302, .echo = 0x7702}, "wrong cmdCode"},
        {"unknown status", Edition::OrbRemote, {.status = 0x3304}, prefix + "ERR: 0x3304  CMD: 0x7701"},
        {"0x3302", Edition::OrbRemote, {.status = 0x3302}, prefix + "UNKNOWN_CMD"},
        {"0x3303", Edition::OrbRemote, {.status = 0x3303}, prefix + "NOT_ALL_READ"},
        {"0x3305", Edition::OrbRemote, {.status = 0x3305}, prefix + "PARAM_OUT_OF_RANGE"},
        {"0x3319", Edition::OrbRemote, {.status = 0x3319}, prefix + "UNDEFINED (not mapped)"},
        {"0x331F", Edition::OrbRemote, {.status = 0x331F}, prefix + "RECOVER_USB"},
        {"0x3320", Edition::OrbRemote, {.status = 0x3320}, prefix + "ERROR_PWR_MODULE_COM"},
        {"0x3328", Edition::OrbRemote, {.status = 0x3328}, prefix + "ERROR_CRC32"},
        {"0x3329", Edition::OrbRemote, {.status = 0x3329}, prefix + "ERROR_DATA_FLASH"},
        {"0x332A", Edition::OrbRemote, {.status = 0x332A}, prefix + "ERROR_ZERO_SIZE"},
        {"0x332B", Edition::OrbRemote, {.status = 0x332B}, prefix + "ERROR_NO_ACCESS"},
        {"0x332F in 4.2", Edition::OrbRemote, {.status = 0x332F}, prefix + "NO_DATA"},
        {"0x332F in 2.1", Edition::OrbRemote21, {.status = 0x332F}, prefix + "ERR: 0x332f  CMD: 0x7701"},
        {"0x3328 in 2.1", Edition::OrbRemote21, {.status = 0x3328}, prefix + "ERROR_CRC32"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Link link(test.edition);
        link.booth.Queue(test.answer);
        link.device.StartRequest(0x7701);
        EXPECT_EQ(FailureOf([&] { link.device.Exchange(1000); }), test.text);
    }
}

struct OpenCase {
    Edition edition;
    int failuresBeforeOpen;  // negative: never opens
    int expectedCalls;
    bool opens;
};

// One edition tries up to 30 opens and the other up to 20. Every call, the successful one
// included, is followed by a 500 ms sleep, so 29 failures give 30 calls and 30 sleeps.
TEST(UsbCommandOpenWithRetry, CountsCallsAndWaitsAfterEach) {
    const OpenCase cases[] = {
        {Edition::OrbRemote, 0, 1, true},      {Edition::OrbRemote, 29, 30, true},
        {Edition::OrbRemote, -1, 30, false},   {Edition::OrbRemote21, 19, 20, true},
        {Edition::OrbRemote21, -1, 20, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << (test.edition == Edition::OrbRemote ? "4.2" : "2.1") << ", "
                                        << test.failuresBeforeOpen << " failures before the open");
        Link link(test.edition);
        link.booth.OpenFailsFirst(test.failuresBeforeOpen);
        const std::string failure = FailureOf([&] { link.device.OpenWithRetry(); });
        EXPECT_EQ(failure, test.opens ? "(no failure)" : "open failed");
        EXPECT_EQ(link.booth.openCalls, test.expectedCalls);
        EXPECT_EQ(link.clock.sleeps, std::vector<int>(test.expectedCalls, 500));
    }
}

// TryOpen makes a single attempt and never sleeps; the two measure calls happen only once the open
// succeeds.
TEST(UsbCommandTryOpen, MeasuresTwiceOnlyAfterASuccessfulOpen) {
    Link closed;
    closed.booth.OpenFailsFirst(-1);
    EXPECT_FALSE(closed.device.TryOpen());
    EXPECT_EQ(closed.booth.openCalls, 1);
    EXPECT_EQ(closed.booth.measureCalls, 0);

    Link open;
    EXPECT_TRUE(open.device.TryOpen());
    EXPECT_EQ(open.booth.openCalls, 1);
    EXPECT_EQ(open.booth.measureCalls, 2);
    EXPECT_TRUE(open.clock.sleeps.empty());
}

}  // namespace
