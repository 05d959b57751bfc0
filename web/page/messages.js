// The core's messages, one at a time, each in a modal dialog until
// dismissed by Enter, Escape or its button; then the focus goes back where
// it was.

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
