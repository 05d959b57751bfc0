// Starting the two engines headless through puppeteer-core, with the
// browsers the system installed (nothing is downloaded), each in a profile
// of its own that is removed afterwards.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';

export const Engines = ['chromium', 'firefox'];

// Firefox asks the user before a page reads the clipboard; these let a test
// read it as a person who allowed it would.
const FirefoxPrefs = {
    'dom.events.asyncClipboard.readText': true,
    'dom.events.asyncClipboard.clipboardItem': true,
    'dom.events.testing.asyncClipboard': true,
    'dom.disable_open_during_load': false,
    'browser.shell.checkDefaultBrowser': false,
    'network.proxy.type': 0,
};

// Chromium's clipboard, granted to every page or refused as a person who
// blocked it would refuse it, reading and writing alike. A grant reaches
// only the pages open when it is made: openPage() makes it again. The
// session stays: closing it would drop what it set.
export async function clipboardPermissions(browser, setting) {
    browser.clipboardSetting = setting;
    browser.permissionSession ??= await browser.target().createCDPSession();
    const session = browser.permissionSession;
    if (setting === 'granted') {
        await session.send('Browser.grantPermissions',
            { permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'] });
    } else {
        for (const name of ['clipboard-read', 'clipboard-write'])
            await session.send('Browser.setPermission', { permission: { name }, setting });
    }
}

export async function launch(engine, { width = 504, height = 368, prefs = {} } = {}) {
    const profile = mkdtempSync(join(tmpdir(), `tagwell-${engine}-`));
    let browser;
    if (engine === 'chromium') {
        browser = await puppeteer.launch({
            executablePath: process.env.TAGWELL_CHROMIUM || '/usr/bin/chromium',
            headless: true,
            userDataDir: profile,
            defaultViewport: { width, height },
            args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-default-apps', '--mute-audio'],
        });
        browser.clipboardSetting = 'granted';
    } else {
        browser = await puppeteer.launch({
            browser: 'firefox',
            protocol: 'webDriverBiDi',
            executablePath: process.env.TAGWELL_FIREFOX || '/usr/bin/firefox-esr',
            headless: true,
            userDataDir: profile,
            defaultViewport: { width, height },
            extraPrefsFirefox: { ...FirefoxPrefs, ...prefs },
        });
    }
    const close = browser.close.bind(browser);
    browser.close = async () => {
        await close().catch(() => {});
        rmSync(profile, { recursive: true, force: true });
    };
    return browser;
}
