// Browser mode: the real host serves the asset set and admits only its page.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { startServe } from '../support/serve.js';
import { launchBrowser, newPage } from '../support/browser.js';

let host;
let browser;
before(async () => {
  host = await startServe();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

/** A raw request, so the Host and Origin headers are exactly what we say. */
function raw(path, { method = 'GET', headers = {}, body = '' } = {}) {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port: host.port, path, method, headers }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

async function bridgeBase() {
  const script = (await raw('/zav-bridge.js')).body.toString();
  const m = /'(\/zavbridge\/[0-9a-f]{48}\/)'/.exec(script);
  assert.ok(m, "the served bridge script carries this launch's token");
  return m[1];
}

describe('asset serving', () => {
  const cases = [
    ['/', 'text/html'],
    ['/index.html', 'text/html'],
    ['/index', 'text/html'],
    ['/zav-bridge.js', 'javascript'],
    ['/libs/qrcode.min.js', 'javascript'],
    ['/libs/supabase.js', 'javascript'],
    ['/libs/FileSaver.min.js', 'javascript'],
    ['/libs/html2canvas.min.js', 'javascript'],
    ['/libs/fa/css/all.min.css', 'text/css'],
    ['/libs/fa/webfonts/fa-solid-900.woff2', 'font/woff2'],
    ['/libs/fa/webfonts/fa-regular-400.woff2', 'font/woff2'],
    ['/libs/fa/webfonts/fa-brands-400.woff2', 'font/woff2'],
  ];
  for (const [path, type] of cases) {
    test(`${path} is served as ${type}`, async () => {
      const r = await raw(path);
      assert.equal(r.status, 200);
      assert.match(r.headers['content-type'], new RegExp(type.replace('/', '\\/')));
      assert.ok(r.body.length > 0);
    });
  }
  for (const path of ['/nothing.js', '/libs/', '/libs/fa/webfonts/fa-solid-900.ttf', '/../etc/passwd']) {
    test(`${path} is not found`, async () => {
      assert.equal((await raw(path)).status, 404);
    });
  }
});

describe('who may reach the host', () => {
  test('a request naming another host is refused (DNS rebinding)', async () => {
    assert.equal((await raw('/', { headers: { Host: 'attacker.example' } })).status, 403);
  });

  test("the bridge needs this launch's token", async () => {
    const base = await bridgeBase();
    assert.equal((await raw(`${base}ping`, { method: 'POST' })).body.toString(), 'ok');
    const forged = base.replace(/[0-9a-f]{48}/, '0'.repeat(48));
    assert.equal((await raw(`${forged}ping`, { method: 'POST' })).status, 403);
    assert.equal((await raw('/zavbridge/ping', { method: 'POST' })).status, 403);
  });

  test('a page of another origin cannot use the bridge even with the token', async () => {
    const base = await bridgeBase();
    const r = await raw(`${base}ping`, { method: 'POST', headers: { Origin: 'http://127.0.0.1:1' } });
    assert.equal(r.status, 403);
  });

  test('bridge replies carry the protocol headers and never get cached', async () => {
    const r = await raw(`${await bridgeBase()}no-such-route`, { method: 'POST' });
    assert.equal(r.status, 200);
    assert.equal(r.body.length, 0);
    assert.equal(r.headers['access-control-allow-origin'], '*');
    assert.equal(r.headers['content-type'], 'text/plain; charset=utf-8');
    assert.equal(r.headers['cache-control'], 'no-store');
  });
});

test('the page loads with the bridge first and reaches the host synchronously', async () => {
  const page = await newPage(browser);
  await page.goto(host.url);
  const seen = await page.evaluate(() => ({
    first: document.head.querySelector('script,link,style').getAttribute('src'),
    ping: window.ZAVStorage.ping(),
  }));
  assert.deepEqual(seen, { first: 'zav-bridge.js', ping: 'ok' });
  assert.deepEqual(page.errors, []);
  await page.context().close();
});
