#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The booth's vocabulary, as its firmware knows it: the frame layout, the command table,
// the status words and the words that unlock protected commands. The program and the
// virtual booth both speak it from here.
namespace booth {

// A request is the command code, big-endian, then its parameters; an answer is the echoed
// code and a status word, both big-endian, then the payload.
constexpr int kCommandCodeSize = 2;
constexpr int kAnswerHeaderSize = 4;

// The command code at the front of a request, or nothing when the request is shorter than a code.
std::optional<std::uint16_t> RequestCode(std::span<const std::uint8_t> request);

enum Status : std::uint16_t {
    kSuccess = 0x3301,
    kUnknownCommand = 0x3302,
    kNotAllRead = 0x3303,
    kParamOutOfRange = 0x3305,
    kUndefined = 0x3319,
    kRecoverUsb = 0x331F,
    kErrorPowerModuleCom = 0x3320,
    kErrorCrc32 = 0x3328,
    kErrorDataFlash = 0x3329,
    kErrorZeroSize = 0x332A,
    kErrorNoAccess = 0x332B,
    kNoData = 0x332F,
};

// The test codes of TestCommand: the firmware test mode's cycle.
enum TestCode : std::uint16_t {
    kTestStart = 0xE0,
    kTestStop = 0xE1,
    kTestStep = 0xE2,
};

// SetLampState's parameter: which lamp burns (one at a time), or none.
enum LampSwitch : std::uint16_t {
    kSwitchHz = 0x0001,
    kSwitchUv = 0x0002,
    kSwitchFl2 = 0x0004,
    kSwitchFl1 = 0x0008,
    kSwitchDl = 0x0010,
    kSwitchOff = 0x0020,
    kSwitchIncA = 0x0040,
    kSwitchFl3 = 0x0080,
};

// GetIntCalibValue's index: the calibration values the booth keeps.
enum CalibValue : std::uint8_t {
    kCalibSerialNumber = 1,
    kCalibTime = 2,  // seconds since 1970 UTC
};

// The settings flash: areas of blocks, read and written one block at a time.
constexpr int kSettingsAreas = 3;
constexpr int kSettingsBlocksPerArea = 16;
constexpr int kSettingsBlockSize = 256;

// The words that unlock the boot loader and the settings flash.
constexpr std::uint32_t kBootLoaderUnlock = 0x5A3C96E1;
constexpr std::uint32_t kSettingsUnlock = 0x2D71C4B8;

// Where the booth knows a command: the boot loader knows only what loading firmware needs,
// and the firmware cannot load itself.
enum class Known : std::uint8_t { Everywhere, InFirmware, InBootLoader };

// Which of the two programs sends a command (a bit each).
enum SentBy : std::uint8_t {
    kSentByOrbRemote = 1,
    kSentByOrbRemote21 = 2,
    kSentByBoth = kSentByOrbRemote | kSentByOrbRemote21,
};

// A command's row of the command table: the program's device methods take their waits and
// failure texts from here, the virtual booth where it answers, the trace reader, the server's
// log and scenario files its name. The rows are declared in command_schema.h.
struct CommandInfo {
    std::uint16_t code;
    const char* name;
    Known known;
    SentBy sentBy;
    int timeoutMs;            // how long the program waits for the answer
    const char* failureText;  // in front of the transport's text when the command fails
};

// Every command the booth knows, one row each.
std::span<const CommandInfo> Commands();
// The command's row, or nothing for a code the booth does not know.
const CommandInfo* FindCommand(std::uint16_t code);

// The longest wait of any command: no caller needs the driver to wait longer.
int LongestTimeoutMs();

// The command's name ("GetProfile"), or an empty text for a code the booth does not know.
std::string CommandName(std::uint16_t code);
// A command given by name or by its code ("GetProfile", "0x7720", "30496").
std::optional<std::uint16_t> CommandByName(const std::string& name);

}  // namespace booth
