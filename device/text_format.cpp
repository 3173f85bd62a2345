#include "device/text_format.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// Room for any conversion a report makes, so that snprintf runs once; a longer one runs it again.
constexpr std::size_t kShortConversion = 64;

// One conversion through the C library's snprintf.
template <typename Value>
std::string Converted(const std::string& directive, Value value) {
    std::array<char, kShortConversion> shortText{};
    const int length = std::snprintf(shortText.data(), shortText.size(), directive.c_str(), value);
    if (length <= 0) return {};
    const auto size = static_cast<std::size_t>(length);
    if (size < shortText.size()) return {shortText.data(), size};
    std::string text(size, '\0');
    std::snprintf(text.data(), size + 1, directive.c_str(), value);
    return text;
}

// A floating conversion. C's printf on Linux writes the sign of a negative NaN ("-nan"), which an
// erased record's 0xFFFFFFFF is; mingw-w64's drops it. A report's bytes must be the same on both
// systems, so that one is spelt here, padded as printf pads "nan".
template <typename Value>
std::string Floating(const std::string& directive, Value value, int width, bool left, char conversion) {
    if (!std::isnan(value) || !std::signbit(value)) return Converted(directive, value);
    std::string text = std::strchr("FEGA", conversion) ? "-NAN" : "-nan";
    if (width > static_cast<int>(text.size())) {
        const std::string blanks(static_cast<std::size_t>(width) - text.size(), ' ');
        text = left ? text + blanks : blanks + text;
    }
    return text;
}

}  // namespace

// Each conversion goes to snprintf on its own, so that a negative NaN can be spelt alike on both
// systems; everything else is exactly as the C library writes it.
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            text += *p++;
            continue;
        }
        std::string directive(1, *p++);
        bool left = false;
        for (; *p && std::strchr("-+ #0", *p); ++p) {
            left = left || *p == '-';
            directive += *p;
        }
        int width = 0;
        if (*p == '*') {
            width = va_arg(args, int);
            left = left || width < 0;
            directive += std::to_string(width);
            ++p;
        } else {
            for (; *p >= '0' && *p <= '9'; ++p) {
                width = 10 * width + (*p - '0');
                directive += *p;
            }
        }
        if (*p == '.') {
            directive += *p++;
            if (*p == '*') {
                directive += std::to_string(va_arg(args, int));
                ++p;
            } else {
                for (; *p >= '0' && *p <= '9'; ++p) directive += *p;
            }
        }
        std::string length;
        for (; *p && std::strchr("hlLjzt", *p); ++p) length += *p;
        const char conversion = *p;
        if (!conversion) break;
        ++p;
        directive += length;
        directive += conversion;
        width = width < 0 ? -width : width;
        // The length modifiers name types that are one on one system and two on the other (long,
        // ptrdiff_t and intmax_t on 64-bit Linux; int, long and ptrdiff_t on 32-bit Windows), so
        // branches that look alike on one differ on the other.
        // NOLINTBEGIN(bugprone-branch-clone)
        switch (conversion) {
            case '%':
                text += '%';
                break;
            case 'd':
            case 'i':
                if (length == "ll") {
                    text += Converted(directive, va_arg(args, long long));
                } else if (length == "l") {
                    text += Converted(directive, va_arg(args, long));
                } else if (length == "z" || length == "t") {
                    text += Converted(directive, va_arg(args, std::ptrdiff_t));
                } else if (length == "j") {
                    text += Converted(directive, va_arg(args, std::intmax_t));
                } else {
                    text += Converted(directive, va_arg(args, int));
                }
                break;
            case 'u':
            case 'o':
            case 'x':
            case 'X':
                if (length == "ll") {
                    text += Converted(directive, va_arg(args, unsigned long long));
                } else if (length == "l") {
                    text += Converted(directive, va_arg(args, unsigned long));
                } else if (length == "z" || length == "t") {
                    text += Converted(directive, va_arg(args, std::size_t));
                } else if (length == "j") {
                    text += Converted(directive, va_arg(args, std::uintmax_t));
                } else {
                    text += Converted(directive, va_arg(args, unsigned));
                }
                break;
            case 'c':
                text += Converted(directive, va_arg(args, int));
                break;
            case 's':
                text += Converted(directive, va_arg(args, const char*));
                break;
            case 'p':
                text += Converted(directive, va_arg(args, void*));
                break;
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                if (length == "L") {
                    text += Floating(directive, va_arg(args, long double), width, left, conversion);
                } else {
                    text += Floating(directive, va_arg(args, double), width, left, conversion);
                }
                break;
            default:
                // Not a conversion of C's (%n is none of the booth's formats): as it stands.
                text += directive;
                break;
        }
        // NOLINTEND(bugprone-branch-clone)
    }
    va_end(args);
    return text;
}

std::string SerialText(std::int32_t serialNumber) { return Format("%04d ", serialNumber); }

std::size_t Utf8CharLength(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[at + k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF)) return 0;
    }
    return length;
}

std::string PrintableText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8CharLength(text, i);
        const auto lead = static_cast<unsigned char>(text[i]);
        // U+0080 to U+009F are control characters too (C2 80 to C2 9F).
        const bool control = length == 0 || lead < 0x20 || lead == 0x7F ||
                             (length == 2 && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0);
        if (!control) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        for (std::size_t k = 0; k < std::max<std::size_t>(length, 1); ++k) {
            out += Format("\\x%02X", static_cast<unsigned char>(text[i + k]));
        }
        i += std::max<std::size_t>(length, 1);
    }
    return out;
}
