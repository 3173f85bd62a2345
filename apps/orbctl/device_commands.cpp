/*
 * Registers orbctl's booth commands id, lcd and key, which run with the booth already opened, and
 * prints LCD pictures with half-block characters. KeyCodeOf maps key names to codes. The key
 * option's validator uses it at parse time, and the key action uses it again when sending. Because
 * of that check, the action's unchecked dereference only ever sees names that already passed.
 */
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/orbctl/orbctl.h"
#include "protocol/key_codes.h"

namespace {

// Soft keys F1 through F5, each with a short press and a "-long" variant.
constexpr int kSoftKeys = 5;

// One argument as a single character of the booth's 8-bit set: a byte, or one UTF-8
// sequence for a code point up to 0xFF.
std::optional<unsigned char> SingleCharacter(const std::string& name) {
    // Multi-byte case: UTF-8 lead bytes 0xC2 and 0xC3 cover U+0080 to U+00FF. For example, "é" is
    // C3 A9, and ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) gives 0xE9. Any other length or lead byte is
    // rejected.
    if (name.size() == 1) return static_cast<unsigned char>(name[0]);
    if (name.size() == 2) {
        const auto lead = static_cast<unsigned char>(name[0]);
        const auto trail = static_cast<unsigned char>(name[1]);
        if ((lead == 0xC2 || lead == 0xC3) && (trail & 0xC0) == 0x80) {
            return static_cast<unsigned char>((lead & 0x1F) << 6 | (trail & 0x3F));
        }
    }
    return std::nullopt;
}

// Named keys are tried before single characters. "F1" or "up" therefore never reach
// SingleCharacter, while a one-byte name such as "F" or "u" falls through to a character key.
std::optional<std::uint16_t> KeyCodeOf(const std::string& name) {
    for (int n = 1; n <= kSoftKeys; ++n) {
        const std::string key = "F" + std::to_string(n);
        if (name == key) return SoftKeyCode(n, false);
        if (name == key + "-long") return SoftKeyCode(n, true);
    }
    if (name == "up") return kKeyUp;
    if (name == "down") return kKeyDown;
    if (name == "backspace") return kKeyBackspace;
    if (const auto c = SingleCharacter(name)) return CharacterKeyCode(*c);
    return std::nullopt;
}

}  // namespace

void AddDeviceCommands(CLI::App& app) {
    AddBoothCommand(app, "id", "Print the booth's firmware identification", nullptr, [](OrbctlContext& context) {
        std::cout << context.device->GetFirmwareID() << "\n";
        return kExitOk;
    });
    AddBoothCommand(app, "lcd", "Print the booth's LCD picture", nullptr, [](OrbctlContext& context) {
        auto picture = std::make_unique<LcdPicture>();
        context.device->GetLcdPicture(*picture);
        PrintLcd(*picture);
        return kExitOk;
    });
    // Held by shared pointer so that the option fills the same vector the action later reads; the
    // fill happens at parse time.
    auto names = std::make_shared<std::vector<std::string>>();
    CLI::App* key = nullptr;
    AddBoothCommand(app, "key", "Send key events in order", &key, [names](OrbctlContext& context) {
        // Events are sent in the order the names were given on the command line.
        for (const std::string& name : *names) context.device->KeyboardEvent(*KeyCodeOf(name));
        return kExitOk;
    });
    key->add_option("NAME", *names, "F1..F5, F1-long..F5-long, up, down, backspace, or a single character")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& name) { return KeyCodeOf(name) ? std::string() : "unknown key: " + name; }, "KEY"));
}

// The upper and lower half blocks tell which of the two rows are lit.
void PrintLcd(const LcdPicture& picture) {
    // Three bytes per pixel, row-major; only the first byte is tested for 0xFF.
    const auto lit = [&](int row, int column) { return picture[(row * kLcdWidth + column) * 3] == 0xFF; };
    for (int row = 0; row < kLcdHeight; row += 2) {
        std::string line;
        for (int column = 0; column < kLcdWidth; ++column) {
            const bool upper = lit(row, column);
            const bool lower = lit(row + 1, column);
            // Each output line covers two pixel rows. For example, a lit upper pixel over a dark
            // lower one prints "▀".
            line += upper ? (lower ? "█" : "▀") : (lower ? "▄" : " ");
        }
        std::cout << line << "\n";
    }
}
