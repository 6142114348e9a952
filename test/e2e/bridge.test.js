// The page's ZAVStorage against the real host in browser mode: named files,
// the streamed live file, exports, links, and a page of another origin.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { chmodSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServe } from '../support/serve.js';
import { tempDir } from '../support/paths.js';
import { stopProcess } from '../support/process.js';
import { launchBrowser, newPage } from '../support/browser.js';
import { runScript } from '../support/app-page.js';
import {
  ABORTED_EXPORT,
  NAMED_FILES,
  REFUSED,
  RELATIVE_WINDOW_OPEN,
  STREAMED_LIVE_FILE,
} from '../support/bridge-scenarios.js';

let host;
let browser;
let page;
const run = (body) => runScript(page, body);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

before(async () => {
  host = await startServe();
  browser = await launchBrowser();
  page = await newPage(browser);
  await page.goto(host.url);
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

const base = () => join(host.home, 'Documents', 'ZAV_Backup');
const sub = () => join(base(), 'ZAV_Recovery');

/** The bridge's address with this launch's token, as the served bridge script names it. */
async function bridgeOf(h) {
  const script = await (await fetch(new URL('zav-bridge.js', h.url))).text();
  return new URL(/'(\/zavbridge\/[0-9a-f]+\/)'/.exec(script)[1], h.url).href;
}

describe('recovery folder through the page', () => {
  test('named files round-trip, list and delete; bad names do nothing', async () => {
    const got = await run(NAMED_FILES);
    assert.equal(got.put, true);
    assert.equal(got.get, true);
    assert.deepEqual(got.list, ['products_0001.json']);
    assert.equal(got.replace, 'v2');
    assert.deepEqual([got.del, got.gone, got.delAgain, got.listAfter], [true, '', true, '[]']);
    for (const r of got.refused) assert.deepEqual(r, REFUSED);
    assert.deepEqual(readdirSync(sub()), []);
    assert.equal(existsSync(join(host.home, 'Documents', 'escape.json')), false);
  });

  test('the listing leaves out temporary files the host may have left', async () => {
    writeFileSync(join(sub(), 'sales_0001.json'), '[]');
    writeFileSync(join(sub(), 'sales_0002.json.tmp'), '[');
    assert.deepEqual(JSON.parse(await run('return window.ZAVStorage.rcList();')), ['sales_0001.json']);
  });

  test('a streamed recovery write is what readRecoveryFile returns', async () => {
    const got = await run(STREAMED_LIVE_FILE);
    assert.equal(got.begin, true);
    assert.deepEqual(got.appends, [true, true, true, true, true, true]);
    assert.equal(got.end, true);
    assert.equal(got.same, true);
    assert.ok(got.length > 1_800_000);
    assert.equal(got.legacy, '{"whole":true}');
    assert.equal(readFileSync(join(base(), 'ZAV_Live_Recovery.json'), 'utf8'), '{"whole":true}');
    assert.equal(existsSync(join(base(), 'ZAV_Live_Recovery.json.part')), false);
  });

  test('an aborted export leaves nothing behind', async () => {
    assert.deepEqual(await run(ABORTED_EXPORT), [true, true, true, true, false, false]);
    assert.deepEqual(
      readdirSync(base()).filter((n) => n.startsWith('ZAV_ENTERPRISES')),
      [],
    );
  });

  test('without a desktop there is no folder picker: the choice answers false', async () => {
    assert.equal(await run('return window.ZAVStorage.chooseRecoveryFolder();'), false);
  });
});

test('window.open with a relative URL returns null and sends nothing', async () => {
  const seen = [];
  // The application's own background bridge calls (the printer list, ...) are not the window.open's.
  const onRequest = (r) => {
    if (!/\/zavbridge\/[0-9a-f]+\/(?!openExternal)/.test(r.url())) seen.push(r.url());
  };
  page.on('request', onRequest);
  const got = await run(RELATIVE_WINDOW_OPEN);
  page.off('request', onRequest);
  assert.deepEqual(got, { results: [null, null, null, null, null], sent: [] });
  assert.deepEqual(seen, []);
});

// The desktop's URL handler is a script that records its arguments, so the
// test sees exactly what the host started and how.
describe('links out of the application', () => {
  let linkHost;
  let linkPage;
  let calls;
  let cleanup;

  async function recorded(n) {
    for (let i = 0; i < 200 && readdirSync(calls).filter((f) => !f.endsWith('.tmp')).length < n; i += 1)
      await sleep(50);
    return readdirSync(calls)
      .filter((f) => !f.endsWith('.tmp'))
      .sort((a, b) => a.localeCompare(b, 'en', { numeric: true }))
      .map((f) => readFileSync(join(calls, f), 'utf8').split('\0').slice(0, -1));
  }

  before(async () => {
    const t = tempDir('zav-links-');
    cleanup = t.cleanup;
    const home = join(t.dir, 'home');
    calls = join(t.dir, 'calls');
    mkdirSync(calls);
    mkdirSync(join(home, '.local', 'share', 'applications'), { recursive: true });
    mkdirSync(join(home, '.config'), { recursive: true });
    mkdirSync(join(t.dir, 'none'));
    const recorder = join(t.dir, 'open-url');
    // One file per start, named by a counter so the order is kept.
    writeFileSync(
      recorder,
      `#!/bin/sh\nn=$(ls "${calls}" | wc -l)\nprintf '%s\\0' "$@" > "${calls}/$n.tmp" && mv "${calls}/$n.tmp" "${calls}/$n"\n`,
    );
    chmodSync(recorder, 0o755);
    writeFileSync(
      join(home, '.local', 'share', 'applications', 'zav-test-links.desktop'),
      `[Desktop Entry]\nType=Application\nName=Link recorder\nExec=${recorder} %u\nNoDisplay=true\n`,
    );
    writeFileSync(
      join(home, '.config', 'mimeapps.list'),
      `[Default Applications]\n${['http', 'https', 'mailto', 'tel']
        .map((s) => `x-scheme-handler/${s}=zav-test-links.desktop\n`)
        .join('')}`,
    );
    const none = join(t.dir, 'none');
    linkHost = await startServe({
      home,
      env: { XDG_DATA_DIRS: none, XDG_CONFIG_DIRS: none, PATH: `${none}:/usr/bin:/bin` },
    });
    linkPage = await newPage(browser);
    await linkPage.goto(linkHost.url);
  });
  after(async () => {
    await linkPage?.context().close();
    await linkHost?.stop();
    cleanup?.();
  });

  test('the URL reaches the system handler as one argument, never through a shell', async () => {
    const marker = join(linkHost.home, 'shell-ran');
    const tricky = `https://x.test/a?q=1;touch ${marker}&b=$(touch ${marker})'"\` x`;
    const got = await linkPage.evaluate(
      ([url]) => ({
        // Upper-case schemes pass the page's test but not the host's.
        upper: window.ZAVStorage.openExternal('HTTPS://x.test/upper'),
        file: window.ZAVStorage.openExternal('file:///etc/passwd'),
        tricky: window.ZAVStorage.openExternal(url),
      }),
      [tricky],
    );
    assert.deepEqual(got, { upper: true, file: false, tricky: true });
    assert.deepEqual(await recorded(1), [[tricky]]);
    assert.equal(existsSync(marker), false);
  });

  test('in browser mode links open in a new tab of the browser, not through the host', async () => {
    const context = linkPage.context();
    await context.route('https://x.test/**', (route) => route.fulfill({ status: 200, body: 'tab' }));
    const tab = context.waitForEvent('page');
    const opened = await linkPage.evaluate(() => {
      const w = window.open('https://x.test/tab?q=1');
      return !!w && w.opener === null;
    });
    assert.equal(opened, true);
    await (await tab).waitForURL('https://x.test/tab?q=1');
    await linkPage.evaluate(() => {
      const a = document.createElement('a');
      a.id = 'zav-test-link';
      a.href = 'https://x.test/clicked';
      a.target = '_blank';
      a.innerHTML = '<span>Open</span>';
      a.style.cssText = 'position:fixed;top:0;left:0;z-index:2147483647'; // above the sign-in overlay
      document.body.append(a);
    });
    const clicked = context.waitForEvent('page');
    await linkPage.click('#zav-test-link span');
    await (await clicked).waitForURL('https://x.test/clicked');
    assert.equal((await recorded(1)).length, 1, 'the host started nothing more');
  });
});

describe('a page of another origin', () => {
  let foreign;
  before(async () => {
    foreign = createServer((req, res) => res.end('<!doctype html><title>other</title>'));
    await new Promise((r) => foreign.listen(0, '127.0.0.1', r));
  });
  after(() => new Promise((r) => foreign.close(r)));

  test('cannot make the host do any work, even knowing the token', async () => {
    const bridge = await bridgeOf(host);
    const other = await newPage(browser);
    await other.goto(`http://127.0.0.1:${foreign.address().port}/`);
    const got = await other.evaluate(async (b) => {
      const out = {};
      try {
        const r = await fetch(`${b}rcPut?n=evil.json`, { method: 'POST', body: 'x', mode: 'no-cors' });
        out.fetchType = r.type;
      } catch (e) {
        out.fetchType = 'blocked'; // the refusal is same-origin only (CORP)
      }
      const x = new XMLHttpRequest();
      try {
        x.open('POST', `${b}legacyWrite`, false);
        x.send('evil');
        out.xhr = x.status;
      } catch (e) {
        out.xhr = 'blocked';
      }
      return out;
    }, bridge);
    assert.ok(['opaque', 'blocked'].includes(got.fetchType), got.fetchType);
    assert.equal(got.xhr, 'blocked');
    assert.equal(existsSync(join(sub(), 'evil.json')), false);
    assert.notEqual(await run('return window.ZAVStorage.readRecoveryFile();'), 'evil');
    await other.context().close();
  });
});

// The real host killed with SIGKILL at random moments of large writes: the
// final file is always wholly the old content or wholly a new one.
describe('a host killed in the middle of a write', () => {
  const content = (tag, mb) => JSON.stringify({ tag, rows: 'r'.repeat(mb * 1024 * 1024) });
  const versions = [content('old', 1), content('a', 12), content('b', 8)];

  // As the page sends them: a POST from the application's own origin.
  const post = (url, body = '') =>
    fetch(url, { method: 'POST', body, headers: { Origin: new URL(url).origin } }).then((r) => r.text());

  const scenarios = [
    [
      'rcPut',
      (home) => join(home, 'Documents', 'ZAV_Backup', 'ZAV_Recovery', 'sales_0001.json'),
      (b, text) => post(`${b}rcPut?n=sales_0001.json`, text),
    ],
    [
      'legacyWrite',
      (home) => join(home, 'Documents', 'ZAV_Backup', 'ZAV_Live_Recovery.json'),
      (b, text) => post(`${b}legacyWrite`, text),
    ],
    [
      'streamed export',
      (home) => join(home, 'Documents', 'ZAV_Backup', 'ZAV_ENTERPRISES_BACKUP_2026-01-02.json'),
      async (b, text) => {
        await post(`${b}exportBegin?n=ZAV_ENTERPRISES_BACKUP_2026-01-02.json`);
        for (let at = 0; at < text.length; at += 1024 * 1024)
          await post(`${b}exportAppend`, text.slice(at, at + 1024 * 1024));
        return post(`${b}exportEnd`);
      },
    ],
  ];

  for (const [name, finalPath, write] of scenarios) {
    test(`${name}: every final file is wholly old or wholly new`, async () => {
      const { dir: home, cleanup } = tempDir('zav-crash-');
      try {
        let h = await startServe({ home });
        assert.equal(await write(await bridgeOf(h), versions[0]), 'true');
        // How long one whole write takes here, to spread the kills over it.
        const t0 = performance.now();
        assert.equal(await write(await bridgeOf(h), versions[1]), 'true');
        const span = (performance.now() - t0) * 3;
        assert.equal(await write(await bridgeOf(h), versions[0]), 'true');
        await h.stop();
        const seen = new Set();
        for (let round = 0; round < 12; round += 1) {
          h = await startServe({ home });
          const b = await bridgeOf(h);
          const writing = (async () => {
            for (let i = 1; ; i += 1) await write(b, versions[1 + (i % 2)]);
          })().catch(() => {});
          await sleep(Math.random() * span);
          await stopProcess(h.proc, 'SIGKILL');
          await writing;
          const got = readFileSync(finalPath(home), 'utf8');
          const which = versions.indexOf(got);
          assert.ok(which >= 0, `round ${round}: ${got.length} bytes, torn or empty`);
          seen.add(which);
        }
        // Some kills must have come after a new version was in place.
        assert.ok(seen.has(1) || seen.has(2), `only the old content was ever seen (${[...seen]})`);
      } finally {
        cleanup();
      }
    });
  }
});
