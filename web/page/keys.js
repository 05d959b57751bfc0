// The keyboard: Undo and Redo in the text area, and Tab and Shift+Tab round
// the form.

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
