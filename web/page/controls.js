// The page's script: renders nothing itself (the markup came from the form at
// build time) but lends the core in the module what it works on: the text
// area to show the document in, the box, the browser's clipboard and a new
// tab for Help. It runs each click's command through the core, one at a
// time, hands the user's edits and Undo and Redo to the core's document,
// shows a failure as the core's message in a modal dialog, keeps the focus
// moving in the form's order, and sizes the text area by the core's rule.
//
// The document, exact, lives in the module: the text area's value turns
// CR LF and lone CR into LF, so it only shows the text.

// The page's controls as the markup rendered them from the form, found by
// the names it gave them, and the state the other parts share.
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
