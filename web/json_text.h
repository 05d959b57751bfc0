// A 16-bit text written to standard output as a JSON string, for the tools
// that hand build-time data to the page: every unit outside printable ASCII
// (and the quote and backslash) as a \u escape, so that lone surrogates and
// NULs reach the page exactly.
#pragma once

#include <cstdio>
#include <string_view>

namespace tagwell::web {

inline void writeJsonString(std::u16string_view text)
{
    std::putchar('"');
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != u'"' && c != u'\\')
            std::putchar(int(c));
        else
            std::printf("\\u%04x", unsigned(c));
    }
    std::putchar('"');
}

} // namespace tagwell::web
