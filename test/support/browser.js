// Debian's chromium driven by playwright-core; never a downloaded browser.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { startServe } from './serve.js';
import { startCups } from './cups.js';
import { ROOT } from './paths.js';

const VERSION = JSON.parse(readFileSync(join(ROOT, 'package.json'), 'utf8')).version;

export function findChromium() {
  if (process.env.ZAV_CHROMIUM) return process.env.ZAV_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', 'command -v "$0"', name], { encoding: 'utf8' }).trim();
    } catch {
      /* try the next name */
    }
  }
  throw new Error('chromium not found on PATH (set ZAV_CHROMIUM)');
}

/** A headless browser; the closed network here refuses its background calls. */
export async function launchBrowser() {
  return chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: [
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

/**
 * A new page that records console errors and page errors in `page.errors`;
 * `options` are the browser context's (e.g. its viewport). Playwright's
 * waitForFunction evaluates strings in the page, which the page's content
 * policy forbids; tests that check the policy itself pass
 * `{ bypassCSP: false }` and wait with locators and `until`. The
 * what's-new notice counts as seen unless `showWhatsNew` is set.
 */
export async function newPage(browser, options = {}) {
  const { showWhatsNew, ...contextOptions } = options;
  const context = await browser.newContext({ bypassCSP: true, ...contextOptions });
  // Every test starts on a new profile, where this version's what's-new
  // notice would cover the screens; the tests of the notice ask for it.
  if (!showWhatsNew) {
    await context.addInitScript((v) => {
      try {
        if (!localStorage.getItem('zav_seen_app_version')) localStorage.setItem('zav_seen_app_version', v);
      } catch {
        /* a frame without storage (about:blank, a print frame) */
      }
    }, VERSION);
  }
  // What the page saw, for a failing step to report: the last clicks (numbered) and every toast.
  await context.addInitScript(() => {
    const seen = { total: 0, clicks: [], toasts: [] };
    Object.defineProperty(window, '__zavSeen', { value: seen });
    const name = (el) => (el?.id ? '#' + el.id : el?.tagName?.toLowerCase() || '?');
    document.addEventListener(
      'click',
      (e) => {
        seen.total += 1;
        seen.clicks.push({ n: seen.total, on: `${name(e.target)} in ${name(e.target?.closest?.('[id]'))}` });
        if (seen.clicks.length > 8) seen.clicks.shift();
      },
      true,
    );
    new MutationObserver((list) => {
      for (const m of list)
        for (const n of m.addedNodes) if (n.classList?.contains('zav-toast')) seen.toasts.push(n.textContent.trim());
    }).observe(document, { childList: true, subtree: true });
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('console', (m) => {
    if (m.type() === 'error') page.errors.push(m.text());
  });
  return page;
}

/** Polls `fn(arg)` in the page until it is truthy, without evaluating strings there. */
export async function until(page, fn, arg, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await page.evaluate(fn, arg)) return;
    if (Date.now() > end) throw new Error(`until: timed out waiting for ${fn}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** The host in browser mode and a browser for it; the host stops again if the browser does not start. */
export async function startHostAndBrowser(serveOpts) {
  const host = await startServe(serveOpts);
  try {
    return { host, browser: await launchBrowser() };
  } catch (e) {
    await host.stop();
    throw e;
  }
}

export async function stopHostAndBrowser({ host, browser }) {
  await browser?.close();
  await host?.stop();
}

/**
 * A private CUPS with the raw queue "receipt" (`sink`), and a host printing
 * through it (`env` added to its environment) with a browser.
 */
export async function startPrintingHostAndBrowser(env = {}) {
  const cups = await startCups();
  try {
    const sink = await cups.addRawQueue('receipt');
    return { cups, sink, ...(await startHostAndBrowser({ env: { ...cups.env, ...env } })) };
  } catch (e) {
    await cups.stop();
    throw e;
  }
}

export async function stopPrintingHostAndBrowser({ cups, host, browser }) {
  await stopHostAndBrowser({ host, browser });
  await cups?.stop();
}
