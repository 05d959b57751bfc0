// The page's side of the core, compiled to WebAssembly: the commands run here
// against the page's text area, box, clipboard and launcher, which the page
// script lends through Module.page; texts cross as UTF-16 code units in the
// module's memory, so nothing is normalised on the way (lone surrogates, NUL,
// CR LF and lone CR survive). The clipboard is asynchronous in a browser: the
// page reads it before a Paste and hands over the outcome, and writes what a
// Copy gives it after the command returns.
#include "core/commands.h"
#include "core/failures.h"
#include "core/form.h"
#include "core/layout.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

namespace {

// Each import is a call to the page's object; a length comes first, then the
// page copies the characters into a buffer of that length.
EM_JS(int, pageTextLength, (), { return Module.page.textLength(); });
EM_JS(void, pageTextRead, (char16_t * into), { Module.page.textRead(into); });
EM_JS(int, pageTextWrite, (const char16_t* from, std::size_t length), { return Module.page.textWrite(from, length); });
EM_JS(int, pagePreState, (), { return Module.page.preState(); });
EM_JS(int, pageClipboardLength, (), { return Module.page.clipboardLength(); });
EM_JS(void, pageClipboardRead, (char16_t * into), { Module.page.clipboardRead(into); });
EM_JS(int, pageClipboardWrite, (const char16_t* from, std::size_t length),
      { return Module.page.clipboardWrite(from, length); });
EM_JS(int, pageOpen, (const char16_t* from, std::size_t length), { return Module.page.open(from, length); });

// A negative length from the page: it could not give the text (its own memory
// ran out making it, or the clipboard refused).
tagwell::Text readFromPage(int length, void (*read)(char16_t*), tagwell::Failure failure)
{
    if (length < 0)
        throw tagwell::PlatformError(failure);
    tagwell::Text text(std::size_t(length), u'\0');
    if (length > 0)
        read(text.data());
    return text;
}

class PageTextArea : public tagwell::TextArea {
public:
    tagwell::Text text() const override
    {
        if (written_)
            return *written_;
        return readFromPage(pageTextLength(), pageTextRead, tagwell::Failure::OutOfMemory);
    }
    void setText(tagwell::Text text) override { written_ = std::move(text); }
    void commit() override
    {
        if (!written_)
            return;
        const bool shown = pageTextWrite(written_->data(), written_->size());
        written_.reset();
        // The page could not make a string of it or show it: its memory ran
        // out, which run() tells as the text not shown.
        if (!shown)
            throw std::bad_alloc();
    }

private:
    std::optional<tagwell::Text> written_;
};

class PageCheckBox : public tagwell::CheckBox {
public:
    tagwell::CheckState checkState() const override { return tagwell::CheckState(pagePreState()); }
};

class PageClipboard : public tagwell::Clipboard {
public:
    tagwell::Text text() const override
    {
        return readFromPage(pageClipboardLength(), pageClipboardRead, tagwell::Failure::ClipboardUnreadable);
    }
    void setText(const tagwell::Text& text) override
    {
        if (!pageClipboardWrite(text.data(), text.size()))
            throw tagwell::PlatformError(tagwell::Failure::ClipboardUnwritable);
    }
};

class PageLauncher : public tagwell::Launcher {
public:
    void open(std::u16string_view address) override
    {
        if (!pageOpen(address.data(), address.size()))
            throw tagwell::PlatformError(tagwell::Failure::NoBrowser);
    }
};

// What the page reads back after a call: a text that lives until the next.
std::u16string answer;
tagwell::layout::Margins margins;

} // namespace

extern "C" {

// Runs the command with its id in core/commands.h; 1 when it failed, its
// message then being the answer.
EMSCRIPTEN_KEEPALIVE int tagwellRun(int command)
{
    PageTextArea text;
    PageCheckBox pre;
    PageClipboard clipboard;
    PageLauncher launcher;
    std::optional<std::u16string> failure;
    try {
        failure = tagwell::run(tagwell::Command(command), {text, pre, clipboard, launcher});
    } catch (const std::exception&) {
        // The commit itself threw something other than memory running out.
        failure = tagwell::messageForCurrentException();
    }
    answer = failure.value_or(std::u16string());
    return failure.has_value();
}

// The message of a clipboard write that the browser refused after Copy
// returned: the browser answers later than the command ends.
EMSCRIPTEN_KEEPALIVE void tagwellUnwritableMessage()
{
    answer = tagwell::messageFor(tagwell::Failure::ClipboardUnwritable);
}

// The message for a command that the page's own side broke off (a string
// too long for the browser, a memory that could not grow), the text left
// as it was.
EMSCRIPTEN_KEEPALIVE void tagwellPageFailureMessage()
{
    answer = tagwell::messageFor(tagwell::Failure::OutOfMemory);
}

EMSCRIPTEN_KEEPALIVE const char16_t* tagwellAnswer()
{
    return answer.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t tagwellAnswerLength()
{
    return answer.size();
}

// A buffer of `length` characters that the page fills before a call that
// takes text; freed by the page.
EMSCRIPTEN_KEEPALIVE char16_t* tagwellBuffer(std::size_t length)
{
    return static_cast<char16_t*>(std::malloc((length + 1) * sizeof(char16_t)));
}

EMSCRIPTEN_KEEPALIVE void tagwellFree(void* buffer)
{
    std::free(buffer);
}

// The margins, measured as the windows measure them at load: the form's
// client size against the text area's, before the page has its real size.
EMSCRIPTEN_KEEPALIVE void tagwellMeasure()
{
    using namespace tagwell;
    const form::Control& area = form::control(form::Id::WenBen);
    margins = layout::measure({double(form::ClientWidth), double(form::ClientHeight)},
                              {double(area.width), double(area.height)});
}

// The text area's size in twips for a client of this size, written to
// `size` (width, height); 0 when it stays as it is.
EMSCRIPTEN_KEEPALIVE int tagwellTextAreaSize(double width, double height, double* size)
{
    const std::optional<tagwell::layout::Size> to = tagwell::layout::textAreaSize(margins, {width, height});
    if (!to)
        return 0;
    size[0] = to->width;
    size[1] = to->height;
    return 1;
}

} // extern "C"
