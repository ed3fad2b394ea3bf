// Numbers as journals and dumps print them: the same on every platform and in every locale.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string>

namespace rkn {

// As "%.*g", or as "%.*f" for the fixed format.
inline std::string real_text(double value, int precision,
                             std::chars_format format = std::chars_format::general) {
    char text[400];
    return {text, std::to_chars(text, text + sizeof text, value, format, precision).ptr};
}

// Sixteen upper-case hexadecimal digits.
inline std::string address_text(const void* pointer) {
    std::string text(16, '0');
    auto bits = reinterpret_cast<std::uintptr_t>(pointer);
    for (auto digit = text.rbegin(); bits != 0; bits /= 16) *digit++ = "0123456789ABCDEF"[bits % 16];
    return text;
}

} // namespace rkn
