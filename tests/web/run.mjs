// The page's suite, in each engine: one browser per engine, a fresh page per
// case. Run by `make test-web` (node's own test runner).
//   node tests/web/run.mjs [build/web/tagwell.html]
import { after, before, describe } from 'node:test';
import { Engines, launch } from './browsers.mjs';
import { formCases } from './form_cases.mjs';
import { keyboardCases } from './keyboard_cases.mjs';
import { commandCases } from './command_cases.mjs';
import { failureCases } from './failure_cases.mjs';
import { policyCases } from './policy_cases.mjs';
import { historyCases } from './history_cases.mjs';

if (process.argv[2])
    process.env.TAGWELL_PAGE = process.argv[2];

for (const engine of Engines) {
    describe(engine, { timeout: 15 * 60 * 1000 }, () => {
        const context = { engine, browser: null };
        before(async () => {
            context.browser = await launch(engine);
        });
        after(async () => {
            await context.browser?.close();
        });
        formCases(context);
        keyboardCases(context);
        commandCases(context);
        historyCases(context);
        failureCases(context);
        policyCases(context);
    });
}
