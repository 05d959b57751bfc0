// Commands, Undo and Redo, one at a time, in the order of the clicks and
// keys, as the windows take events; the page is busy (for screen readers
// too) while any is pending, and shows it where a big text makes it take a
// while.

// A command on a big text takes a while: the page shows that it is busy,
// and paints that before the work starts, with a cover over it that has the
// busy pointer (styling the text area itself would cost the browser a new
// look at all its text).
const BigText = 1 << 20;
const cover = document.getElementById('busy');
function painted() {
    return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}
async function busyWith(length) {
    if (length > BigText) {
        cover.hidden = false;
        await painted();
    }
}

let ready; // resolved once the module has started
let queue = Promise.resolve();
let pending = 0;
function enqueue(job) {
    ++pending;
    body.setAttribute('aria-busy', 'true');
    queue = queue.then(job).catch(() => {}).then(() => {
        cover.hidden = true;
        historyChanged();
        if (--pending === 0)
            body.removeAttribute('aria-busy');
    });
}
async function runCommand(button, clipboardRead) {
    await ready;
    clipboard = clipboardRead ? await clipboardRead : null;
    await busyWith(Math.max(shown.length, clipboard && !clipboard.failed ? clipboard.text.length : 0));
    try {
        if (module._tagwellRun(Number(button.dataset.command)))
            tell(answer());
    } catch (error) {
        // Broken off on the page's side, past what the core could catch.
        try {
            module._tagwellPageFailureMessage();
            tell(answer());
        } catch {
            tell(String(error));
        }
    } finally {
        clipboard = null;
    }
}
function readClipboard() {
    if (!navigator.clipboard || !navigator.clipboard.readText)
        return Promise.resolve({ failed: true });
    return navigator.clipboard.readText().then((text) => ({ text }), () => ({ failed: true }));
}
for (const button of document.querySelectorAll('[data-command]')) {
    button.addEventListener('click', () => {
        // The clipboard is asked within the click, while the browser
        // still counts it as the user's gesture.
        const clipboardRead = button.dataset.does === 'paste' ? readClipboard() : null;
        enqueue(() => runCommand(button, clipboardRead));
    });
}

// Undo and Redo, in the order of the clicks and keys around them.
function undoOrRedo(redo) {
    enqueue(async () => {
        await ready;
        await busyWith(shown.length);
        if (module._tagwellUndo(redo ? 1 : 0) === 2)
            tell(answer());
    });
}
