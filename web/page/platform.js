// What the core's commands work on, lent to the module: the text area to
// show the document in, the box, the browser's clipboard and a new tab.

// A clipboard that gave no text is a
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
