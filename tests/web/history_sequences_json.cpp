// Writes the shared table of history sequences as JSON, for the page's suite
// to run through the page's controls as every window runs it through its own.
// Text goes out as \u escapes of its UTF-16 code units.
#include "history_sequences.h"
#include "web/json_text.h"

#include <cstdio>
#include <string_view>

namespace {

using tagwell::web::writeJsonString;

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
            writeJsonString(row.with);
            std::printf(",\"text\":");
            writeJsonString(row.text);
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
