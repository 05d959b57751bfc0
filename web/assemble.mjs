// Renders the page at build time: the form (form.json, written from the
// core's form by form_data) as markup and style, then the module and the
// page's script inline, under a policy that allows this script and style
// by their hashes and nothing else. One file, loaded from anywhere, needing
// nothing beside it.
//   node assemble.mjs FORM.json MODULE.js PAGE.css OUT.html SCRIPT.js...
// The page's scripts share one scope, in the order given.
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';

const [formFile, moduleFile, styleFile, outFile, ...scriptFiles] = process.argv.slice(2);
const form = JSON.parse(readFileSync(formFile, 'utf8'));

// CSS has 96 pixels to the inch: the page's pixel is the windows' pixel at
// 96 dots per inch.
const twipsPerPixel = form.twipsPerInch / 96;
const px = (twips) => `${twips / twipsPerPixel}px`;
const escape = (text) => text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

const place = form.controls.map((c) =>
    `[data-control="${c.name}"]{left:${px(c.left)};top:${px(c.top)};width:${px(c.width)};height:${px(c.height)}}`);
const style = `${readFileSync(styleFile, 'utf8')}${place.join('\n')}\n`;

// Every control in the form's order, which is the tab order; the box's
// label is the positioned element and names its box.
const controls = form.controls.map((c) => {
    const common = `data-control="${c.name}" data-tab`;
    switch (c.kind) {
    case 'button':
        return `<button type="button" id="${c.name}" class="control" ${common} data-command="${c.command}"` +
            ` data-does="${c.does}">${escape(c.caption)}</button>`;
    case 'checkBox':
        return `<label class="control check" data-control="${c.name}"><input type="checkbox" id="${c.name}"` +
            ` data-tab${form.preAtStart === form.checked ? ' checked' : ''}>${escape(c.caption)}</label>`;
    case 'textArea':
        return `<textarea id="${c.name}" class="control" ${common} aria-label="${escape(form.textAreaName)}"` +
            ` spellcheck="false" autocomplete="off"></textarea>`;
    default:
        throw new Error(`unknown kind of control: ${c.kind}`);
    }
});
const textArea = form.controls.find((c) => c.kind === 'textArea');
const checkBox = form.controls.find((c) => c.kind === 'checkBox');

const module = readFileSync(moduleFile, 'utf8');
const pageScript = scriptFiles.map((file) => readFileSync(file, 'utf8')).join('\n');
const script = `${module}\n'use strict';\n(() => {\n${pageScript}})();\n`;
// The script sits inline in the markup: nothing in it may end its element.
if (/<\/script/i.test(script) || /<\/style/i.test(style))
    throw new Error('the script or the style holds an end tag of its element');

const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
const policy = [
    "default-src 'none'",
    `script-src ${hash(script)} 'wasm-unsafe-eval'`,
    `style-src ${hash(style)}`,
    "base-uri 'none'",
    "form-action 'none'",
].join('; ');

const page = `<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="${policy}">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escape(form.caption)}</title>
<style>${style}</style>
</head>
<body data-twips-per-pixel="${twipsPerPixel}" data-text-area="${textArea.name}" data-check-box="${checkBox.name}"
 data-checked="${form.checked}" data-unchecked="${form.unchecked}" data-focus-at-start="${form.focusAtStart}">
${controls.join('\n')}
<div id="busy" hidden></div>
<dialog id="message" role="alertdialog" aria-modal="true" aria-labelledby="message-title" aria-describedby="message-text">
<h1 id="message-title">${escape(form.caption)}</h1>
<p id="message-text"></p>
<button type="button" id="message-ok">OK</button>
</dialog>
<script>${script}</script>
</body>
</html>
`;
writeFileSync(outFile, page);
