// Writes the form of core/form.h as JSON, for the page's markup to be
// rendered from at build time: the page then shows its controls before any
// script has run, and copies nothing of the form. Text goes out as \u escapes
// of its UTF-16 code units, so it reaches the page exactly.
#include "core/commands.h"
#include "core/form.h"
#include "web/json_text.h"

#include <cstdio>
#include <string_view>

namespace {

using tagwell::web::writeJsonString;

const char* kind(tagwell::form::Kind kind)
{
    switch (kind) {
    case tagwell::form::Kind::Button:
        return "button";
    case tagwell::form::Kind::CheckBox:
        return "checkBox";
    case tagwell::form::Kind::TextArea:
        return "textArea";
    }
    return "";
}

// What the page does around a command: a Paste reads the browser's
// clipboard first, a Copy writes it after.
const char* commandName(tagwell::Command command)
{
    switch (command) {
    case tagwell::Command::Paste:
        return "paste";
    case tagwell::Command::Convert:
        return "convert";
    case tagwell::Command::Copy:
        return "copy";
    case tagwell::Command::Clear:
        return "clear";
    case tagwell::Command::OpenHelp:
        return "openHelp";
    }
    return "";
}

} // namespace

int main()
{
    using namespace tagwell::form;
    std::printf("{\"caption\":");
    writeJsonString(Caption);
    std::printf(",\"twipsPerInch\":%d,\"clientWidth\":%d,\"clientHeight\":%d,\"textAreaName\":", TwipsPerInch,
                ClientWidth, ClientHeight);
    writeJsonString(TextAreaName);
    std::printf(",\"checked\":%d,\"unchecked\":%d,\"preAtStart\":%d,\"focusAtStart\":",
                int(tagwell::CheckState::Checked), int(tagwell::CheckState::Unchecked), int(PreAtStart));
    writeJsonString(control(FocusAtFirstActivation).name);
    std::printf(",\"controls\":[");
    const char* separator = "";
    for (const Control& c : Controls) {
        std::printf("%s{\"kind\":\"%s\",\"name\":", separator, kind(c.kind));
        writeJsonString(c.name);
        std::printf(",\"caption\":");
        writeJsonString(c.caption);
        std::printf(",\"left\":%d,\"top\":%d,\"width\":%d,\"height\":%d", c.left, c.top, c.width, c.height);
        if (c.click)
            std::printf(",\"command\":%d,\"does\":\"%s\"", int(*c.click), commandName(*c.click));
        std::printf("}");
        separator = ",";
    }
    std::printf("]}\n");
    return std::ferror(stdout) ? 1 : 0;
}
