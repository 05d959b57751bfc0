// The page under test as a person meets it: the built file copied alone into
// a folder of its own and opened from disk, with a watch on every request it
// makes; and the browsers' own clipboards, read and written as another
// program would. Texts cross to and from the browsers as arrays of UTF-16
// code units, so that no JSON on the way can change a lone surrogate.
import { copyFileSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { clipboardPermissions } from './browsers.mjs';

export const built = process.env.TAGWELL_PAGE || 'build/web/tagwell.html';
// The form as the core describes it (written at build time beside the page):
// what the page must show.
export const form = JSON.parse(readFileSync(join(dirname(built), 'web', 'form.json'), 'utf8'));
export const twipsPerPixel = form.twipsPerInch / 96;
export const control = (name) => form.controls.find((c) => c.name === name);

const folder = mkdtempSync(join(tmpdir(), 'tagwell-page-'));
export const pageFile = join(folder, 'tagwell.html');
copyFileSync(built, pageFile);
export const pageUrl = pathToFileURL(pageFile).href;

export const codes = (text) => Array.from({ length: text.length }, (_, i) => text.charCodeAt(i));
export const fromCodes = (units) => {
    let text = '';
    for (let i = 0; i < units.length; i += 8192)
        text += String.fromCharCode(...units.slice(i, i + 8192));
    return text;
};
export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The conversion as stated, stage by stage: the oracle for Convert.
export function converted(text, removePre) {
    let t = text;
    if (removePre)
        t = t.replaceAll('<pre>', '').replaceAll('</pre>', '');
    return `<pre>${t.replaceAll('<', '&lt;').replaceAll('>', '&gt;')}</pre>`;
}

// The shared history sequences; and the pages built for the suite beside
// them: the page with its history bounded as a sequence says, and with
// little memory.
export const history = JSON.parse(readFileSync(join(dirname(built), 'web', 'history_sequences.json'), 'utf8'));
export function testPageUrl(name) {
    const file = join(folder, name);
    copyFileSync(join(dirname(built), 'web', name), file);
    return pathToFileURL(file).href;
}

export async function openPage(browser, { width = 504, height = 368, url = pageUrl } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ width, height });
    const requests = [];
    const errors = [];
    page.on('request', (request) => {
        if (request.url() !== url)
            requests.push(request.url());
    });
    page.on('pageerror', (error) => errors.push(error.message));
    await page.goto(url, { waitUntil: 'load' });
    if (browser.clipboardSetting)
        await clipboardPermissions(browser, browser.clipboardSetting);
    return { page, requests, errors };
}

export async function setClipboard(page, text) {
    await page.evaluate((units) => navigator.clipboard.writeText(String.fromCharCode(...units)), codes(text));
}

export async function clipboardText(page) {
    return fromCodes(await page.evaluate(async () => {
        const text = await navigator.clipboard.readText();
        return Array.from({ length: text.length }, (_, i) => text.charCodeAt(i));
    }));
}

// What the browser's clipboard itself makes of a text (Chromium's turns lone
// surrogates into U+FFFD, Firefox's drops NUL): the page is judged on what
// it adds to that, which must be nothing.
export async function throughClipboard(page, text) {
    await setClipboard(page, text);
    return clipboardText(page);
}

// Clicks a control and waits until the page is no longer busy with it.
export async function press(page, name) {
    await page.click(`#${name}`);
    await settled(page);
}

export async function settled(page) {
    await page.waitForFunction(() => !document.body.hasAttribute('aria-busy'), { timeout: 120000, polling: 50 });
}

export const focused = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);
export const areaValue = (page) => page.evaluate(() => document.getElementById('WenBen').value);
