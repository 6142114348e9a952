// The desktop window's time from start to the sign-in card on the seeded shop
// of shop.mjs against an empty shop, in the same run. Both homes have their
// owner, created once through the first-account card and signed out again,
// so each start shows the card of a shop with accounts and restores no
// session. The big home is seeded through the window's own database once and
// kept (a million invoices take a while): pass the same folder again.
// Run under the repository's Xvfb support:
//   node bench/desktop-signin.bench.mjs BIG_HOME EMPTY_HOME [invoices] [rounds]
import { mkdirSync } from 'node:fs';
import { startDesktop, createOwnerInWindow } from '../test/support/desktop.js';
import { startXvfb } from '../test/support/xvfb.js';
import { seedShop } from './shop.mjs';

const [bigHome, emptyHome, invoices = '1000000', rounds = '5'] = process.argv.slice(2);
if (!bigHome || !emptyHome) {
  console.error('usage: node bench/desktop-signin.bench.mjs BIG_HOME EMPTY_HOME [invoices] [rounds]');
  process.exit(2);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};
const sleep = (ms) =>
  new Promise((r) => {
    setTimeout(r, ms);
  });

// seedShop drives a playwright page; the window evaluates the same function.
const windowPage = (desk) => ({
  evaluate: (fn, arg) => desk.eval(`return (${fn})(${JSON.stringify(arg)});`),
});

// Seeding and opening a million invoices can take many minutes.
const LONG = 3_600_000;
const atCard = 'return window.zavBoot && window.zavBoot.phase === "signed-out"';

// The shop in `home` with its owner, signed out: the card the next start shows
// is a sign-in card, with no session to restore.
async function prepare(x, home, seed) {
  mkdirSync(home, { recursive: true });
  const desk = await startDesktop({ x, home });
  try {
    await desk.waitFor(atCard, LONG);
    if (seed) {
      const t0 = Date.now();
      const got = await seedShop(windowPage(desk), { invoices: seed });
      console.log(`${home}: ${JSON.stringify(got)} in ${((Date.now() - t0) / 1000).toFixed(0)} s`);
    }
    if (await desk.eval('return !!document.getElementById("create-username")?.offsetParent')) {
      await createOwnerInWindow(desk);
      await desk.eval(`document.getElementById('logout-btn').click();`);
      await desk.waitFor('return document.getElementById("red-warning-modal").classList.contains("open")');
      await desk.eval(`document.getElementById('rw-proceed').click();`);
      await desk.waitFor(`${atCard} && !!document.getElementById("login-username")?.offsetParent`, LONG);
    }
    const known = await desk.eval('return localStorage.getItem("zav_has_accounts")');
    const sales = await desk.eval('return dbTx("sales", "readonly", (s) => s.count())');
    return { known, sales };
  } finally {
    await desk.stop();
  }
}

// In the page: the first frame drawn with the sign-in card up, as epoch ms.
const WATCH = `
  if (!document.getElementById('login-overlay')) return null;
  if (!window.__cardWatch) {
    window.__cardWatch = true;
    const look = () => {
      const shown = (id) => (document.getElementById(id)?.getClientRects().length || 0) > 0;
      if (shown('login-username') && document.getElementById('login-overlay').classList.contains('open')) {
        window.__cardAt = performance.timeOrigin + performance.now();
        return;
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }
  return window.__cardAt || null;`;

// From the window's start to its first frame with the sign-in card. The watch
// goes in as soon as the page answers, so a card already up counts at the
// next frame: a frame late at most, on both shops alike.
async function cardTime(x, home) {
  const t0 = Date.now();
  const desk = await startDesktop({ x, home });
  try {
    let at = null;
    while (!at) {
      try {
        at = await desk.eval(WATCH);
      } catch {
        /* the page is still loading */
      }
      if (!at) await sleep(5);
    }
    const ms = at - t0;
    // The shared lists finish before the window goes, as a shop's start would.
    await desk.waitFor('return window.zavBoot.listsReady', LONG);
    return ms;
  } finally {
    await desk.stop();
  }
}

const x = await startXvfb();
try {
  const big = await prepare(x, bigHome, Number(invoices));
  const empty = await prepare(x, emptyHome, 0);
  console.log(`big shop: ${JSON.stringify(big)}; empty shop: ${JSON.stringify(empty)}`);
  const bigMs = [];
  const emptyMs = [];
  // Alternating starts: a slow spell on the machine falls on both shops.
  for (let i = 0; i < Number(rounds); i += 1) {
    bigMs.push(await cardTime(x, bigHome));
    emptyMs.push(await cardTime(x, emptyHome));
  }
  const b = median(bigMs);
  const e = median(emptyMs);
  console.log(
    `desktop sign-in card (${big.sales.toLocaleString('en')} invoices): big shop ${b.toFixed(0)} ms ` +
      `[${bigMs.map((t) => t.toFixed(0)).join(', ')}], empty ${e.toFixed(0)} ms ` +
      `[${emptyMs.map((t) => t.toFixed(0)).join(', ')}], ratio ${(b / e).toFixed(2)}x`,
  );
} finally {
  await x.stop();
}
