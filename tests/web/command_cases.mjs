// The commands through the browser's own clipboard, with texts of every kind:
// what Paste took in, Copy gives back exactly (whatever the text area's value
// made of its line breaks), Convert with the box either way gives the
// staged conversion of it, Clear empties it, and an edit ends the exact
// text. Help opens the help page in a new tab without an opener.
import assert from 'node:assert/strict';
import { it } from 'node:test';
import {
    areaValue, clipboardText, converted, focused, form, openPage, press, setClipboard, throughClipboard,
} from './page.mjs';

const nameOf = (does) => form.controls.find((c) => c.does === does).name;
const Paste = nameOf('paste');
const Convert = nameOf('convert');
const Copy = nameOf('copy');
const Clear = nameOf('clear');
const Help = nameOf('openHelp');
const Box = form.controls.find((c) => c.kind === 'checkBox').name;

const Texts = [
    ['CR LF', 'int a;\r\nint b;\r\n'],
    ['lone CR', 'one\rtwo\r'],
    ['lone LF and CR LF mixed', 'a\nb\r\nc\rd\n\r'],
    ['NUL', 'a\0b\0'],
    ['emoji', 'x 😀 <y> 🇨🇳\u{1F9D1}\u200D\u{1F4BB}'],
    ['lone high surrogate', 'a\uD800b'],
    ['lone low surrogate', 'a\uDC00b\uDBFF'],
    ['pre tags', '<pre>a</pre><PRE>b</PRE><pre class=x></<pre>pre>'],
    ['tabs and no-break spaces', '\tif (a)\u00A0{\r\n\t\treturn;\r\n}'],
    ['only signs', '<<>><>'],
    ['empty', ''],
];

