#include "device/text_format.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

std::string SerialText(std::int32_t serialNumber) { return Format("%04d ", serialNumber); }

std::string LocalTimeText(std::time_t when, const char* pattern) {
    static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t{});
    std::tm local{};
    localtime_r(&when, &local);
    char text[128];
    const std::size_t length = strftime_l(text, sizeof text, pattern, &local, english);
    return {text, length};
}
