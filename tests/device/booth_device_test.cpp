/*
 * Tests CBoothDevice over a ScriptedLink. The scripted booth (booth.booth) takes answers either
 * queued or tied to a command code, and records each request's bytes, code and timeout, while
 * booth.device is the device under test. The tests cover several things: the failure text each
 * command puts in front of the transport's, and the kind, status and cause a DeviceError keeps;
 * exact request bytes and timeouts; big-endian scalar answers and raw blocks; the operator
 * record's little-endian fields; an empty slot status that turns into a false return only on one
 * edition; and LCD bits turned into RGB pixels.
 */
#include "device/booth_device.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "device/data_file.h"
#include "tests/device/scripted_link.h"
#include "tests/support/failure_of.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

using Booth = ScriptedLink<CBoothDevice>;

// failureText is the prefix a failing command must add, code is the command code its one request
// must carry, and call invokes that command on the device.
struct CommandCase {
    const char* failureText;
    std::uint16_t code;
    std::function<void(CBoothDevice&)> call;
};

// Every command's own text goes in front of the transport's, exactly.
TEST(BoothDeviceFailures, EachCommandPrefixesItsOwnText) {
    // Zeroed input buffers for the commands that take them; the lambdas capture them by reference.
    std::array<std::uint8_t, kSettingsBlockSize> block{};
    const std::uint8_t chunk[4] = {};
    // The prefixes are compared byte for byte, line ends and trailing spaces included.
    // ReadSettings and WriteSettings have no line end, so their text runs straight into "wrong
    // result code".
    const CommandCase cases[] = {
        {"could not GetFirmwareID \r\n", 0x7701, [](CBoothDevice& d) { d.GetFirmwareID(); }},
        {"could not comBufSize \r\n", 0x7811, [](CBoothDevice& d) { d.comBufSize(); }},
        {"GetLampTestResults failed\r\n", 0x77F2,
         [](CBoothDevice& d) {
             LampTestResults r;
             d.GetLampTestResults(r);
         }},
        {"could not GetLampStatistic\r\n", 0x77D9, [](CBoothDevice& d) { d.GetLampStatistic(0); }},
        {"GetLampIndex failed\r\n", 0x77EC, [](CBoothDevice& d) { d.GetLampIndex(0); }},
        {"ReadLampDescriptor failed\r\n", 0x77E8, [](CBoothDevice& d) { d.ReadLampDescriptor(0); }},
        {"GetLampEndOfLifeLimits failed\r\n", 0x77EE, [](CBoothDevice& d) { d.GetLampEndOfLifeLimits(0); }},
        {"GetFilterAndAttenuator failed\r\n", 0x77EA, [](CBoothDevice& d) { d.GetFilterAndAttenuator(); }},
        {"could not GetIntCalibValue\r\n", 0x77DE, [](CBoothDevice& d) { d.GetIntCalibValue(1); }},
        {"could not GetLampCode\r\n", 0x7725, [](CBoothDevice& d) { d.GetLampCode(); }},
        {"GetSystemSettings failed\r\n", 0x7722, [](CBoothDevice& d) { d.GetSystemSettings(); }},
        {"GetUserSettings failed\r\n", 0x7723, [](CBoothDevice& d) { d.GetUserSettings(); }},
        {"GetOwnerRecord failed\r\n", 0x7724, [](CBoothDevice& d) { d.GetOwnerRecord(); }},
        {"GetProfile failed\r\n", 0x7720,
         [](CBoothDevice& d) {
             ProfileRecord r;
             d.GetProfile(0, r);
         }},
        {"GetOperator failed\r\n", 0x7721,
         [](CBoothDevice& d) {
             OperatorRecord r;
             d.GetOperator(0, r);
         }},
        {"could not ReadSettings", 0x7726, [&](CBoothDevice& d) { d.ReadSettings(0, 0, block); }},
        {"could not WriteSettings", 0x7727, [&](CBoothDevice& d) { d.WriteSettings(0, 0, block); }},
        {"could read LCD data \r\n", 0x780E,
         [](CBoothDevice& d) {
             std::uint8_t data[kLcdDataSize];
             d.GetLcdData(data);
         }},
        {"keyboard event command failed \r\n", 0x780F, [](CBoothDevice& d) { d.KeyboardEvent(1); }},
        {"test command failed \r\n", 0x7717, [](CBoothDevice& d) { d.TestCommand({}); }},
        {"boot loader command failed \r\n", 0x7810, [](CBoothDevice& d) { d.BootLoader(); }},
        {"download failed \r\n", 0x7603, [&](CBoothDevice& d) { d.Download(2, 0, 4, chunk); }},
        {"prog NAND failed \r\n", 0x7713, [](CBoothDevice& d) { d.ProgNand(2, 8); }},
        {"reboot failed \r\n", 0x7714, [](CBoothDevice& d) { d.Reboot(); }},
        {"could not SetLampState\r\n", 0x77D1, [](CBoothDevice& d) { d.SetLampState(1); }},
        {"could not SetDimmerVolt \r\n", 0x7753, [](CBoothDevice& d) { d.SetDimmerVolt(1, 5.0f); }},
        {"could not GetSensorValues\r\n", 0x77D8, [](CBoothDevice& d) { d.GetSensorValues(); }},
        {"ReadUserSettings failed\r\n", 0x77E0,
         [](CBoothDevice& d) {
             UserSettingsBlock b;
             d.ReadUserSettings(0, b);
         }},
        {"could not PM_GetFirmwareID \r\n", 0x7550, [](CBoothDevice& d) { d.PM_GetFirmwareID(); }},
        {"could not PM_GetCalibData \r\n", 0x7556, [](CBoothDevice& d) { d.PM_GetCalibData(); }},
        {"WriteText failed\r\n", 0x77F1, [](CBoothDevice& d) { d.WriteText("x"); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.failureText);
        Booth booth;
        // A queued status of 0x3302, which the expected text pairs with UNKNOWN_CMD, makes every
        // command fail the same way.
        booth.booth.Queue({.status = 0x3302});
        // The code is printed in lower-case hex without leading zeros, so 0x77F2 gives "CMD:
        // 0x77f2". The whole expected text is prefix + "wrong result code \r\nCMD:
        // 0x77f2\r\nUNKNOWN_CMD".
        const std::string expected = std::string(test.failureText) + "wrong result code \r\nCMD: 0x" + [&] {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%x", test.code);
            return std::string(hex);
        }() + "\r\nUNKNOWN_CMD";
        EXPECT_EQ(FailureOf([&] { test.call(booth.device); }), expected);
        // Exactly one request is expected: a failed command is not retried.
        ASSERT_EQ(booth.booth.requests.size(), 1u);
        EXPECT_EQ(booth.booth.requests[0].code(), test.code);
    }
}

// What the code decides on survives the command's prefix: the kind, the booth's status word
// and the cause trace show prints.
TEST(BoothDeviceFailures, CarryKindStatusAndCauseThroughThePrefix) {
    // status is set only for ErrorKind::Status. cause is the text after the prefixes, the part a
    // trace would print.
    struct FieldCase {
        const char* name;
        Edition edition;
        ScriptedAnswer answer;
        std::function<void(CBoothDevice&)> call;
        ErrorKind kind;
        std::optional<std::uint16_t> status;
        const char* cause;
    };
    std::array<std::uint8_t, kSettingsBlockSize> block{};
    const auto systemSettings = [](CBoothDevice& d) { d.GetSystemSettings(); };
    // Several pairings are fixed here. 0x3320 has a name. 0x332F has none on OrbRemote21, so the
    // cause spells out status and code, with two spaces between. The transport cases carry no
    // status: no answer at all, an echo of 0x7701 where GetSystemSettings sent 0x7722, and an
    // empty answer to GetLampIndex.
    const FieldCase cases[] = {
        {"status",
         Edition::OrbRemote,
         {.status = 0x3320},
         systemSettings,
         ErrorKind::Status,
         0x3320,
         "ERROR_PWR_MODULE_COM"},
        {"prefix without line end",
         Edition::OrbRemote,
         {.status = 0x3302},
         [&](CBoothDevice& d) { d.ReadSettings(0, 0, block); },
         ErrorKind::Status,
         0x3302,
         "UNKNOWN_CMD"},
        {"unnamed status",
         Edition::OrbRemote21,
         {.status = 0x332F},
         [](CBoothDevice& d) {
             ProfileRecord r;
             d.GetProfile(0, r);
         },
         ErrorKind::Status,
         0x332F,
         "ERR: 0x332f  CMD: 0x7720"},
        {"no answer",
         Edition::OrbRemote,
         {.transportFails = true},
         systemSettings,
         ErrorKind::Transport,
         std::nullopt,
         "USB ERROR"},
        {"wrong echo",
         Edition::OrbRemote,
         {.echo = 0x7701},
         systemSettings,
         ErrorKind::Transport,
         std::nullopt,
         "wrong cmdCode"},
        {"short answer",
         Edition::OrbRemote,
         {},
         [](CBoothDevice& d) { d.GetLampIndex(0); },
         ErrorKind::Transport,
         std::nullopt,
         "answer too short"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Booth booth(test.edition);
        booth.booth.Queue(test.answer);
        // Only a DeviceError is caught. If no exception is thrown, ADD_FAILURE records it. Any
        // other exception type leaves the test uncaught and fails it.
        try {
            test.call(booth.device);
            ADD_FAILURE() << "no failure";
        } catch (const DeviceError& error) {
            EXPECT_EQ(error.kind(), test.kind);
            EXPECT_EQ(error.status(), test.status);
            EXPECT_EQ(error.cause(), test.cause);
        }
    }
}

// Opening a path in a folder that does not exist fails as ErrorKind::File with no status word.
TEST(BoothDeviceFailures, FileFailuresAreOfKindFile) {
    CDataFile file(Edition::OrbRemote);
    try {
        file.OpenRead("/nonexistent/folder/settings.bin");
        ADD_FAILURE() << "no failure";
    } catch (const DeviceError& error) {
        EXPECT_EQ(error.kind(), ErrorKind::File);
        EXPECT_EQ(error.status(), std::nullopt);
    }
}

// prefix holds the leading bytes compared exactly; length is the whole request's size; timeout is
// compared against the one the request was sent with.
struct RequestCase {
    const char* name;
    std::function<void(CBoothDevice&)> call;
    Bytes prefix;
    std::size_t length;
    int timeout;
};

// The lengths follow from the fields. WriteSettings is 2 code + 1 area + 1 block + 4 unlock + 256
// settings = 264. Download is 2 + 1 + 4 offset + 4 count + 100 = 111. TestCommand is 2 + 2 + 4 × 4
// values + 2 × 4 reals + 1 terminator = 29. Key codes such as 0x8003 and the group word 6 go out
// as two big-endian bytes. 10.5 goes out as the big-endian float 0x41280000, and "Hi" goes out
// with a terminating zero.
TEST(BoothDeviceRequests, ExactBytesAndTimeouts) {
    std::array<std::uint8_t, kSettingsBlockSize> settings{};
    settings[0] = 0xA5;
    settings[255] = 0x5A;
    std::vector<std::uint8_t> chunk(100, 0xEE);
    const RequestCase cases[] = {
        {"key event", [](CBoothDevice& d) { d.KeyboardEvent(0x0102); }, {0x78, 0x0F, 0x01, 0x02}, 4, 1000},
        {"long key", [](CBoothDevice& d) { d.KeyboardEvent(0x8003); }, {0x78, 0x0F, 0x80, 0x03}, 4, 1000},
        {"write settings area 2 block 15",
         [&](CBoothDevice& d) { d.WriteSettings(2, 15, settings); },
         {
             0x77, 0x27,              // WriteSettings
             0x02,                    // area
             0x0F,                    // block
             0x2D, 0x71, 0xC4, 0xB8,  // unlock word
             0xA5,                    // the block's first byte
         },
         264,
         1000},
        {"download 100 bytes at 0x1000",
         [&](CBoothDevice& d) { d.Download(2, 0x1000, 100, chunk.data()); },
         {
             0x76, 0x03,              // Download
             0x02,                    // image kind: firmware
             0x00, 0x00, 0x10, 0x00,  // offset
             0x00, 0x00, 0x00, 0x64,  // count
             0xEE,                    // the chunk's first byte
         },
         111,
         1000},
        {"prog NAND",
         [](CBoothDevice& d) { d.ProgNand(2, 2052); },
         {
             0x77, 0x13,              // ProgNand
             0x02,                    // image kind: firmware
             0x00, 0x00, 0x08, 0x04,  // image length
         },
         7,
         15000},
        {"boot loader unlock",
         [](CBoothDevice& d) { d.BootLoader(); },
         {
             0x78, 0x10,              // BootLoader
             0x5A, 0x3C, 0x96, 0xE1,  // unlock word
         },
         6,
         1000},
        {"lamp statistic group word",
         [](CBoothDevice& d) { d.GetLampStatistic(6); },
         {0x77, 0xD9, 0x00, 0x06},
         4,
         1000},
        {"dimmer volt",
         [](CBoothDevice& d) { d.SetDimmerVolt(2, 10.5f); },
         {
             0x77, 0x53,        // SetDimmerVolt
             0x02,              // channel
             0x41, 0x28, 0, 0,  // 10.5 V
         },
         7,
         1000},
        {"LCD data",
         [](CBoothDevice& d) {
             std::uint8_t data[kLcdDataSize];
             d.GetLcdData(data);
         },
         {0x78, 0x0E},
         2,
         10000},
        {"power module id", [](CBoothDevice& d) { d.PM_GetFirmwareID(); }, {0x75, 0x50}, 2, 8000},
        {"write text", [](CBoothDevice& d) { d.WriteText("Hi"); }, {0x77, 0xF1, 'H', 'i', 0}, 5, 3000},
        {"test command",
         [](CBoothDevice& d) {
             TestRecord r;
             r.testCode = 0xE2;
             r.values = {1, 0, 0, -1};
             d.TestCommand(r);
         },
         {
             0x77, 0x17,              // TestCommand
             0x00, 0xE2,              // test code
             0x00, 0x00, 0x00, 0x01,  // value 0
             0x00, 0x00, 0x00, 0x00,  // value 1
             0x00, 0x00, 0x00, 0x00,  // value 2
             0xFF, 0xFF, 0xFF, 0xFF,  // value 3
             0x00, 0x00, 0x00, 0x00,  // real 0
             0x00, 0x00, 0x00, 0x00,  // real 1
             0x00,                    // empty text
         },
         29,
         15000},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Booth booth;
        // Long enough for every command's answer fields; only the request is looked at here.
        booth.booth.Answer(static_cast<std::uint16_t>(test.prefix[0] << 8 | test.prefix[1]), {Bytes(kLcdDataSize, 0)});
        test.call(booth.device);
        ASSERT_EQ(booth.booth.requests.size(), 1u);
        const auto& sent = booth.booth.requests[0];
        EXPECT_EQ(sent.bytes.size(), test.length);
        // Only the prefix is compared byte for byte; the rest of the request is checked through
        // its length alone.
        EXPECT_EQ(Bytes(sent.bytes.begin(), sent.bytes.begin() + static_cast<long>(test.prefix.size())), test.prefix);
        EXPECT_EQ(sent.timeout, test.timeout);
    }
}

// Every multi-byte scalar answer is read big-endian. 0x42C80000 is the float 100.0 and 0xFFFFFFFE
// the signed -2. 0x00003039 is 12345 and 0x00000414 is 1044. The descriptor's two names end at
// their zero bytes, and filter and attenuator take one byte each.
TEST(BoothDeviceAnswers, ScalarAnswersAreBigEndian) {
    Booth booth;
    const Bytes statisticAnswer{
        0x42, 0xC8, 0x00, 0x00,  // hours: 100.0
        0xFF, 0xFF, 0xFF, 0xFE,  // cycles: -2
    };
    const Bytes limitsAnswer{
        0x0B, 0xB8,  // hours: 3000
        0x4E, 0x20,  // cycles: 20000
        0x01,        // enabled
    };
    const Bytes descriptorAnswer{
        0x01,                    // flag
        0x07,                    // lamp ID
        0x12,                    // group bits
        'F',  'L', 0,            // name
        'L',  'o', 'n', 'g', 0,  // long name
    };
    booth.booth.Answer(0x77D9, {statisticAnswer});
    booth.booth.Answer(0x77EE, {limitsAnswer});
    booth.booth.Answer(0x77E8, {descriptorAnswer});
    booth.booth.Answer(0x77DE, {{0x00, 0x00, 0x30, 0x39}});
    booth.booth.Answer(0x7811, {{0x00, 0x00, 0x04, 0x14}});
    booth.booth.Answer(0x77EA, {{0x02, 0x04}});

    const LampStatistic statistic = booth.device.GetLampStatistic(1);
    EXPECT_EQ(statistic.hours, 100.0f);
    EXPECT_EQ(statistic.cycles, -2);
    const LampEndOfLifeLimits limits = booth.device.GetLampEndOfLifeLimits(1);
    EXPECT_EQ(limits.hours, 3000);
    EXPECT_EQ(limits.cycles, 20000);
    EXPECT_TRUE(limits.enabled);
    const LampDescriptor descriptor = booth.device.ReadLampDescriptor(3);
    EXPECT_TRUE(descriptor.flag);
    EXPECT_EQ(descriptor.lampId, 7);
    EXPECT_EQ(descriptor.groupBits, 0x12);
    EXPECT_EQ(descriptor.name, "FL");
    EXPECT_EQ(descriptor.longName, "Long");
    EXPECT_EQ(booth.device.GetIntCalibValue(1), 12345);
    EXPECT_EQ(booth.device.comBufSize(), 1044);
    const FilterAndAttenuator setting = booth.device.GetFilterAndAttenuator();
    EXPECT_EQ(setting.filter, 2);
    EXPECT_EQ(setting.attenuator, 4);
}

TEST(BoothDeviceAnswers, SensorValuesInAnswerOrder) {
    Booth booth;
    // The first 16 bytes are skipped. The two frequencies take two bytes each (0x03E8 = 1000),
    // then five big-endian floats follow in field order.
    Bytes payload(16, 0);                                                                 // four floats nobody reads
    for (std::uint8_t b : {0x03, 0xE8, 0x07, 0xD0}) payload.push_back(b);                 // 1000 Hz, 2000 Hz
    for (std::uint8_t b : {0x42, 0xC8, 0, 0, 0x42, 0xCA, 0, 0}) payload.push_back(b);     // 100 %, 101 %
    for (std::uint8_t b : {0x44, 0xFA, 0, 0, 0x45, 0x1C, 0x40, 0}) payload.push_back(b);  // 2000, 2500 lux
    for (std::uint8_t b : {0x42, 0x48, 0, 0}) payload.push_back(b);                       // 50 W
    booth.booth.Answer(0x77D8, {payload});
    const SensorValues values = booth.device.GetSensorValues();
    EXPECT_EQ(values.frequencyFront, 1000);
    EXPECT_EQ(values.frequencyRear, 2000);
    EXPECT_EQ(values.relativeFront, 100.0f);
    EXPECT_EQ(values.relativeRear, 101.0f);
    EXPECT_EQ(values.brightnessFront, 2000.0f);
    EXPECT_EQ(values.brightnessRear, 2500.0f);
    EXPECT_EQ(values.power, 50.0f);
}

// The 256-byte settings block and the 384-byte user settings block are copied unchanged. The
// ReadSettings request is code, area, block.
TEST(BoothDeviceAnswers, SettingsBlockAndUserSettingsBlockAreTakenRaw) {
    Booth booth;
    Bytes settings(kSettingsBlockSize);
    for (int i = 0; i < kSettingsBlockSize; ++i) settings[i] = static_cast<std::uint8_t>(i);
    booth.booth.Answer(0x7726, {settings});
    std::array<std::uint8_t, kSettingsBlockSize> read{};
    booth.device.ReadSettings(1, 7, read);
    EXPECT_EQ(Bytes(read.begin(), read.end()), settings);
    EXPECT_EQ(booth.booth.requests.back().bytes, (Bytes{0x77, 0x26, 0x01, 0x07}));

    Bytes user(384, 0);
    user[0] = 'P';
    user[383] = 0x7F;
    booth.booth.Answer(0x77E0, {user});
    UserSettingsBlock block{};
    booth.device.ReadUserSettings(0, block);
    EXPECT_EQ(Bytes(block.begin(), block.end()), user);
}

// Builds an operator record. The alias sits at offset 32, the gender byte at 52, the year at 54
// and the score at 56. Year and score are little-endian, unlike the booth's scalar answers: 0xB2,
// 0x07 gives 0x07B2 = 1970, and 0xFF, 0xFF gives -1.
Bytes OperatorBlock() {
    Bytes block(OperatorRecord::kSize, 0);
    const std::string alias = "Ann";
    std::copy(alias.begin(), alias.end(), block.begin() + 32);
    block[52] = 2;     // gender: not 0, so female
    block[54] = 0xB2;  // 1970, little-endian
    block[55] = 0x07;
    block[56] = 0xFF;  // -1
    block[57] = 0xFF;
    return block;
}

// On OrbRemote, status 0x332F means an empty slot. GetOperator and GetProfile return false for it
// and leave the record as it was. Any other failing status, such as 0x3305, still throws. On
// OrbRemote21, 0x332F throws like any unnamed status.
TEST(BoothDeviceOptionalRecords, EmptySlotIsNoRecordOnlyWhereNoDataHasAName) {
    Booth booth;
    booth.booth.Queue({OperatorBlock()});
    OperatorRecord op;
    ASSERT_TRUE(booth.device.GetOperator(3, op));
    EXPECT_EQ(op.alias, "Ann");
    EXPECT_FALSE(op.isMale);
    EXPECT_EQ(op.yearOfBirth, 1970);
    EXPECT_EQ(op.fm100Score, -1);
    EXPECT_EQ(booth.booth.requests.back().bytes, (Bytes{0x77, 0x21, 0x03}));

    booth.booth.Queue({.status = 0x332F});
    OperatorRecord untouched = op;
    EXPECT_FALSE(booth.device.GetOperator(4, untouched));
    EXPECT_EQ(untouched.alias, "Ann");

    booth.booth.Queue({.status = 0x332F});
    ProfileRecord profile;
    EXPECT_FALSE(booth.device.GetProfile(0, profile));

    booth.booth.Queue({.status = 0x3305});
    EXPECT_EQ(FailureOf([&] { booth.device.GetOperator(0, op); }),
              "GetOperator failed\r\nwrong result code \r\nCMD: 0x7721\r\nPARAM_OUT_OF_RANGE");

    Booth v21(Edition::OrbRemote21);
    v21.booth.Queue({.status = 0x332F});
    EXPECT_EQ(FailureOf([&] { v21.device.GetProfile(0, profile); }),
              "GetProfile failed\r\nwrong result code \r\nCMD: 0x7720\r\nERR: 0x332f  CMD: 0x7720");
}

// The answer is 64 rows of 30 bytes, 240 columns each, with each byte's high bit leftmost. A set
// bit becomes white and a clear bit blue, three bytes per pixel. Byte 29 bit 0 is row 0, column 29
// × 8 + 7 = 239. Byte 1919 is row 1919 / 30 = 63, remainder 29, and its bit 0x02 is column 29 × 8
// + 6 = 238.
TEST(BoothDeviceLcd, BitsBecomeWhiteOrBluePixelsFromTheLeft) {
    Booth booth;
    Bytes data(kLcdDataSize, 0);
    data[0] = 0x80;     // row 0, column 0
    data[29] = 0x01;    // row 0, column 239
    data[1919] = 0x02;  // row 63, column 238
    booth.booth.Answer(0x780E, {data});
    auto picture = std::make_unique<LcdPicture>();
    booth.device.GetLcdPicture(*picture);
    const auto pixel = [&](int row, int column) {
        const std::size_t at = static_cast<std::size_t>(row * kLcdWidth + column) * 3;
        return Bytes{(*picture)[at], (*picture)[at + 1], (*picture)[at + 2]};
    };
    const Bytes white{0xFF, 0xFF, 0xFF};
    const Bytes blue{0x00, 0x32, 0xFF};
    EXPECT_EQ(pixel(0, 0), white);
    EXPECT_EQ(pixel(0, 1), blue);
    EXPECT_EQ(pixel(0, 239), white);
    EXPECT_EQ(pixel(63, 238), white);
    EXPECT_EQ(pixel(63, 239), blue);
    EXPECT_EQ(pixel(31, 100), blue);
}

// The expected text holds the LCD prefix twice, once from the picture call and once from the data
// read beneath it, before the transport's cause.
TEST(BoothDeviceLcd, FailureCarriesTheLcdTextTwice) {
    Booth booth;
    booth.booth.Queue({.transportFails = true});
    auto picture = std::make_unique<LcdPicture>();
    EXPECT_EQ(FailureOf([&] { booth.device.GetLcdPicture(*picture); }),
              "could read LCD data \r\ncould read LCD data \r\nUSB ERROR \r\n");
}

}  // namespace
