// What a browser shows of tagwell-convert --escape-amp's output: real texts
// of this machine (the project's own files and the compiler's headers) and
// texts made to begin with every kind of line break, each converted and put
// in one page, whose every <pre> must show its text exactly as HTML's parser
// reads it (CR LF and CR as LF, NUL dropped). Headless Chromium, through the
// page suite's launcher.
//   node tests/escape_amp_render.mjs TAGWELL_CONVERT
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { launch } from './web/browsers.mjs';

const convert = process.argv[2];
if (!convert) {
    console.error('usage: node tests/escape_amp_render.mjs TAGWELL_CONVERT');
    process.exit(2);
}

function filesUnder(folder, limit) {
    const found = [];
    const walk = (dir) => {
        for (const name of readdirSync(dir).sort()) {
            if (found.length >= limit || name.startsWith('.') || name === 'node_modules' || name === 'build')
                continue;
            const path = join(dir, name);
            const stat = statSync(path);
            if (stat.isDirectory())
                walk(path);
            else if (stat.isFile() && stat.size > 0 && stat.size < 256 * 1024)
                found.push(path);
        }
    };
    walk(folder);
    return found;
}

// Texts in UTF-8 without a byte order mark, as a page in UTF-8 takes them.
const decoder = new TextDecoder('utf-8', { fatal: true });
function utf8Text(bytes) {
    if (bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf)
        return null;
    try {
        return decoder.decode(bytes);
    } catch {
        return null;
    }
}

const cases = [];
for (const path of [...filesUnder('.', 600), ...filesUnder('/usr/include/c++', 600)]) {
    const bytes = readFileSync(path);
    if (utf8Text(bytes) !== null)
        cases.push({ name: path, bytes, keepPre: true });
}
// Made to begin with a line break, before and after tags that the default
// removes, and with NULs and lone CRs on the way.
const made = ['\nx', '\r\nx', '\rx', '\n\n', '\n', '\r', '\r\n', '<pre>\ny</pre>', '<pre></pre>\r\n<a>',
    '</pre>\r', '<</pre>pre>\n', 'a\0b\r\n\0', '\n&amp;\n', ' \nlead', '\t\r\n'];
for (const [i, text] of made.entries()) {
    cases.push({ name: `made ${i} kept`, bytes: Buffer.from(text), keepPre: true });
    cases.push({ name: `made ${i} tags removed`, bytes: Buffer.from(text), keepPre: false });
}

// As HTML's parser reads the text: line breaks as LF, NULs gone.
function asParsed(text, keepPre) {
    const untagged = keepPre ? text : text.split('<pre>').join('').split('</pre>').join('');
    return untagged.replace(/\r\n?/g, '\n').replace(/\0/g, '');
}

let body = '';
for (const [i, c] of cases.entries()) {
    const args = ['--escape-amp', ...(c.keepPre ? ['--keep-pre'] : [])];
    const out = execFileSync(convert, args, { input: c.bytes, maxBuffer: 64 << 20 });
    body += `<div id="c${i}">${out.toString('utf-8')}</div>\n`;
}
const page = `<!DOCTYPE html><html><head><meta charset="utf-8"><title>render</title></head><body>\n${body}</body></html>`;

const browser = await launch('chromium');
let failed = 0;
try {
    const tab = await browser.newPage();
    await tab.setContent(page, { waitUntil: 'load' });
    const shown = await tab.evaluate(() =>
        [...document.querySelectorAll('body > div')].map((div) => {
            const pres = div.querySelectorAll('pre');
            return pres.length === 1 ? pres[0].textContent : null;
        }));
    for (const [i, c] of cases.entries()) {
        const expected = asParsed(utf8Text(c.bytes), c.keepPre);
        if (shown[i] !== expected) {
            ++failed;
            if (failed <= 5)
                console.error(`not shown exactly: ${c.name}\n  shown    ${JSON.stringify(shown[i]?.slice(0, 80))}\n` +
                    `  expected ${JSON.stringify(expected.slice(0, 80))}`);
        }
    }
} finally {
    await browser.close();
}
console.log(`escape-amp render: ${cases.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
