/*
 * Runs the program's one window: the class is registered once, creation hands the Form1 to
 * procedure through lpCreateParams, and procedure keeps it in GWLP_USERDATA and passes each
 * message to handle. WM_CREATE builds the controls, then the document, clipboard and launcher that
 * need them, and places everything at the window's DPI. WM_SIZE and WM_DPICHANGED stretch the text
 * area from the margins measured at placing. WM_COMMAND sends a button's command through the core,
 * EN_CHANGE to the document, and Undo and Redo to its history, each failure ending in a message
 * box.
 */
#include "win32/main_window.h"

#include "win32/accessibility.h"
#include "win32/dpi.h"
#include "win32/message_box.h"
#include "win32/wide.h"

#include <commctrl.h>

#include <new>
#include <string>

namespace tagwell::win32 {

namespace {

constexpr wchar_t ClassName[] = L"Tagwell.Form1";
// Posted at creation: what can wait until the window is up.
constexpr UINT AfterStartUp = WM_APP + 1;
constexpr DWORD Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD ExStyle = WS_EX_CONTROLPARENT;

// A three-state check box seen as the core's CheckState; any other answer than checked or
// indeterminate counts as Unchecked.
class PreBox : public CheckBox {
public:
    explicit PreBox(HWND box) : box_(box) {}
    CheckState checkState() const override
    {
        switch (SendMessageW(box_, BM_GETCHECK, 0, 0)) {
        case BST_CHECKED:
            return CheckState::Checked;
        case BST_INDETERMINATE:
            return CheckState::Grayed;
        default:
            return CheckState::Unchecked;
        }
    }

private:
    HWND box_;
};

// The wait cursor for as long as it lives.
class BusyCursor {
public:
    // SetCursor returns the cursor it replaces, which the destructor puts back.
    BusyCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~BusyCursor() { SetCursor(previous_); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    HCURSOR previous_;
};

void registerClass(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    // A class already registered in this instance is kept as it is; it has the same static
    // procedure.
    if (GetClassInfoExW(instance, ClassName, &type))
        return;
    type.lpfnWndProc = procedure;
    type.hInstance = instance;
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = ClassName;
    type.hIcon = static_cast<HICON>(LoadImageW(instance, L"IDI_ICON1", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                               GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    type.hIconSm = static_cast<HICON>(LoadImageW(instance, L"IDI_ICON1", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    RegisterClassExW(&type);
}

layout::Size twipsOf(SIZE pixels, int dpi)
{
    return {win32::twipsOf(pixels.cx, dpi), win32::twipsOf(pixels.cy, dpi)};
}

SIZE sizeOf(HWND control)
{
    RECT rect{};
    // Screen coordinates with the border; only the width and height are used.
    GetWindowRect(control, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

} // namespace

Form1::Form1(HINSTANCE instance, FontChoice fonts, std::size_t historyBound)
    : instance_(instance), fonts_(fonts), historyBound_(historyBound)
{
    registerClass(instance_, procedure);
    const std::wstring title(wide(form::Caption));
    // WM_NCCREATE and WM_CREATE run inside this call, so window_ and the controls are set before
    // it returns; a failed creation leaves window_ null, which runProgram checks.
    CreateWindowExW(ExStyle, ClassName, title.c_str(), Style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, nullptr, nullptr, instance_, this);
}

Form1::~Form1()
{
    // The window may already be gone through WM_CLOSE; WM_NCDESTROY then cleared window_.
    if (window_ != nullptr && IsWindow(window_))
        DestroyWindow(window_);
}

Font Form1::captionFont(int dpi)
{
    const auto texts = captionsAndTitle();
    return fontFor(texts, dpi);
}

bool Form1::takeMessage(MSG& message)
{
    // Before creation and after destruction no key is taken.
    if (window_ == nullptr)
        return false;
    // Ahead of IsDialogMessageW, which would treat Tab and the Ctrl keys as dialog keys.
    if (takeKey(message, control(form::Id::WenBen), window_))
        return true;
    return IsDialogMessageW(window_, &message) != FALSE;
}

LRESULT CALLBACK Form1::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages before WM_NCCREATE find no pointer and go to DefWindowProcW.
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Form1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Form1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // Nothing may unwind into the system's code that called this: a
    // failure outside a command (the text area's change taken note of, with
    // memory running out) is a message too, and the program goes on.
    LRESULT result = 0;
    // A caught exception leaves the result 0.
    try {
        result = self->handle(message, wParam, lParam);
    } catch (const std::exception&) {
        self->report(messageForCurrentException());
    }
    if (message == WM_NCDESTROY) {
        // Cleared after handle, so a later message finds no Form1 and the destructor skips
        // DestroyWindow.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        self->window_ = nullptr;
    }
    return result;
}

void Form1::create()
{
    controls_ = createControls(window_);
    const HWND wenBen = control(form::Id::WenBen);
    // The document needs the created edit control and reads its text now; textAreaOwner_ takes its
    // address, so the document must exist first.
    document_.emplace(wenBen, historyBound_);
    clipboard_.emplace(window_);
    launcher_.emplace(window_);
    textAreaOwner_ = {window_, &*document_};
    watchTextArea(wenBen, textAreaOwner_);

    dpi_ = dpiOf(window_);
    // margins_ must be measured before SetWindowPos grows the window, since the WM_SIZE it causes
    // reads them.
    place(dpi_);
    const SIZE outer =
        windowSizeFor(pixelsOf(form::ClientWidth, dpi_), pixelsOf(form::ClientHeight, dpi_), Style, ExStyle, dpi_);
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The controls where the form puts them at `dpi`, and the window's load:
// the margins measured from the client area and the text area as placed.
void Form1::place(int dpi)
{
    // The controls leave the old font only as they are placed in the new
    // one: it goes after that.
    Font font = fonts_(dpi);
    placeControls(controls_, dpi, font.get());
    font_ = std::move(font);
    const SIZE client{pixelsOf(form::ClientWidth, dpi), pixelsOf(form::ClientHeight, dpi)};
    // Both sizes are the form's own, taken before the window is stretched, so the margins are
    // those of the designed layout.
    margins_ = layout::measure(twipsOf(client, dpi), twipsOf(sizeOf(control(form::Id::WenBen)), dpi));
}

void Form1::resize(int width, int height)
{
    const std::optional<layout::Size> area = layout::textAreaSize(margins_, twipsOf(SIZE{width, height}, dpi_));
    // An empty result leaves the text area as it is.
    if (!area)
        return;
    // Only the size changes; place() fixed the position.
    SetWindowPos(control(form::Id::WenBen), nullptr, 0, 0, pixelsOf(area->width, dpi_), pixelsOf(area->height, dpi_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Form1::handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        create();
        // Posted, so the text area is named only after creation has returned and the loop runs.
        PostMessageW(window_, AfterStartUp, 0, 0);
        return 0;
    case AfterStartUp:
        nameTextArea(control(form::Id::WenBen));
        return 0;
    case WM_SIZE:
        resize(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DPICHANGED: {
        // The high word holds the vertical DPI, which per-monitor scaling keeps equal to the
        // horizontal one.
        dpi_ = HIWORD(wParam);
        place(dpi_);
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client{};
        // place() has just put the text area back at its form size, so it is stretched to the
        // client area again whether or not SetWindowPos led to a WM_SIZE.
        GetClientRect(window_, &client);
        resize(client.right, client.bottom);
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (const HWND focus = GetFocus(); focus != nullptr && IsChild(window_, focus))
                lastFocus_ = focus;
            return 0;
        }
        // The first activation gives the text area the focus; coming back
        // later finds the focus where it was left.
        if (!activated_ || lastFocus_ == nullptr || !IsWindow(lastFocus_))
            lastFocus_ = control(form::FocusAtFirstActivation);
        activated_ = true;
        // A nonzero high word means the window is minimized; the focus is not set then.
        if (HIWORD(wParam) == 0) // not minimized
            SetFocus(lastFocus_);
        return 0;
    case WM_SETFOCUS:
        // The focus given to the window itself goes on to the remembered child.
        if (lastFocus_ != nullptr && IsWindow(lastFocus_))
            SetFocus(lastFocus_);
        return 0;
    case WM_NEXTDLGCTL: {
        const HWND target =
            LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(window_, GetFocus(), wParam != 0);
        if (target != nullptr)
            SetFocus(target);
        return 0;
    }
    case WM_COMMAND:
        // The whole wParam goes on: command() splits it into the id and the notification code.
        command(int(wParam));
        return 0;
    case WM_CLOSE:
        DestroyWindow(window_);
        return 0;
    case WM_DESTROY:
        // Ends the message loop in runProgram.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

void Form1::command(int wParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case IDOK: {
        // Enter, from the dialog keys: it presses the focused button, and
        // does nothing on the box.
        const HWND focus = GetFocus();
        // The focused control's row, found by its id.
        const form::Control* row = focus != nullptr ? rowOf(GetDlgCtrlID(focus)) : nullptr;
        if (row != nullptr && row->kind == form::Kind::Button && row->click && IsChild(window_, focus))
            runCommand(*row->click);
        return;
    }
    // Escape's IDCANCEL is dropped, so it does not close the window.
    case IDCANCEL:
        return;
    case UndoCommand:
    case RedoCommand:
        // Reached from the keys, the text area's undo messages and its context menu alike.
        runHistory(id == RedoCommand);
        return;
    default:
        break;
    }
    const form::Control* row = rowOf(id);
    if (row == nullptr)
        return;
    if (row->kind == form::Kind::TextArea && code == EN_CHANGE)
        document_->noticeChange();
    else if (row->kind == form::Kind::Button && code == BN_CLICKED && row->click)
        runCommand(*row->click);
}

void Form1::runCommand(Command command)
{
    std::optional<std::u16string> failure;
    {
        // The cursor and the box live only for the command; the failure is shown after the cursor
        // comes back.
        const BusyCursor busy;
        const PreBox pre(control(form::Id::Pre));
        failure = run(command, {*document_, pre, *clipboard_, *launcher_});
    }
    if (failure)
        report(*failure);
}

void Form1::runHistory(bool redo)
{
    std::optional<std::u16string> failure;
    {
        const BusyCursor busy;
        // A bad_alloc means the control could not take the text back; the document already holds
        // what the control shows, with no history.
        try {
            redo ? document_->redo() : document_->undo();
        } catch (const std::bad_alloc&) {
            failure = messageFor(Failure::TextNotShown);
        }
    }
    if (failure)
        report(*failure);
}

void Form1::report(const std::u16string& message)
{
    showFailure(window_, message, form::Caption, font_.get());
}

void handOn(Form1& form, MSG& message)
{
    // Keys taken by the window are neither translated nor dispatched.
    if (form.takeMessage(message))
        return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int runProgram(HINSTANCE instance, int show, Form1::FontChoice fonts)
{
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    Form1 form(instance, fonts);
    // A window that could not be created ends the program with status 1.
    if (form.window() == nullptr)
        return 1;
    ShowWindow(form.window(), show);
    UpdateWindow(form.window());

    MSG message;
    int status;
    while ((status = GetMessageW(&message, nullptr, 0, 0)) > 0)
        handOn(form, message);
    // GetMessageW returns -1 on failure, giving 1; on WM_QUIT wParam holds PostQuitMessage's code.
    return status < 0 ? 1 : int(message.wParam);
}

} // namespace tagwell::win32
