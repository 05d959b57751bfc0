// The page's figures in headless Chromium, each a ratio against a baseline
// measured in the same page and run, as medians:
// - Convert, from the click to the next painted frame, beside assigning the
//   same output to the text area's value (to the next painted frame), on
//   10 MiB of source, of dense HTML-like text and of nothing but "<" and ">";
// - ready, from the start of the load to the controls painted and the focus
//   in the text area, beside a bare page with the same markup and style, no
//   script and the focus by autofocus;
// and the size of the file.
//   node bench/web_bench.mjs build/web/tagwell.html SOURCE-10M.txt
import { copyFileSync, mkdtempSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { clipboardPermissions, launch } from '../tests/web/browsers.mjs';

const [pageFile, sourceFile] = process.argv.slice(2);
const Runs = Number(process.env.TAGWELL_BENCH_RUNS || 5);
const Loads = Number(process.env.TAGWELL_BENCH_LOADS || 21);
const MiB = 1024 * 1024;

const median = (values) => {
    const sorted = [...values].sort((a, b) => a - b);
    const middle = sorted.length >> 1;
    return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const ms = (value) => `${value.toFixed(1)} ms`;

const folder = mkdtempSync(join(tmpdir(), 'tagwell-bench-'));
const page = join(folder, 'tagwell.html');
copyFileSync(pageFile, page);
const built = readFileSync(pageFile, 'utf8');
const bare = join(folder, 'bare.html');
writeFileSync(bare, built.replace(/<script>[\s\S]*<\/script>/, '').replace('<textarea ', '<textarea autofocus '));

// In every page, before its own script: when the focus first lands in the
// text area, and when the first contentful frame is painted.
const Observer = () => {
    window.benchReady = { focus: null, paint: null };
    document.addEventListener('focusin', (event) => {
        if (event.target.tagName === 'TEXTAREA' && window.benchReady.focus === null)
            window.benchReady.focus = performance.now();
    }, true);
    new PerformanceObserver((list) => {
        for (const entry of list.getEntries())
            if (entry.name === 'first-contentful-paint')
                window.benchReady.paint = entry.startTime;
    }).observe({ type: 'paint', buffered: true });
};

async function ready(tab, file) {
    await tab.goto(pathToFileURL(file).href, { waitUntil: 'load' });
    await tab.waitForFunction(() => window.benchReady.focus !== null && window.benchReady.paint !== null,
        { timeout: 20000 });
    return tab.evaluate(() => Math.max(window.benchReady.focus, window.benchReady.paint));
}

// Runs in the page: resolves after the next frame has been painted.
const FrameHelpers = () => {
    window.benchPainted = () => new Promise((resolve) => requestAnimationFrame(() => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve(performance.now());
        channel.port2.postMessage(null);
    }));
    // The click, then the command's end (the page is no longer busy), then
    // the frame that shows it.
    window.benchConvert = () => new Promise((resolve) => {
        const start = performance.now();
        const observer = new MutationObserver(() => {
            if (document.body.hasAttribute('aria-busy'))
                return;
            observer.disconnect();
            window.benchPainted().then((end) => resolve(end - start));
        });
        observer.observe(document.body, { attributes: true, attributeFilter: ['aria-busy'] });
        document.getElementById('ZhuanHuan').click();
    });
    window.benchAssign = (text) => {
        const start = performance.now();
        document.getElementById('WenBen').value = text;
        return window.benchPainted().then((end) => end - start);
    };
};

const Texts = {
    source: () => readFileSync(sourceFile, 'utf8').slice(0, 10 * MiB),
    'dense HTML-like': () => '<div class="row"><a href="#x">a &amp; b</a><br/></div>\n'.repeat(10 * MiB / 50)
        .slice(0, 10 * MiB),
    'only < and >': () => '<>'.repeat(5 * MiB),
};

const browser = await launch('chromium', { width: 1024, height: 768 });
try {
    const tab = await browser.newPage();
    await tab.evaluateOnNewDocument(Observer);
    const readyTimes = { page: [], bare: [] };
    for (let i = 0; i < Loads; ++i) {
        readyTimes.page.push(await ready(tab, page));
        readyTimes.bare.push(await ready(tab, bare));
    }
    await tab.close();

    console.log(`tagwell.html: ${statSync(pageFile).size} bytes (${(statSync(pageFile).size / 1024).toFixed(1)} KiB)`);
    const pageReady = median(readyTimes.page);
    const bareReady = median(readyTimes.bare);
    console.log(`ready: ${ms(pageReady)} beside a bare page's ${ms(bareReady)}: ${(pageReady / bareReady).toFixed(2)}x` +
        ` (medians of ${Loads} loads each, taking turns)`);

    for (const [name, make] of Object.entries(Texts)) {
        const tab = await browser.newPage();
        await tab.goto(pathToFileURL(page).href, { waitUntil: 'load' });
        await clipboardPermissions(browser, 'granted');
        await tab.evaluate(FrameHelpers);
        const text = make();
        await tab.evaluate((t) => navigator.clipboard.writeText(t), text);
        await tab.click('#ZhanTie');
        await tab.waitForFunction(() => !document.body.hasAttribute('aria-busy'), { timeout: 600000 });
        await tab.evaluate(() => window.benchPainted());
        const times = { convert: [], assign: [] };
        for (let i = 0; i < Runs; ++i) {
            times.convert.push(await tab.evaluate(() => window.benchConvert()));
            // The same output, assigned to the value of the text area as it
            // held the source: Undo brings the source back.
            await tab.evaluate(() => { window.benchOutput = document.getElementById('WenBen').value; });
            await tab.focus('#WenBen');
            await tab.keyboard.down('Control');
            await tab.keyboard.press('z');
            await tab.keyboard.up('Control');
            await tab.waitForFunction(() => !document.body.hasAttribute('aria-busy') &&
                !document.getElementById('WenBen').value.startsWith('<pre>'), { timeout: 600000, polling: 500 });
            await tab.evaluate(() => window.benchPainted());
            await tab.evaluate(() => { window.benchSource = document.getElementById('WenBen').value; });
            times.assign.push(await tab.evaluate(() => window.benchAssign(window.benchOutput)));
            // The text area back to the document's text, for the next Convert.
            await tab.evaluate(() => window.benchAssign(window.benchSource));
        }
        const convert = median(times.convert);
        const assign = median(times.assign);
        console.log(`Convert, ${name} (${(text.length / MiB).toFixed(0)} Mi characters): ${ms(convert)} beside ` +
            `assigning its output to value: ${ms(assign)}: ${(convert / assign).toFixed(2)}x (medians of ${Runs};` +
            ` each run: ${times.convert.map((t, i) => `${(t / times.assign[i]).toFixed(2)}`).join(' ')})`);
        await tab.close();
    }
} finally {
    await browser.close();
}
