// The form as the page shows it: the core's caption, controls, places and
// initial state; what screen readers find; the resize rule at viewport sizes
// down to none; and the screenshots the README shows.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { it } from 'node:test';
import { built, control, form, openPage, twipsPerPixel } from './page.mjs';

const box = (page, name) => page.evaluate((id) => {
    const element = document.querySelector(`[data-control="${id}"]`);
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
}, name);

const inPixels = (c) => ({ left: c.left / twipsPerPixel, top: c.top / twipsPerPixel,
    width: c.width / twipsPerPixel, height: c.height / twipsPerPixel });

export function formCases(context) {
    it('shows the form: caption, controls in order and place, the box checked, the focus in the text area', async () => {
        const width = form.clientWidth / twipsPerPixel;
        const height = form.clientHeight / twipsPerPixel;
        const { page, requests, errors } = await openPage(context.browser, { width, height });
        const shown = await page.evaluate(() => ({
            title: document.querySelector('title').textContent,
            lang: document.documentElement.lang,
            order: [...document.querySelectorAll('[data-control]')].map((e) => e.dataset.control),
            captions: [...document.querySelectorAll('[data-control]')].map((e) => e.textContent),
            checked: document.querySelector('input[type=checkbox]').checked,
            focus: document.activeElement.id,
        }));
        assert.equal(shown.title, form.caption);
        assert.equal(shown.lang, 'zh-CN');
        assert.deepEqual(shown.order, form.controls.map((c) => c.name));
        assert.deepEqual(shown.captions, form.controls.map((c) => c.caption));
        assert.equal(shown.checked, form.preAtStart === form.checked);
        assert.equal(shown.focus, form.focusAtStart);
        for (const c of form.controls)
            assert.deepEqual(await box(page, c.name), inPixels(c), c.name);
        assert.deepEqual(requests, []);
        assert.deepEqual(errors, []);
        await page.close();
    });

    it('names each control for screen readers: buttons and box by caption, the text area as the form says', async () => {
        const { page } = await openPage(context.browser);
        for (const c of form.controls) {
            const role = { button: 'button', checkBox: 'checkbox', textArea: 'textbox' }[c.kind];
            const name = c.kind === 'textArea' ? form.textAreaName : c.caption;
            const found = await page.$(`::-p-aria([name="${name}"][role="${role}"])`);
            assert.ok(found, `${role} "${name}"`);
            assert.equal(await found.evaluate((e) => e.id), c.name);
        }
        await page.close();
    });

    it('keeps the text area to the viewport by the resize rule, and leaves it when the viewport is no taller than the strip', async () => {
        const area = control('WenBen');
        // The margins as the windows measure them at load, in pixels.
        const heightMargin = (form.clientHeight - area.height) / twipsPerPixel;
        const widthMargin = (form.clientWidth - area.width) / twipsPerPixel;
        const { page } = await openPage(context.browser, { width: 800, height: 600 });
        const sizes = [
            // [viewport width, height, text area's width, height]
            [800, 600, 800 - widthMargin, 600 - heightMargin],
            [120, 500, 120 - widthMargin, 500 - heightMargin], // narrower than the row of buttons
            [640, heightMargin + 1, 640 - widthMargin, 1],
            [300, heightMargin, 640 - widthMargin, 1], // no taller than the strip: as it was
            [300, 10, 640 - widthMargin, 1],
            [1000, 700, 1000 - widthMargin, 700 - heightMargin],
        ];
        for (const [width, height, areaWidth, areaHeight] of sizes) {
            await page.setViewport({ width, height });
            await page.waitForFunction((w, h) => innerWidth === w && innerHeight === h, {}, width, height);
            await new Promise((resolve) => setTimeout(resolve, 100));
            const shown = await box(page, 'WenBen');
            assert.deepEqual([shown.width, shown.height], [areaWidth, areaHeight], `viewport ${width}x${height}`);
            assert.deepEqual([shown.left, shown.top], [area.left / twipsPerPixel, area.top / twipsPerPixel]);
            for (const c of form.controls.filter((c) => c.kind !== 'textArea'))
                assert.deepEqual(await box(page, c.name), inPixels(c), `${c.name} stays where the form puts it`);
        }
        await page.close();
    });

    it('looks right: a screenshot of the page with a converted text', async () => {
        const { page } = await openPage(context.browser, { width: 640, height: 400 });
        await page.keyboard.type('if (a < b && c > d) {\n    return "<pre>";\n}\n');
        await page.click('#ZhuanHuan');
        await page.waitForFunction(() => document.getElementById('WenBen').value.startsWith('<pre>'));
        const file = join(dirname(built), 'screenshots', `${context.engine}.png`);
        mkdirSync(dirname(file), { recursive: true });
        await page.screenshot({ path: file });
        await page.close();
    });
}
