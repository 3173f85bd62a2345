/*
 * Builds the command table at compile time, one row from each command type AllCommands lists.
 * Every lookup scans it linearly: by code, by name or number, and for the longest wait.
 */
#include "protocol/booth_protocol.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "protocol/command_schema.h"

namespace booth {
namespace {

template <class... Commands>
constexpr std::array<CommandInfo, sizeof...(Commands)> Rows(CommandList<Commands...>) {
    return {Commands::info...};
}

constexpr auto kCommands = Rows(AllCommands{});

}  // namespace

std::optional<std::uint16_t> RequestCode(std::span<const std::uint8_t> request) {
    if (request.size() < kCommandCodeSize) return std::nullopt;
    // High byte first: request bytes 0x12 and 0x34 give code 0x1234.
    return static_cast<std::uint16_t>(request[0] << 8 | request[1]);
}

std::span<const CommandInfo> Commands() { return kCommands; }

const CommandInfo* FindCommand(std::uint16_t code) {
    for (const CommandInfo& command : kCommands) {
        if (command.code == code) return &command;
    }
    return nullptr;
}

int LongestTimeoutMs() {
    int longest = 0;
    for (const CommandInfo& command : kCommands) longest = std::max(longest, command.timeoutMs);
    return longest;
}

std::string CommandName(std::uint16_t code) {
    const CommandInfo* command = FindCommand(code);
    return command ? command->name : "";
}

std::optional<std::uint16_t> CommandByName(const std::string& name) {
    for (const CommandInfo& command : kCommands) {
        if (name == command.name) return command.code;
    }
    // Names are tried before numbers. Base 0 reads hexadecimal after 0x, octal after a leading 0
    // (so "010" is 8), and decimal otherwise. The empty text is refused here because strtoul would
    // read it as 0 with nothing left over.
    if (name.empty()) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(name.c_str(), &end, 0);
    if (*end != '\0' || value > 0xFFFF) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

}  // namespace booth