export function commandCases(context) {
    it('keeps every kind of text exactly through Paste, Convert (box on and off) and Copy', async () => {
        const { page, requests, errors } = await openPage(context.browser);
        const isChecked = () => page.evaluate((id) => document.getElementById(id).checked, Box);
        for (const [kind, text] of Texts) {
            const clipped = await throughClipboard(page, text);
            const convertedOn = await throughClipboard(page, converted(clipped, true));
            const convertedOff = await throughClipboard(page, converted(clipped, false));

            await setClipboard(page, text);
            await press(page, Paste);
            assert.equal(await areaValue(page), clipped.replace(/\r\n?/g, '\n'),
                `${kind}: the text area shows what was pasted, its line breaks as LF`);
            await press(page, Copy);
            assert.deepEqual(await clipboardText(page), clipped, `${kind}: Paste, Copy`);

            assert.equal(await isChecked(), true);
            await press(page, Convert);
            await press(page, Copy);
            assert.deepEqual(await clipboardText(page), convertedOn, `${kind}: Convert, box on`);

            await setClipboard(page, text);
            await press(page, Paste);
            await page.click(`#${Box}`);
            await press(page, Convert);
            await page.click(`#${Box}`);
            await press(page, Copy);
            assert.deepEqual(await clipboardText(page), convertedOff, `${kind}: Convert, box off`);
        }
        await press(page, Clear);
        await press(page, Copy);
        assert.equal(await clipboardText(page), '', 'Clear, then Copy gives an empty text');
        assert.deepEqual(requests, []);
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('copies the whole text whatever is selected, and keeps the line breaks the user did not touch', async () => {
        const { page } = await openPage(context.browser);
        await setClipboard(page, 'a\r\nb\rc');
        await press(page, Paste);
        await page.evaluate(() => document.getElementById('WenBen').setSelectionRange(1, 3));
        await press(page, Copy);
        assert.equal(await clipboardText(page), 'a\r\nb\rc', 'the whole, exact text');
        assert.equal(await focused(page), Copy, 'the focus stays on the clicked button');

        await page.focus('#WenBen');
        await page.keyboard.down('Control');
        await page.keyboard.press('End');
        await page.keyboard.up('Control');
        await page.keyboard.type('d');
        await press(page, Copy);
        assert.equal(await clipboardText(page), 'a\r\nb\rcd', 'typing at the end leaves CR LF and CR as they came');
        await page.close();
    });

    it('empties the text area from a clipboard that holds only a picture, as the windows do, without a message', async () => {
        const { page, errors } = await openPage(context.browser);
        await page.keyboard.type('old');
        await page.evaluate(async () => {
            const canvas = document.createElement('canvas');
            canvas.width = canvas.height = 4;
            const png = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
            await navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]);
        });
        await press(page, Paste);
        assert.equal(await areaValue(page), '');
        assert.equal(await page.evaluate(() => !!document.querySelector('dialog[open]')), false);
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('takes 10 MiB of every kind of text through Paste, Convert and Copy exactly', { timeout: 10 * 60 * 1000 }, async () => {
        const { page, errors } = await openPage(context.browser);
        // Made and judged inside the browser: 10 MiB crossing the test's
        // connection as code units would be the slowest part of the test.
        const made = await page.evaluate(async () => {
            const pieces = ['int main() {\r\n', '  if (a < b && c > d)\n', '\treturn "<pre>x</pre>";\r', '\0',
                '😀', '\uD800', '\uDFFF', '<PRE>', '&lt;', 'text 文本 ', '\r\n'];
            let seed = 12345;
            const parts = [];
            let length = 0;
            while (length < 10 * 1024 * 1024) {
                seed = (seed * 1103515245 + 12345) % 2147483648;
                const piece = pieces[seed % pieces.length];
                parts.push(piece);
                length += piece.length;
            }
            const text = parts.join('').slice(0, 10 * 1024 * 1024);
            await navigator.clipboard.writeText(text);
            window.tagwellExpected = await navigator.clipboard.readText();
            return window.tagwellExpected.length;
        });
        assert.ok(made > 10 * 1024 * 1024 - 8, `${made} characters`);
        const sameAs = (what) => page.evaluate(async (removePre) => {
            const clip = await navigator.clipboard.readText();
            let expected = window.tagwellExpected;
            if (removePre !== null) {
                if (removePre)
                    expected = expected.replaceAll('<pre>', '').replaceAll('</pre>', '');
                expected = `<pre>${expected.replaceAll('<', '&lt;').replaceAll('>', '&gt;')}</pre>`;
            }
            // Through the clipboard as the page's Copy put it there.
            await navigator.clipboard.writeText(expected);
            expected = await navigator.clipboard.readText();
            if (clip === expected)
                return 'same';
            let at = 0;
            while (at < clip.length && clip.charCodeAt(at) === expected.charCodeAt(at))
                ++at;
            return `differs at ${at} of ${clip.length} (expected ${expected.length})`;
        }, what);
        await press(page, Paste);
        await press(page, Copy);
        assert.equal(await sameAs(null), 'same', 'Paste, Copy');
        await page.evaluate(() => navigator.clipboard.writeText(window.tagwellExpected));
        await press(page, Convert);
        await press(page, Copy);
        assert.equal(await sameAs(true), 'same', 'Convert, Copy');
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('opens the help page in a new tab without an opener, and stays where it is', async () => {
        const { page, requests } = await openPage(context.browser);
        await page.keyboard.type('kept');
        // The address, or (where the host is not found) the one Firefox's
        // error page names.
        const address = (url) => (url.startsWith('about:neterror') ? new URL(url).searchParams.get('u') : url);
        const opened = context.browser.waitForTarget((t) => /\/apps\/soft\/\?tagwell$/.test(address(t.url())),
            { timeout: 20000 });
        await press(page, Help);
        const target = await opened;
        assert.match(address(target.url()), /^https?:\/\/[^/]+\/apps\/soft\/\?tagwell$/);
        const tab = await target.page();
        assert.equal(await tab.evaluate(() => window.opener), null, 'no opener');
        assert.equal(await page.evaluate(() => location.href), (await page.target()).url());
        assert.equal(await areaValue(page), 'kept');
        assert.equal(await focused(page), Help);
        assert.deepEqual(requests, [], 'the page itself asked for nothing');
        await tab.close();
        await page.close();
    });
}
