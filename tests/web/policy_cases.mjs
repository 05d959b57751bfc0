// The page's policy: a probe page under the same policy (copied from the
// built page) tries every kind of load against a server of the test's own,
// which counts what reaches it. The same probe without the policy is the
// control: every kind it tries does reach the server, so none that is
// missing under the policy was missing by accident.
import assert from 'node:assert/strict';
import { readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, join } from 'node:path';
import { it } from 'node:test';
import { pathToFileURL } from 'node:url';
import { openPage, pageFile, pause } from './page.mjs';

function probe(policy, origin) {
    const url = (kind) => `${origin}/${kind}`;
    return `<!DOCTYPE html><html><head><meta charset="utf-8">
${policy}
<link rel="stylesheet" href="${url('style')}">
<link rel="icon" href="${url('icon')}">
<title>probe</title>
<style>body { background: url(${url('inline-style')}); }</style>
</head><body>
<img src="${url('image')}">
<script src="${url('script')}"></script>
<iframe src="${url('frame')}"></iframe>
<object data="${url('object')}"></object>
<embed src="${url('embed')}">
<video src="${url('media')}"></video>
<div style="background: url(${url('style-attribute')})">x</div>
<form id="form" action="${url('form')}" method="post"></form>
<script>document.title = 'inline script ran'; new Image().src = '${url('inline-script')}';</script>
</body></html>`;
}

// What script (run by the test, which the policy does not govern) can ask
// for under the page's policy.
const scripted = (origin) => ({
    fetch: `fetch('${origin}/fetch').catch(() => {})`,
    xhr: `(() => { const x = new XMLHttpRequest(); x.open('GET', '${origin}/xhr'); x.send(); })()`,
    socket: `(() => { try { new WebSocket('${origin.replace('http', 'ws')}/socket'); } catch {} })()`,
    events: `(() => { try { new EventSource('${origin}/events'); } catch {} })()`,
    beacon: `(() => { try { navigator.sendBeacon('${origin}/beacon', 'x'); } catch {} })()`,
    import: `import('${origin}/import').catch(() => {})`,
    font: `new FontFace('probe', 'url(${origin}/font)').load().catch(() => {})`,
    eval: `(() => { try { eval("new Image().src = '${origin}/eval'"); } catch {} })()`,
    form: `document.getElementById('form').submit()`,
});

async function hits(context, withPolicy, origin, seen) {
    const page = await context.browser.newPage();
    const built = readFileSync(pageFile, 'utf8');
    const policy = withPolicy ? built.match(/<meta http-equiv="Content-Security-Policy"[^>]*>/)[0] : '';
    const file = join(dirname(pageFile), withPolicy ? 'probe.html' : 'control.html');
    writeFileSync(file, probe(policy, origin));
    seen.clear();
    await page.goto(pathToFileURL(file).href, { waitUntil: 'load' }).catch(() => {});
    const title = await page.evaluate(() => document.title);
    for (const [kind, script] of Object.entries(scripted(origin))) {
        if (kind === 'form')
            await pause(1000); // submitting leaves the page
        await page.evaluate(script).catch(() => {});
    }
    await pause(1500);
    await page.close();
    return { kinds: [...seen].sort(), inlineScriptRan: title !== 'probe' };
}

export function policyCases(context) {
    it('refuses every kind of load under the page\'s policy, where the same probe without it loads them all', async () => {
        const seen = new Set();
        const server = createServer((request, response) => {
            seen.add(request.url.slice(1));
            response.end('');
        });
        server.on('upgrade', (request, socket) => {
            seen.add(request.url.slice(1));
            socket.destroy();
        });
        await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
        const origin = `http://127.0.0.1:${server.address().port}`;
        try {
            const control = await hits(context, false, origin, seen);
            const kinds = ['style', 'icon', 'inline-style', 'image', 'script', 'frame', 'object', 'embed', 'media',
                'style-attribute', 'inline-script', 'fetch', 'xhr', 'socket', 'events', 'beacon', 'import', 'font',
                'eval', 'form'];
            for (const kind of kinds)
                assert.ok(control.kinds.includes(kind), `the control loads ${kind}: ${control.kinds}`);
            assert.ok(control.inlineScriptRan);

            const policed = await hits(context, true, origin, seen);
            assert.deepEqual(policed.kinds, [], 'nothing reaches the server under the policy');
            assert.equal(policed.inlineScriptRan, false, 'an inline script without the hash does not run');
        } finally {
            server.close();
        }
    });

    it('asks for nothing itself: the page loads and converts without a single request', async () => {
        const { page, requests, errors } = await openPage(context.browser);
        await page.keyboard.type('<b>');
        await page.click('#ZhuanHuan');
        await page.waitForFunction(() => document.getElementById('WenBen').value.startsWith('<pre>'));
        assert.equal(await page.evaluate(() => typeof window.TagwellModule), 'function', 'the page\'s script ran');
        assert.deepEqual(requests, []);
        assert.deepEqual(errors, []);
        await page.close();
    });
}
