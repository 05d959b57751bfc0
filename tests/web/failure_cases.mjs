// Failures as a person meets them: a clipboard the browser refuses, for
// reading and for writing, and memory running out inside the module (in a
// page built with little of it). Each is the core's message in a modal
// dialog, once; Enter, Escape or its button dismiss it and the focus goes
// back where it was; the text stays as it was.
import assert from 'node:assert/strict';
import { it } from 'node:test';
import { clipboardPermissions } from './browsers.mjs';
import {
    areaValue, testPageUrl, clipboardText, focused, form, openPage, pause, press, setClipboard,
} from './page.mjs';

const nameOf = (does) => form.controls.find((c) => c.does === does).name;
const Messages = {
    unreadable: '无法读取剪贴板。\nThe clipboard could not be read.',
    unwritable: '无法写入剪贴板。\nThe clipboard could not be written.',
    outOfMemory: '内存不足，操作未完成。文本保留为最后完成的步骤。\n'
        + 'Out of memory: the command stopped; the text is as its last finished step left it.',
};

async function message(page) {
    await page.waitForSelector('dialog[open]', { timeout: 20000 });
    // What a screen reader finds: an alert dialog named by the window's caption.
    // (Accessible names collapse runs of spaces.)
    const name = form.caption.replace(/\s+/g, ' ');
    assert.ok(await page.$(`::-p-aria([role="alertdialog"][name="${name}"])`), 'an alert dialog');
    return page.evaluate(() => {
        const dialog = document.querySelector('dialog[open]');
        return { role: dialog.getAttribute('role'), text: dialog.querySelector('p').textContent,
            focus: document.activeElement.closest('dialog') === dialog };
    });
}

async function dismissed(page, how) {
    if (how === 'button')
        await page.click('dialog[open] button');
    else
        await page.keyboard.press(how);
    await page.waitForFunction(() => !document.querySelector('dialog[open]'));
    await pause(300); // a second message would have come by now
    return page.evaluate(() => !document.querySelector('dialog[open]'));
}

export function failureCases(context) {
    // Firefox asks the person before a page reads the clipboard, in a menu of
    // its own that no page can answer: only Chromium refuses on its own.
    const refusing = context.engine === 'chromium' ? it : it.skip;

    refusing('tells a refused clipboard by the core\'s message once, and keeps the text and the focus', async () => {
        const { page, errors } = await openPage(context.browser);
        try {
            await setClipboard(page, 'kept\r\ntext');
            await press(page, nameOf('paste'));
            await clipboardPermissions(context.browser, 'denied');
            for (const how of ['Enter', 'Escape', 'button']) {
                await page.click(`#${nameOf('paste')}`);
                assert.deepEqual(await message(page), { role: 'alertdialog', text: Messages.unreadable, focus: true });
                assert.ok(await dismissed(page, how), `${how}: dismissed, and no second message`);
                assert.equal(await focused(page), nameOf('paste'), `${how}: the focus is back`);
                assert.equal(await areaValue(page), 'kept\ntext');
            }
            // By keyboard alone, from the text area.
            await page.focus('#WenBen');
            const from = form.controls.findIndex((c) => c.kind === 'textArea');
            const to = form.controls.findIndex((c) => c.does === 'copy');
            for (let i = from; i !== to; i = (i + 1) % form.controls.length)
                await page.keyboard.press('Tab');
            assert.equal(await focused(page), nameOf('copy'));
            await page.keyboard.press('Enter');
            assert.deepEqual(await message(page), { role: 'alertdialog', text: Messages.unwritable, focus: true });
            assert.ok(await dismissed(page, 'Escape'));
            assert.equal(await focused(page), nameOf('copy'));

            await clipboardPermissions(context.browser, 'granted');
            await press(page, nameOf('copy'));
            assert.equal(await clipboardText(page), 'kept\r\ntext', 'the text is exactly as it was');
            assert.deepEqual(errors, []);
        } finally {
            await clipboardPermissions(context.browser, 'granted');
            await page.close();
        }
    });

    it('tells memory running out in the module by the core\'s message, keeps the text, and goes on working', async () => {
        const { page, errors } = await openPage(context.browser, { url: testPageUrl('tagwell-memory-32m.html') });
        const text = '<'.repeat(2 * 1024 * 1024);
        await page.evaluate((length) => navigator.clipboard.writeText('<'.repeat(length)), text.length);
        await press(page, nameOf('paste'));
        await page.click(`#${nameOf('convert')}`);
        assert.equal((await message(page)).text, Messages.outOfMemory);
        assert.ok(await dismissed(page, 'Enter'));
        assert.equal(await focused(page), nameOf('convert'));
        assert.equal(await page.evaluate(() => document.getElementById('WenBen').value.length), text.length);
        await press(page, nameOf('copy'));
        assert.equal(await page.evaluate((length) => navigator.clipboard.readText().then(
            (t) => t === '<'.repeat(length)), text.length), true, 'the text is as it was');
        await press(page, nameOf('clear'));
        assert.equal(await areaValue(page), '');
        assert.deepEqual(errors, []);
        await page.close();
    });
}
