// The keyboard, pressed for real: the focus at start, Tab and Shift+Tab round
// the form's order without leaving the page, Enter and Space on buttons,
// Space on the box, and Enter in the text area.
import assert from 'node:assert/strict';
import { it } from 'node:test';
import { areaValue, converted, focused, form, openPage, settled } from './page.mjs';

const order = form.controls.map((c) => c.name);
const nameOf = (does) => form.controls.find((c) => c.does === does).name;

async function focusOn(page, name) {
    // By Tab from wherever the focus is, as a keyboard user gets there.
    for (let i = 0; i < order.length && (await focused(page)) !== name; ++i)
        await page.keyboard.press('Tab');
    assert.equal(await focused(page), name);
}

export function keyboardCases(context) {
    it('takes typing at once, and goes round the form by Tab and Shift+Tab, never into the page around it', async () => {
        const { page } = await openPage(context.browser);
        await page.keyboard.type('typed<');
        assert.equal(await areaValue(page), 'typed<');
        const start = order.indexOf(await focused(page));
        for (let step = 1; step <= 2 * order.length; ++step) {
            await page.keyboard.press('Tab');
            assert.equal(await focused(page), order[(start + step) % order.length], `Tab ${step}`);
        }
        for (let step = 1; step <= 2 * order.length; ++step) {
            await page.keyboard.down('Shift');
            await page.keyboard.press('Tab');
            await page.keyboard.up('Shift');
            assert.equal(await focused(page), order[(start - step + 2 * order.length * 2) % order.length],
                `Shift+Tab ${step}`);
        }
        assert.equal(await areaValue(page), 'typed<', 'Tab typed nothing');
        await page.close();
    });

    it('presses a focused button by Enter or Space; Space toggles the box and Enter leaves it', async () => {
        const { page } = await openPage(context.browser);
        await page.keyboard.type('a<b>');
        await page.keyboard.press('Enter');
        await page.keyboard.type('c');
        assert.equal(await areaValue(page), 'a<b>\nc', 'Enter in the text area starts a line');

        const box = form.controls.find((c) => c.kind === 'checkBox').name;
        const isChecked = () => page.evaluate((id) => document.getElementById(id).checked, box);
        await focusOn(page, box);
        const checked = await isChecked();
        await page.keyboard.press('Enter');
        assert.equal(await isChecked(), checked, 'Enter leaves the box');
        await page.keyboard.press(' ');
        assert.equal(await isChecked(), !checked, 'Space toggles the box');
        await page.keyboard.press(' ');
        assert.equal(await isChecked(), checked);

        await focusOn(page, nameOf('convert'));
        await page.keyboard.press('Enter');
        await settled(page);
        assert.equal(await areaValue(page), converted('a<b>\nc', checked));
        assert.equal(await focused(page), nameOf('convert'), 'the focus stays on the button');

        await focusOn(page, nameOf('clear'));
        await page.keyboard.press(' ');
        await settled(page);
        assert.equal(await areaValue(page), '');
        await page.close();
    });
}
