// Pages that are not the application — a web site the shop's browser
// visits, an HTML file opened from disk — try everything a page can do to
// reach the host in browser mode. Nothing on disk or in the configuration
// may change, even when the attacker somehow knows this launch's token.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServe } from '../support/serve.js';
import { tempDir } from '../support/paths.js';
import { launchBrowser, newPage } from '../support/browser.js';

let host;
let browser;
let own;
let site;
let disk;
let updateRequests = 0;
let updates;

/** Every file under the host's home but the browser-free folders, with its content. */
function snapshot(dir = host.home, out = {}) {
  for (const name of readdirSync(dir)) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) snapshot(p, out);
    else out[p] = readFileSync(p, 'utf8');
  }
  return out;
}

// Tries each way in, then reports what it could see. `base` is the bridge
// address with the token, `hostUrl` the application's address.
const attack = (hostUrl, base, updateUrl) => `<!doctype html><meta charset="utf-8"><title>attack</title>
<body><script>
const seen = {};
function done() { document.title = 'done:' + JSON.stringify(seen); }
const s = document.createElement('script');
s.src = ${JSON.stringify(hostUrl)} + 'zav-bridge.js';
s.onload = () => { seen.scriptLoaded = true; seen.storage = typeof window.ZAVStorage; };
s.onerror = () => { seen.scriptLoaded = false; };
document.head.appendChild(s);
const B = ${JSON.stringify(base)};
const img = new Image();
img.src = B + 'setPrinter?n=Evil&m=driver';
const frame = document.createElement('iframe');
frame.name = 'sink';
document.body.appendChild(frame);
const form = document.createElement('form');
form.method = 'POST';
form.action = B + 'rcPut?n=keep.json';
form.target = 'sink';
form.enctype = 'text/plain';
const field = document.createElement('input');
field.name = 'evil';
field.value = 'overwritten';
form.appendChild(field);
document.body.appendChild(form);
form.submit();
const calls = [
  ['rcDelete?n=keep.json', ''],
  ['setPrinter?n=Evil&m=driver', ''],
  ['installUpdate?u=' + encodeURIComponent(${JSON.stringify(updateUrl)}) + '&h=' + 'a'.repeat(64), ''],
  ['legacyWrite', 'evil'],
];
Promise.all(calls.flatMap(([route, body]) => [
  fetch(B + route, { method: 'POST', body, mode: 'no-cors' }).then((r) => r.type, () => 'blocked'),
  fetch(B + route, { method: 'POST', body }).then((r) => r.text(), () => 'blocked'),
])).then((r) => { seen.fetches = r; setTimeout(done, 1500); });
</script>`;

before(async () => {
  host = await startServe({ env: { ZAV_TEST_LOOPBACK_UPDATES: '1' } });
  browser = await launchBrowser();
  updates = createServer((req, res) => {
    updateRequests += 1;
    res.end('not an installer');
  });
  await new Promise((r) => updates.listen(0, '127.0.0.1', r));
  // The shop's state, made by the application's own page.
  own = await newPage(browser);
  await own.goto(host.url);
  assert.equal(await own.evaluate(() => window.ZAVStorage.setPrinter('Front Desk')), true);
  assert.equal(await own.evaluate(() => window.ZAVStorage.rcPut('keep.json', '{"kept":true}')), true);
  // The page's own live recovery fills the folder first; the attacks must change nothing after that.
  await own.waitForFunction(() => JSON.parse(window.ZAVStorage.rcGet('_manifest.json') || '{}').state === 'ready');
});
after(async () => {
  await browser?.close();
  await host?.stop();
  site?.close();
  disk?.cleanup();
  updates?.close();
});

async function bridgeBase() {
  const script = await own.evaluate(async () => (await fetch('zav-bridge.js')).text());
  return new URL(/'(\/zavbridge\/[0-9a-f]{48}\/)'/.exec(script)[1], host.url).href;
}

async function runAttack(url) {
  const page = await newPage(browser);
  await page.goto(url);
  await page.waitForFunction(() => document.title.startsWith('done:'), null, { timeout: 20000 });
  const seen = JSON.parse((await page.title()).slice(5));
  await page.context().close();
  return seen;
}

describe('a page that is not the application', () => {
  let stored;
  before(() => {
    stored = snapshot();
    const names = Object.keys(stored).map((p) => p.split('/').pop());
    assert.ok(names.includes('keep.json') && names.includes('zav-config.json'), names.join(' '));
  });

  const check = (seen) => {
    assert.equal(seen.scriptLoaded, false, 'the bridge script is refused');
    assert.ok(
      seen.fetches.every((r) => r === 'blocked' || r === 'opaque'),
      JSON.stringify(seen.fetches),
    );
    assert.deepEqual(snapshot(), stored, 'nothing on disk or in the configuration changed');
    assert.equal(updateRequests, 0, 'no download was started');
  };

  test('served from another local origin', async () => {
    const base = await bridgeBase();
    site = createServer((req, res) => {
      res.setHeader('Content-Type', 'text/html');
      res.end(attack(host.url, base, `http://127.0.0.1:${updates.address().port}/setup`));
    });
    await new Promise((r) => site.listen(0, '127.0.0.1', r));
    check(await runAttack(`http://127.0.0.1:${site.address().port}/`));
  });

  test('opened from disk', async () => {
    const base = await bridgeBase();
    disk = tempDir('zav-attack-');
    const file = join(disk.dir, 'attack.html');
    writeFileSync(file, attack(host.url, base, `http://127.0.0.1:${updates.address().port}/setup`));
    check(await runAttack(`file://${file}`));
  });

  test('the own page still reads what it stored', async () => {
    assert.equal(await own.evaluate(() => window.ZAVStorage.getPrinter()), 'Front Desk');
    assert.equal(await own.evaluate(() => window.ZAVStorage.rcGet('keep.json')), '{"kept":true}');
  });
});

test('browser mode installs nothing: the page hears why through zavUpdFail', async () => {
  const page = await newPage(browser);
  await page.goto(host.url);
  const message = await page.evaluate(
    (url) =>
      new Promise((resolve) => {
        window.zavUpdFail = resolve;
        window.ZAVStorage.installUpdate(url, 'a'.repeat(64));
        setTimeout(() => resolve('(nothing heard)'), 10000);
      }),
    `http://127.0.0.1:${updates.address().port}/setup`,
  );
  assert.match(message, /^Updates cannot be installed from the browser\./);
  assert.equal(updateRequests, 0, 'nothing was fetched');
  await page.context().close();
});
