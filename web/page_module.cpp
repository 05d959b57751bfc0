// The page's side of the core, compiled to WebAssembly: the document (the
// exact text and its Undo) lives here, and the commands run against it and
// the page's box, clipboard and launcher, which the page script lends
// through Module.page; texts cross as UTF-16 code units in the module's
// memory, so nothing is normalised on the way (lone surrogates, NUL, CR LF
// and lone CR survive). The clipboard is asynchronous in a browser: the page
// reads it before a Paste and hands over the outcome, and writes what a Copy
// gives it after the command returns.
#include "core/commands.h"
#include "core/failures.h"
#include "core/form.h"
#include "core/layout.h"
#include "core/undoable_text.h"

#include <emmintrin.h>
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace {

// Each import is a call to the page's object. A text from the page comes as
// its length first, then the page copies it into a buffer of that length.
EM_JS(int, pageTextWrite, (const char16_t* from, std::size_t length, int wellFormed),
      { return Module.page.textWrite(from, length, wellFormed); });
EM_JS(int, pagePreState, (), { return Module.page.preState(); });
EM_JS(int, pageClipboardLength, (), { return Module.page.clipboardLength(); });
EM_JS(void, pageClipboardRead, (char16_t* into), { Module.page.clipboardRead(into); });
EM_JS(int, pageClipboardWrite, (const char16_t* from, std::size_t length),
      { return Module.page.clipboardWrite(from, length); });
EM_JS(int, pageOpen, (const char16_t* from, std::size_t length), { return Module.page.open(from, length); });

// Whether every surrogate in the text is one of a pair: the page then turns
// it into a string the browser's fast way, which would replace a lone one.
// Eight units at a time (WebAssembly's 128-bit vectors, by SSE2's names),
// looked at one by one only where a surrogate is among them.
bool wellFormed(std::u16string_view text)
{
    const __m128i mask = _mm_set1_epi16(short(0xF800));
    const __m128i surrogate = _mm_set1_epi16(short(0xD800));
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + 8 <= text.size()) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, mask), surrogate)) == 0) {
                i += 8;
                continue;
            }
        }
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c > 0xDBFF || i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
        ++i;
    }
    return true;
}

// A negative length from the page: the clipboard refused it.
tagwell::Text readFromPage(int length, void (*read)(char16_t*))
{
    if (length < 0)
        throw tagwell::PlatformError(tagwell::Failure::ClipboardUnreadable);
    tagwell::Text text(std::size_t(length), u'\0');
    if (length > 0)
        read(text.data());
    return text;
}

// The document: the exact text and its history, kept here whole, by the
// core's rules. The page's text area shows it as its value, which turns
// CR LF and lone CR into LF: the user's edits come in the value's units and
// are applied to the exact text, so line breaks the user did not touch stay
// as they came.
class PageDocument : public tagwell::UndoableText {
public:
    using UndoableText::UndoableText;

    void setText(tagwell::Text text) override
    {
        changes_ = text != current();
        UndoableText::setText(std::move(text));
    }
    void commit() override
    {
        const bool changes = std::exchange(changes_, false);
        const std::size_t done = history().done();
        try {
            UndoableText::commit();
        } catch (...) {
            // The text is the command's all the same (its history is lost).
            if (changes)
                present();
            throw;
        }
        if (changes && !present()) {
            // The page cannot show it: the text stays as shown, the command's
            // step goes to Redo.
            if (history().done() > done)
                undo();
            throw std::bad_alloc();
        }
    }

    // The user's edit of [at, at + removed) in the value's units.
    void editShown(std::size_t at, std::size_t removed, std::u16string_view inserted)
    {
        const std::size_t from = exactAt(at, 0, 0);
        edit(from, exactAt(at + removed, from, at) - from, inserted);
    }

    bool present() const { return pageTextWrite(current().data(), current().size(), wellFormed(current())); }

private:
    // Where the value's unit `at` begins in the exact text, counting on from
    // a known pair of places: only CR LF is one unit in the value and two here.
    std::size_t exactAt(std::size_t at, std::size_t exact, std::size_t shown) const
    {
        const tagwell::Text& text = current();
        while (shown < at && exact < text.size()) {
            exact += text[exact] == u'\r' && exact + 1 < text.size() && text[exact + 1] == u'\n' ? 2 : 1;
            ++shown;
        }
        return exact;
    }

    bool changes_ = false;
};

class PageCheckBox : public tagwell::CheckBox {
public:
    tagwell::CheckState checkState() const override { return tagwell::CheckState(pagePreState()); }
};

class PageClipboard : public tagwell::Clipboard {
public:
    tagwell::Text text() const override { return readFromPage(pageClipboardLength(), pageClipboardRead); }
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

#ifndef TAGWELL_PAGE_HISTORY_BOUND
#define TAGWELL_PAGE_HISTORY_BOUND tagwell::DefaultHistoryBound
#endif
PageDocument document(TAGWELL_PAGE_HISTORY_BOUND);

// What the page reads back after a call: a text that lives until the next.
std::u16string answer;
tagwell::layout::Margins margins;

// A failure's message as the answer; 1 for the page to show it.
int failed(std::optional<std::u16string> failure)
{
    answer = failure.value_or(std::u16string());
    return failure.has_value();
}

} // namespace

extern "C" {

// Runs the command with its id in core/commands.h; 1 when it failed, its
// message then being the answer.
EMSCRIPTEN_KEEPALIVE int tagwellRun(int command)
{
    PageCheckBox pre;
    PageClipboard clipboard;
    PageLauncher launcher;
    try {
        return failed(tagwell::run(tagwell::Command(command), {document, pre, clipboard, launcher}));
    } catch (const std::exception&) {
        // The commit itself threw something other than memory running out.
        return failed(tagwell::messageForCurrentException());
    }
}

// The user's edit in the text area, in the units of its value: `removed`
// units at `at` gave way to `length` units in `inserted`, which the page
// filled and frees.
EMSCRIPTEN_KEEPALIVE int tagwellEdit(std::size_t at, std::size_t removed, const char16_t* inserted, std::size_t length)
{
    try {
        document.editShown(at, removed, std::u16string_view(inserted, length));
        return 0;
    } catch (const std::exception&) {
        return failed(tagwell::messageForCurrentException());
    }
}

// Undo and Redo: 1 when the text changed, and the page has been shown it;
// nothing at either end. A failure is 2, with its message.
EMSCRIPTEN_KEEPALIVE int tagwellUndo(int redo)
{
    try {
        if (!(redo ? document.redo() : document.undo()))
            return 0;
        if (!document.present()) {
            redo ? document.undo() : document.redo();
            throw std::bad_alloc();
        }
        return 1;
    } catch (const std::exception&) {
        failed(tagwell::messageFor(tagwell::Failure::TextNotShown));
        return 2;
    }
}

// Whether Undo and Redo have a step to take: bit 0 and bit 1.
EMSCRIPTEN_KEEPALIVE int tagwellHistoryState()
{
    return (document.canUndo() ? 1 : 0) | (document.canRedo() ? 2 : 0);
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
