// Undo and Redo by the core's rules: the shared table of sequences run
// through the page's own controls (buttons, typing, Ctrl+Z, Ctrl+Y and
// Ctrl+Shift+Z), as every window runs it; and the browser's own Undo, from
// its menu, going through the same history.
import assert from 'node:assert/strict';
import { it } from 'node:test';
import {
    areaValue, testPageUrl, clipboardText, form, history, openPage, press, setClipboard,
} from './page.mjs';

const nameOf = (does) => form.controls.find((c) => c.does === does).name;
const Box = form.controls.find((c) => c.kind === 'checkBox').name;
const shownAs = (text) => text.replace(/\r\n?/g, '\n');

async function chord(page, ...keys) {
    for (const key of keys.slice(0, -1))
        await page.keyboard.down(key);
    await page.keyboard.press(keys.at(-1));
    for (const key of keys.slice(0, -1).reverse())
        await page.keyboard.up(key);
}

async function historyState(page) {
    return page.evaluate(() => {
        const area = document.getElementById('WenBen');
        return { canUndo: area.dataset.canUndo === 'true', canRedo: area.dataset.canRedo === 'true' };
    });
}

export function historyCases(context) {
    it('follows the shared history sequences through the page\'s buttons and keys', async () => {
        let redoKeys = 0;
        for (const sequence of history.sequences) {
            const url = sequence.bound === history.defaultBound ? undefined : testPageUrl(`tagwell-history-${sequence.bound}.html`);
            const { page, errors } = await openPage(context.browser, { url });
            const isChecked = () => page.evaluate((id) => document.getElementById(id).checked, Box);
            for (const [i, row] of sequence.rows.entries()) {
                const where = `${sequence.name}, row ${i + 1} (${row.act})`;
                switch (row.act) {
                case 'paste':
                    await setClipboard(page, row.with);
                    await press(page, nameOf('paste'));
                    break;
                case 'convertOn':
                case 'convertOff':
                    if ((await isChecked()) !== (row.act === 'convertOn'))
                        await page.click(`#${Box}`);
                    await press(page, nameOf('convert'));
                    break;
                case 'clear':
                    await press(page, nameOf('clear'));
                    break;
                case 'type':
                    await page.focus('#WenBen');
                    await chord(page, 'Control', 'End');
                    await page.keyboard.type(row.with);
                    break;
                case 'undo':
                    await page.focus('#WenBen');
                    await chord(page, 'Control', 'z');
                    break;
                case 'redo':
                    await page.focus('#WenBen');
                    // Both keys, by turns.
                    await (redoKeys++ % 2 ? chord(page, 'Control', 'Shift', 'Z') : chord(page, 'Control', 'y'));
                    break;
                }
                await page.waitForFunction(() => !document.body.hasAttribute('aria-busy'));
                assert.equal(await areaValue(page), shownAs(row.text), `${where}: shown`);
                assert.deepEqual(await historyState(page), { canUndo: row.canUndo, canRedo: row.canRedo }, where);
                // Copy ends a run of typing: only where none goes on.
                if (sequence.rows[i + 1]?.act !== 'type') {
                    await press(page, nameOf('copy'));
                    assert.equal(await clipboardText(page), row.text, `${where}: copied exactly`);
                }
            }
            assert.deepEqual(errors, []);
            await page.close();
        }
    });

    it('groups typing into steps that a line break and a command end, and undoes edits inside a pasted text exactly', async () => {
        const { page } = await openPage(context.browser);
        await setClipboard(page, 'a\r\nb\rc');
        await press(page, nameOf('paste'));
        await page.focus('#WenBen');
        // Into the middle of the pasted text: after "a\r\nb", shown as "a\nb".
        await page.evaluate(() => document.getElementById('WenBen').setSelectionRange(3, 3));
        await page.keyboard.type('xy');
        await page.keyboard.press('Backspace');
        await page.keyboard.type('z');
        await page.keyboard.press('Enter');
        await page.keyboard.type('w');
        await press(page, nameOf('copy'));
        assert.equal(await clipboardText(page), 'a\r\nbxz\nw\rc');
        await page.focus('#WenBen');
        const undone = [];
        for (let i = 0; i < 6; ++i) {
            await chord(page, 'Control', 'z');
            undone.push(await areaValue(page));
        }
        assert.deepEqual(undone, ['a\nbxz\n\nc', 'a\nbxz\nc', 'a\nbx\nc', 'a\nbxy\nc', 'a\nb\nc', '']);
        await chord(page, 'Control', 'y');
        await chord(page, 'Control', 'y');
        await press(page, nameOf('copy'));
        assert.equal(await clipboardText(page), 'a\r\nbxy\rc', 'Redo brings back the exact text');

        // The browser's own Undo (its Edit menu's) takes the same steps, where
        // it has any of its own to take: after typing.
        await press(page, nameOf('clear'));
        await page.focus('#WenBen');
        await page.keyboard.type('ab');
        await page.keyboard.press('Enter');
        await page.keyboard.type('cd');
        await page.evaluate(() => document.execCommand('undo'));
        await page.waitForFunction(() => !document.body.hasAttribute('aria-busy'));
        assert.equal(await areaValue(page), 'ab\n');
        assert.equal(await page.evaluate(() => document.getElementById('WenBen').dataset.canRedo), 'true');
        await page.close();
    });
}
