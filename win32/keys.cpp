/*
 * Brings the text area's Undo keys, its undo messages and its context menu to the window's own
 * history. takeKey runs in the message loop before IsDialogMessageW and turns Ctrl+Tab, Ctrl+Z,
 * Ctrl+Shift+Z and Ctrl+Y into a typed tab or a WM_COMMAND to the window. The subclass procedure
 * set by watchTextArea answers the control's undo messages and its context menu from the owner's
 * document. It reads the owner through its address on every message, so the owner must outlive the
 * control.
 */
#include "win32/keys.h"

#include "win32/context_menu.h"
#include "win32/document.h"

#include <commctrl.h>
#include <richedit.h>

namespace tagwell::win32 {

namespace {

bool held(int key)
{
    // The high bit is set while the key is down, as of the message now being handled.
    return (GetKeyState(key) & 0x8000) != 0;
}

LRESULT CALLBACK textAreaProc(HWND area, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    // The TextAreaOwner whose address watchTextArea gave as the subclass data.
    const auto& owner = *reinterpret_cast<const TextAreaOwner*>(data);
    const HWND window = owner.window;
    switch (message) {
    case WM_GETDLGCODE: {
        // A multi-line edit wants every key; Tab and Escape are the dialog
        // keys' (Escape would even close the window).
        LRESULT code = DefSubclassProc(area, message, wParam, lParam);
        // Only for Tab or Escape pressed: without these flags IsDialogMessageW takes the key,
        // moving the focus or sending IDCANCEL.
        if (const auto* key = reinterpret_cast<const MSG*>(lParam);
            key != nullptr && key->message == WM_KEYDOWN && (key->wParam == VK_TAB || key->wParam == VK_ESCAPE))
            code &= ~LRESULT(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
        return code;
    }
    case WM_UNDO:
    case EM_UNDO:
        // The window runs the document's history, so the control's one-level Undo never runs.
        SendMessageW(window, WM_COMMAND, UndoCommand, 0);
        return TRUE;
    case EM_CANUNDO:
        return owner.document->canUndo();
    // The rich edit control's question, answered for a tool that asks it.
    case EM_CANREDO:
        return owner.document->canRedo();
    case WM_CONTEXTMENU:
        showContextMenu(area, window, owner.document->canUndo(), owner.document->canRedo(),
                        {short(LOWORD(lParam)), short(HIWORD(lParam))});
        return 0;
    case WM_NCDESTROY:
        // Removed with the same procedure and id 0 as installed; the message still goes on to
        // DefSubclassProc below.
        RemoveWindowSubclass(area, textAreaProc, 0);
        break;
    default:
        break;
    }
    return DefSubclassProc(area, message, wParam, lParam);
}

} // namespace

bool takeKey(const MSG& message, HWND textArea, HWND window)
{
    // Any combination with Alt is left to the control and the dialog keys.
    if (message.hwnd != textArea || message.message != WM_KEYDOWN || !held(VK_CONTROL) || held(VK_MENU))
        return false;
    const bool shift = held(VK_SHIFT);
    switch (message.wParam) {
    case VK_TAB:
        if (shift)
            return false;
        // Plain Tab moves the focus, so Ctrl+Tab types the tab into the selection.
        SendMessageW(textArea, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\t"));
        return true;
    case 'Z':
        SendMessageW(window, WM_COMMAND, shift ? RedoCommand : UndoCommand, 0);
        return true;
    case 'Y':
        // Ctrl+Shift+Y is not a Redo key and goes on to the control.
        if (shift)
            return false;
        SendMessageW(window, WM_COMMAND, RedoCommand, 0);
        return true;
    default:
        return false;
    }
}

void watchTextArea(HWND textArea, const TextAreaOwner& owner)
{
    SetWindowSubclass(textArea, textAreaProc, 0, reinterpret_cast<DWORD_PTR>(&owner));
}

} // namespace tagwell::win32
