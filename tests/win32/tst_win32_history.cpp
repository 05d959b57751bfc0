// The history's shared sequences through the Win32 window, in this process:
// its buttons clicked, the clipboard filled as another program would, keys
// posted to the text area and taken by the program's own message loop, and
// the text read back through Copy. Undo and Redo are Ctrl+Z and Ctrl+Y.
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include "core_test.h"
#include "history_sequences.h"
#include "win32/main_window.h"
#include "win32/wide.h"

#include <commctrl.h>
#include <richedit.h>

#include <cstring>
#include <string>

using namespace tagwell;
using namespace tagwell::win32;
using history_sequences::Act;

namespace {

// Hands every message already waiting in this thread's queue on through handOn, and returns only
// once none is left; the posted keys and characters, and whatever they post in turn, are handled
// here and nowhere else.
void settle(Form1& form)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        handOn(form, message);
}

// Ctrl held (or not) as far as this thread's keys go.
void holdControl(bool held)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    // The high bit of a key's entry is what marks it as down in the keyboard state.
    keys[VK_CONTROL] = held ? 0x80 : 0;
    SetKeyboardState(keys);
}

// Ctrl stays down until settle has handled both posted key messages, because they are read only
// then. Releasing it before settle would let the area see a plain Z or Y.
void pressWithControl(Form1& form, WPARAM key)
{
    const HWND area = form.control(form::Id::WenBen);
    SetFocus(area);
    holdControl(true);
    PostMessageW(area, WM_KEYDOWN, key, 1);
    // Repeat count 1, with bit 30 (key was down) and bit 31 (key going up) set, as a real key
    // release carries them.
    PostMessageW(area, WM_KEYUP, key, LPARAM(0xC0000001));
    settle(form);
    holdControl(false);
}

// The caret goes to the end first, so the characters add to the text rather than replacing a
// selection. Each UTF-16 unit is posted as its own WM_CHAR, so a surrogate pair arrives as two
// messages.
void type(Form1& form, std::u16string_view typed)
{
    const HWND area = form.control(form::Id::WenBen);
    SetFocus(area);
    const int end = GetWindowTextLengthW(area);
    SendMessageW(area, EM_SETSEL, WPARAM(end), LPARAM(end));
    for (const char16_t c : typed)
        PostMessageW(area, WM_CHAR, WPARAM(c), 1);
    settle(form);
}

void click(Form1& form, form::Id id)
{
    SendMessageW(form.control(id), BM_CLICK, 0, 0);
    settle(form);
}

// Another process may hold the clipboard open for a moment: up to 50 tries 10 ms apart, about half
// a second, before giving up.
bool openClipboard(HWND owner)
{
    for (int i = 0; i < 50; ++i) {
        if (OpenClipboard(owner))
            return true;
        Sleep(10);
    }
    return false;
}

// As another program puts it there: CF_UNICODETEXT, ended by a NUL.
void putOnClipboard(std::u16string_view text)
{
    REQUIRE(openClipboard(nullptr));
    EmptyClipboard();
    // One more unit for the closing NUL. wchar_t and char16_t are both two bytes on Windows, so
    // the sizes agree.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    REQUIRE(memory != nullptr);
    auto* units = static_cast<char16_t*>(GlobalLock(memory));
    std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
    units[text.size()] = u'\0';
    GlobalUnlock(memory);
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

Text clipboardText()
{
    REQUIRE(openClipboard(nullptr));
    Text text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        const auto* units = static_cast<const char16_t*>(GlobalLock(data));
        text.assign(units, GlobalSize(data) / sizeof(char16_t));
        GlobalUnlock(data);
        // GlobalSize may count more than was written, so the text is cut at its first NUL. For
        // example, "ab" plus its NUL in an 8-byte block reads as 4 units and is cut to 2.
        text.resize(text.find(u'\0') == Text::npos ? text.size() : text.find(u'\0'));
    }
    CloseClipboard();
    return text;
}

} // namespace

TEST_CASE("the shared sequences through the window")
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    for (const history_sequences::Sequence& sequence : history_sequences::all()) {
        const std::string name = sequence.name;
        CAPTURE(name);
        // A fresh window for each sequence, with that sequence's own history bound, so no step or
        // page of one sequence reaches the next.
        Form1 form(GetModuleHandleW(nullptr), Form1::captionFont, sequence.bound);
        REQUIRE(form.window() != nullptr);
        ShowWindow(form.window(), SW_SHOWNORMAL);
        settle(form);
        const HWND area = form.control(form::Id::WenBen);
        const HWND pre = form.control(form::Id::Pre);
        int row = 0;
        for (const history_sequences::Row& step : sequence.rows) {
            ++row;
            CAPTURE(row);
            switch (step.act) {
            case Act::Paste:
                putOnClipboard(step.with);
                click(form, form::Id::ZhanTie);
                break;
            case Act::ConvertOn:
            case Act::ConvertOff: {
                const bool on = step.act == Act::ConvertOn;
                // A click toggles Pre, so it is clicked only when its state differs from the
                // row's; the REQUIRE then checks that one click was enough.
                if ((SendMessageW(pre, BM_GETCHECK, 0, 0) == BST_CHECKED) != on)
                    click(form, form::Id::Pre);
                REQUIRE((SendMessageW(pre, BM_GETCHECK, 0, 0) == BST_CHECKED) == on);
                click(form, form::Id::ZhuanHuan);
                break;
            }
            case Act::Clear:
                click(form, form::Id::QingKong);
                break;
            case Act::Type:
                type(form, step.with);
                break;
            case Act::Undo:
                pressWithControl(form, 'Z');
                break;
            case Act::Redo:
                pressWithControl(form, 'Y');
                break;
            }
            // After each step, Undo and Redo availability is read from the text area itself, and
            // the text is read back through the window's Copy button and the clipboard.
            CHECK((SendMessageW(area, EM_CANUNDO, 0, 0) != 0) == step.canUndo);
            CHECK((SendMessageW(area, EM_CANREDO, 0, 0) != 0) == step.canRedo);
            click(form, form::Id::FuZhi);
            CHECK(clipboardText() == Text(step.text));
        }
    }
}
