// The user's edits in the text area, handed to the core's document, and
// what its history can do next.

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
    if ((event.inputType === 'historyUndo' || event.inputType === 'historyRedo') && event.cancelable) {
        // The browser's own Undo, from its menu: the document's instead.
        event.preventDefault();
        undoOrRedo(event.inputType === 'historyRedo');
        return;
    }
    caretBefore = Math.min(area.selectionStart, area.selectionEnd);
});
area.addEventListener('input', (event) => {
    if (event.inputType === 'historyUndo' || event.inputType === 'historyRedo') {
        // The browser's own Undo went ahead where it could not be stopped
        // before: its change is taken back, and the document's made.
        area.value = shown;
        undoOrRedo(event.inputType === 'historyRedo');
        return;
    }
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
