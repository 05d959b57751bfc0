// The page's side: renders nothing itself (the markup came from the form at
// build time) but lends the core in the module what it works on: the text
// area to show the document in, the box, the browser's clipboard and a new
// tab for Help. It runs each click's command through the core, one at a
// time, hands the user's edits and Undo and Redo to the core's document,
// shows a failure as the core's message in a modal dialog, keeps the focus
// moving in the form's order, and sizes the text area by the core's rule.
//
// The document, exact, lives in the module: the text area's value turns
// CR LF and lone CR into LF, so it only shows the text.
'use strict';
(() => {
    const body = document.body;
    const area = document.getElementById(body.dataset.textArea);
    const box = document.getElementById(body.dataset.checkBox);
    const twipsPerPixel = Number(body.dataset.twipsPerPixel);
    const tabOrder = [...document.querySelectorAll('[data-tab]')];
    const dialog = document.getElementById('message');
    const dialogText = document.getElementById('message-text');
    const dialogButton = document.getElementById('message-ok');

    let module = null;
    let clipboard = null; // what a Paste found: { text } or { failed }
    let shown = ''; // the text area's value as the document last left it

    // UTF-16 in and out of the module's memory, code unit by code unit: a
    // TextEncoder or TextDecoder would replace lone surrogates. A text the
    // module found free of them comes out by the decoder, which is faster.
    const Chunk = 8192;
    const decoder = new TextDecoder('utf-16le', { ignoreBOM: true });
    function copyIn(text, into) {
        const heap = module.HEAPU16;
        const at = into >>> 1;
        for (let i = 0; i < text.length; ++i)
            heap[at + i] = text.charCodeAt(i);
    }
    function copyOut(from, length, wellFormed) {
        if (wellFormed)
            return decoder.decode(module.HEAPU8.subarray(from, from + 2 * length));
        const heap = module.HEAPU16;
        const at = from >>> 1;
        const parts = [];
        for (let i = 0; i < length; i += Chunk)
            parts.push(String.fromCharCode.apply(null, heap.subarray(at + i, at + Math.min(length, i + Chunk))));
        return parts.join('');
    }
    function answer() {
        return copyOut(module._tagwellAnswer(), module._tagwellAnswerLength());
    }

    // What the core's commands call. A clipboard that gave no text is a
    // negative length, and a text the page could not make or show is 0: the
    // core then fails with its own message.
    const page = {
        textWrite(from, length, wellFormed) {
            try {
                show(copyOut(from, length, wellFormed));
                return 1;
            } catch {
                return 0;
            }
        },
        preState() {
            return Number(box.checked ? body.dataset.checked : body.dataset.unchecked);
        },
        clipboardLength() {
            return clipboard && !clipboard.failed ? clipboard.text.length : -1;
        },
        clipboardRead(into) {
            copyIn(clipboard.text, into);
        },
        clipboardWrite(from, length) {
            if (!navigator.clipboard || !navigator.clipboard.writeText)
                return 0;
            let text;
            try {
                text = copyOut(from, length);
            } catch {
                return 0;
            }
            // The browser answers later; a refusal then is the core's message too.
            navigator.clipboard.writeText(text).catch(() => {
                module._tagwellUnwritableMessage();
                tell(answer());
            });
            return 1;
        },
        open(from, length) {
            const address = copyOut(from, length);
            try {
                window.open(address, '_blank', 'noopener');
                return 1;
            } catch {
                return 0;
            }
        },
    };

    // The document's text, shown.
    function show(text) {
        area.value = text;
        shown = area.value;
    }
    function historyChanged() {
        const state = module._tagwellHistoryState();
        area.dataset.canUndo = String((state & 1) !== 0);
        area.dataset.canRedo = String((state & 2) !== 0);
    }

    // The user's edits, found as the one change between the value before and
    // after. The browser's caret tells where it starts; only where that
    // does not hold is the whole text compared.
    let caretBefore = null;
    function changeFrom(before, after) {
        const limit = Math.min(before.length, after.length);
        let at = caretBefore === null ? 0 : Math.min(caretBefore, area.selectionStart, limit);
        if (before.substring(0, at) !== after.substring(0, at))
            at = 0;
        if (caretBefore === null || at === 0)
            while (at < limit && before.charCodeAt(at) === after.charCodeAt(at))
                ++at;
        // What follows the caret is as it was, as a rule.
        let tail = Math.min(after.length - area.selectionEnd, limit - at);
        if (tail < 0 || !before.endsWith(after.substring(after.length - tail)))
            tail = 0;
        while (tail < limit - at && before.charCodeAt(before.length - 1 - tail) === after.charCodeAt(after.length - 1 - tail))
            ++tail;
        return { at, removed: before.length - tail - at, inserted: after.substring(at, after.length - tail) };
    }
    area.addEventListener('beforeinput', (event) => {
        if (event.inputType === 'historyUndo' || event.inputType === 'historyRedo') {
            // The browser's own Undo, from its menu: the document's instead.
            event.preventDefault();
            undoOrRedo(event.inputType === 'historyRedo');
            return;
        }
        caretBefore = Math.min(area.selectionStart, area.selectionEnd);
    });
    area.addEventListener('input', () => {
        const value = area.value;
        const change = changeFrom(shown, value);
        caretBefore = null;
        shown = value;
        if (!module || (change.removed === 0 && change.inserted.length === 0))
            return;
        const buffer = module._tagwellBuffer(change.inserted.length);
        try {
            copyIn(change.inserted, buffer);
            if (module._tagwellEdit(change.at, change.removed, buffer, change.inserted.length))
                tell(answer());
        } finally {
            module._tagwellFree(buffer);
        }
        historyChanged();
    });

    // Undo and Redo, in the order of the clicks and keys around them.
    function undoOrRedo(redo) {
        enqueue(async () => {
            await ready;
            await busyWith(shown.length);
            if (module._tagwellUndo(redo ? 1 : 0) === 2)
                tell(answer());
        });
    }
    area.addEventListener('keydown', (event) => {
        if (!event.ctrlKey || event.altKey || event.metaKey)
            return;
        const key = event.key.toLowerCase();
        const code = event.code;
        const z = key === 'z' || code === 'KeyZ';
        const y = key === 'y' || code === 'KeyY';
        if (!z && !y)
            return;
        event.preventDefault();
        undoOrRedo(y || event.shiftKey);
    });

    // Messages, one at a time, each in the modal dialog until dismissed;
    // then the focus goes back where it was.
    const messages = [];
    let focusBefore = null;
    function tell(message) {
        messages.push(message);
        if (!dialog.open)
            nextMessage();
    }
    function nextMessage() {
        if (messages.length === 0)
            return;
        if (focusBefore === null)
            focusBefore = document.activeElement;
        dialogText.textContent = messages.shift();
        dialog.showModal();
        dialogButton.focus();
    }
    dialogButton.addEventListener('click', () => dialog.close());
    dialog.addEventListener('keydown', (event) => {
        if (event.key === 'Enter') {
            event.preventDefault();
            dialog.close();
        } else if (event.key === 'Tab') {
            // One button: the focus stays on it.
            event.preventDefault();
            dialogButton.focus();
        }
    });
    dialog.addEventListener('close', () => {
        if (messages.length > 0)
            return nextMessage();
        const back = focusBefore;
        focusBefore = null;
        if (back && back !== body)
            back.focus();
    });

    // A command on a big text takes a while: the page says it is busy and
    // paints that before the work starts.
    const BigText = 1 << 20;
    function painted() {
        return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    }

    // Commands, Undo and Redo run one at a time, in the order of the clicks
    // and keys, as the windows take events; the page is busy (for screen
    // readers too) while any is pending, and shows it where a big text makes
    // it take a while.
    let ready;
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
    // A cover over the page while it works, with the busy pointer: styling
    // the text area itself would cost the browser a new look at all its text.
    const cover = document.getElementById('busy');
    async function busyWith(length) {
        if (length > BigText) {
            cover.hidden = false;
            await painted();
        }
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

    // Tab and Shift+Tab go round the form's controls and never leave the
    // page; in the text area Tab moves on too.
    document.addEventListener('keydown', (event) => {
        if (event.key !== 'Tab' || event.ctrlKey || event.altKey || event.metaKey || dialog.open)
            return;
        const at = tabOrder.indexOf(document.activeElement);
        const step = event.shiftKey ? -1 : 1;
        const next = at < 0 ? (step > 0 ? 0 : tabOrder.length - 1) : (at + step + tabOrder.length) % tabOrder.length;
        event.preventDefault();
        tabOrder[next].focus();
    });

    // The core's resize rule, in twips; the viewport is the client area.
    let sizeBuffer = 0;
    function layOut() {
        const client = document.documentElement;
        if (!module._tagwellTextAreaSize(client.clientWidth * twipsPerPixel, client.clientHeight * twipsPerPixel,
                                         sizeBuffer))
            return;
        const size = module.HEAPF64.subarray(sizeBuffer >>> 3, (sizeBuffer >>> 3) + 2);
        area.style.width = `${size[0] / twipsPerPixel}px`;
        area.style.height = `${size[1] / twipsPerPixel}px`;
    }

    ready = new Promise((resolve) => {
        TagwellModule({
            page,
            onRuntimeInitialized() {
                module = this;
                module._tagwellMeasure();
                historyChanged();
                sizeBuffer = module._tagwellBuffer(8);
                layOut();
                window.addEventListener('resize', layOut);
                resolve();
            },
        });
    });
    // The focus at start is the form's, given as the windows give it at
    // their first activation.
    document.getElementById(body.dataset.focusAtStart).focus();
})();
