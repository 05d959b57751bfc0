// Writes the shared table of history sequences as JSON, for the page's suite
// to run through the page's controls as every window runs it through its own.
// Text goes out as \u escapes of its UTF-16 code units.
#include "history_sequences.h"

#include <cstdio>
#include <string_view>

namespace {

void string(std::u16string_view text)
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

const char* act(history_sequences::Act act)
{
    using enum history_sequences::Act;
    switch (act) {
    case Paste:
        return "paste";
    case ConvertOn:
        return "convertOn";
    case ConvertOff:
        return "convertOff";
    case Clear:
        return "clear";
    case Type:
        return "type";
    case Undo:
        return "undo";
    case Redo:
        return "redo";
    }
    return "";
}

} // namespace

int main()
{
    std::printf("{\"defaultBound\":%zu,\"sequences\":[", tagwell::DefaultHistoryBound);
    const char* separator = "";
    for (const history_sequences::Sequence& sequence : history_sequences::all()) {
        std::printf("%s\n{\"name\":\"%s\",\"bound\":%zu,\"rows\":[", separator, sequence.name, sequence.bound);
        const char* rowSeparator = "";
        for (const history_sequences::Row& row : sequence.rows) {
            std::printf("%s{\"act\":\"%s\",\"with\":", rowSeparator, act(row.act));
            string(row.with);
            std::printf(",\"text\":");
            string(row.text);
            std::printf(",\"canUndo\":%s,\"canRedo\":%s}", row.canUndo ? "true" : "false",
                        row.canRedo ? "true" : "false");
            rowSeparator = ",";
        }
        std::printf("]}");
        separator = ",";
    }
    std::printf("\n]}\n");
    return std::ferror(stdout) ? 1 : 0;
}
