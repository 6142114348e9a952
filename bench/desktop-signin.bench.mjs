// The desktop window's time from start to the sign-in card on the seeded shop
// of shop.mjs against an empty shop, in the same run. Both homes have their
// owner, created once through the first-account card and signed out again,
// so each start shows the card of a shop with accounts and restores no
// session. The big home is seeded through the window's own database once and
// kept (a million invoices take a while): pass the same folder again.
// Run under the repository's Xvfb support:
//   node bench/desktop-signin.bench.mjs BIG_HOME EMPTY_HOME [invoices] [rounds] [HOST_BIN]
import { mkdirSync } from 'node:fs';
import { startDesktop, createOwnerInWindow } from '../test/support/desktop.js';
import { startXvfb } from '../test/support/xvfb.js';
import { seedShop } from './shop.mjs';

const [bigHome, emptyHome, invoices = '1000000', rounds = '5', bin] = process.argv.slice(2);
if (!bigHome || !emptyHome) {
  console.error('usage: node bench/desktop-signin.bench.mjs BIG_HOME EMPTY_HOME [invoices] [rounds] [HOST_BIN]');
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

// The shop in `home` with its owner (created on a new shop), signed in and out:
// the card the next start shows is a sign-in card, with no session to restore.
async function prepare(x, home, seed) {
  mkdirSync(home, { recursive: true });
  const desk = await startDesktop({ x, home, bin });
  try {
    await desk.waitFor(atCard, LONG);
    if (seed) {
      const t0 = Date.now();
      const got = await seedShop(windowPage(desk), { invoices: seed });
      console.log(`${home}: ${JSON.stringify(got)} in ${((Date.now() - t0) / 1000).toFixed(0)} s`);
    }
    if (await desk.eval('return !!document.getElementById("create-username")?.offsetParent')) {
      await createOwnerInWindow(desk);
    } else {
      await desk.eval(`
        const set = (id, v) => { const el = document.getElementById(id); el.value = v; el.dispatchEvent(new Event('input', { bubbles: true })); };
        set('login-username', 'owner'); set('login-password', 'owner-pass');
        document.getElementById('login-username').form.requestSubmit();`);
      await desk.waitFor('return window.zavBoot.phase === "signed-in"', LONG);
    }
    await desk.eval(`document.getElementById('logout-btn').click();`);
    await desk.waitFor('return document.getElementById("red-warning-modal").classList.contains("show")');
    await desk.eval(`document.getElementById('rw-proceed').click();`);
    await desk.waitFor(`${atCard} && !!document.getElementById("login-username")?.offsetParent`, LONG);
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
    const shown = (id) => (document.getElementById(id)?.getClientRects().length || 0) > 0;
    const up = () => shown('login-username') && document.getElementById('login-overlay').classList.contains('open');
    window.__cardEarly = !up();
    const look = () => {
      if (up()) {
        window.__cardAt = performance.timeOrigin + performance.now();
        return;
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }
  return window.__cardAt ? { at: window.__cardAt, watched: window.__cardEarly } : null;`;

// From the window's start to its first frame with the sign-in card. The watch
// goes in as soon as the page answers; a card already up by then counts at the
// next frame, and the round is reported as not watched from before the card.
// `forget`: the start ends by removing the note that the shop has accounts,
// so the next start is one without it (the first after an update): its card
// waits for the database, and it notes the accounts again.
async function cardTime(x, home, forget = false) {
  const t0 = Date.now();
  const desk = await startDesktop({ x, home, bin });
  try {
    let seen = null;
    while (!seen) {
      try {
        seen = await desk.eval(WATCH);
      } catch {
        /* the page is still loading */
      }
      if (!seen) await sleep(5);
    }
    // The shared lists finish behind the card before the window goes (polled:
    // their time is to within a poll).
    await desk.waitFor('return window.zavBoot.listsReady', LONG);
    if (forget) await desk.eval('localStorage.removeItem("zav_has_accounts")');
    return { card: seen.at - t0, watched: seen.watched, lists: Date.now() - t0 };
  } finally {
    await desk.stop();
  }
}

const x = await startXvfb();
try {
  const big = await prepare(x, bigHome, Number(invoices));
  const empty = await prepare(x, emptyHome, 0);
  console.log(`big shop: ${JSON.stringify(big)}; empty shop: ${JSON.stringify(empty)}`);
  const bigRuns = [];
  const emptyRuns = [];
  // Alternating starts: a slow spell on the machine falls on both shops.
  for (let i = 0; i < Number(rounds); i += 1) {
    bigRuns.push(await cardTime(x, bigHome));
    emptyRuns.push(await cardTime(x, emptyHome));
  }
  await cardTime(x, bigHome, true);
  const unnoted = [];
  for (let i = 0; i < 3; i += 1) unnoted.push((await cardTime(x, bigHome, i < 2)).card);
  const watched = [...bigRuns, ...emptyRuns].filter((r) => r.watched).length;
  const bigMs = bigRuns.map((r) => r.card);
  const emptyMs = emptyRuns.map((r) => r.card);
  const b = median(bigMs);
  const e = median(emptyMs);
  console.log(
    `desktop sign-in card (${big.sales.toLocaleString('en')} invoices): big shop ${b.toFixed(0)} ms ` +
      `[${bigMs.map((t) => t.toFixed(0)).join(', ')}], empty ${e.toFixed(0)} ms ` +
      `[${emptyMs.map((t) => t.toFixed(0)).join(', ')}], ratio ${(b / e).toFixed(2)}x; shared lists loaded ` +
      `behind it at ${median(bigRuns.map((r) => r.lists))} ms (big), ${median(emptyRuns.map((r) => r.lists))} ms (empty); ` +
      `${watched} of ${bigRuns.length + emptyRuns.length} starts watched from before the card; big shop without ` +
      `the accounts note (card after the database opens) ${median(unnoted).toFixed(0)} ms`,
  );
} finally {
  await x.stop();
}
