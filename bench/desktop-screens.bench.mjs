// The screens' waits of screens.bench.mjs in the desktop window (WebKitGTK)
// instead of Chromium: the same cases against the same bare baselines on the
// seeded shop of shop.mjs. Each variant is a host binary and its own home;
// a home is seeded through its window once and kept (pass the same folder
// again), and a copy of a seeded home serves another variant as it is.
// Run under the repository's Xvfb support:
//   node bench/desktop-screens.bench.mjs [--invoices N] [--products N] NAME=HOST_BIN:HOME ...
import { mkdirSync } from 'node:fs';
import { startDesktop, createOwnerInWindow } from '../test/support/desktop.js';
import { startXvfb } from '../test/support/xvfb.js';
import { seedShop } from './shop.mjs';
import { measureScreens, printScreens, screensArgs } from './screens-measure.mjs';

const { invoices, products, variants } = screensArgs('desktop-screens.bench.mjs', 'home');
const ROUNDS = 5;
// Seeding and opening many invoices can take many minutes.
const LONG = 3_600_000;

// seedShop drives a playwright page; the window evaluates the same function.
const windowPage = (desk) => ({
  evaluate: (fn, arg) => desk.eval(`return (${fn})(${JSON.stringify(arg)});`),
});

async function signInWindow(desk) {
  if (await desk.eval('return !!document.getElementById("create-username")?.offsetParent')) {
    await createOwnerInWindow(desk);
    return;
  }
  await desk.eval(`
    const set = (id, v) => { const el = document.getElementById(id); el.value = v; el.dispatchEvent(new Event('input', { bubbles: true })); };
    set('login-username', 'owner'); set('login-password', 'owner-pass');
    document.getElementById('login-username').form.requestSubmit();`);
  await desk.waitFor('return window.zavBoot.phase === "signed-in"', LONG);
}

const x = await startXvfb();
const table = {};
try {
  for (const v of variants) {
    mkdirSync(v.home, { recursive: true });
    const desk = await startDesktop({ x, home: v.home, bin: v.bin });
    try {
      await desk.waitFor('return window.zavBoot && window.zavBoot.phase === "signed-out"', LONG);
      const seeded = await seedShop(windowPage(desk), { invoices, products });
      console.log(`${v.name}: ${JSON.stringify(seeded)}`);
      await signInWindow(desk);
      await desk.waitFor('return window.zavBoot.listsReady', LONG);
      table[v.name] = await desk.eval(`return (${measureScreens})(${ROUNDS});`);
    } finally {
      await desk.stop();
    }
  }
} finally {
  await x.stop();
}
printScreens(table, variants);
