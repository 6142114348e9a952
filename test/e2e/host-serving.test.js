// Browser mode: the real host serves the asset set and admits only its page.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { connect } from 'node:net';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { startServe } from '../support/serve.js';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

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
    const own = { Origin: `http://127.0.0.1:${host.port}` };
    assert.equal((await raw(`${base}ping`, { method: 'POST', headers: own })).body.toString(), 'ok');
    const forged = base.replace(/[0-9a-f]{48}/, '0'.repeat(48));
    assert.equal((await raw(`${forged}ping`, { method: 'POST', headers: own })).status, 403);
    assert.equal((await raw('/zavbridge/ping', { method: 'POST', headers: own })).status, 403);
  });

  test("a bridge call is a POST from the page's own origin", async () => {
    const base = await bridgeBase();
    const cases = [
      ['POST without Origin (image, plain form post)', 'POST', {}, 403],
      ['GET with the own Origin', 'GET', { Origin: `http://127.0.0.1:${host.port}` }, 403],
      ['POST from a file opened from disk', 'POST', { Origin: 'null' }, 403],
      [
        'POST marked cross-site',
        'POST',
        { Origin: `http://127.0.0.1:${host.port}`, 'Sec-Fetch-Site': 'cross-site' },
        403,
      ],
      ['POST from localhost, the same server', 'POST', { Origin: `http://localhost:${host.port}` }, 200],
    ];
    for (const [what, method, headers, status] of cases) {
      assert.equal((await raw(`${base}ping`, { method, headers })).status, status, what);
    }
  });

  test('the token-carrying script goes only to the own page', async () => {
    const own = `http://127.0.0.1:${host.port}/`;
    const cases = [
      ['script tag of the own page', { 'Sec-Fetch-Site': 'same-origin', Referer: own }, 200],
      ['script tag of another site', { 'Sec-Fetch-Site': 'cross-site', Referer: 'http://127.0.0.1:1/' }, 403],
      ['same site, another port', { 'Sec-Fetch-Site': 'same-site' }, 403],
      ['typed into the address bar', { 'Sec-Fetch-Site': 'none' }, 403],
      ['foreign Referer, older engine', { Referer: 'http://evil.example/' }, 403],
      ['foreign Origin, older engine', { Origin: 'http://evil.example' }, 403],
    ];
    for (const [what, headers, status] of cases) {
      const r = await raw('/zav-bridge.js', { headers });
      assert.equal(r.status, status, what);
      if (status !== 200) assert.doesNotMatch(r.body.toString(), /zavbridge\/[0-9a-f]{48}/, what);
    }
  });

  test('every reply is same-origin only and never sniffed', async () => {
    for (const path of ['/', '/zav-bridge.js', '/libs/qrcode.min.js', '/nothing.js']) {
      const r = await raw(path);
      assert.equal(r.headers['cross-origin-resource-policy'], 'same-origin', path);
      assert.equal(r.headers['x-content-type-options'], 'nosniff', path);
    }
  });

  test('the index document carries a script policy of hashed scripts only', async () => {
    const policy = (await raw('/')).headers['content-security-policy'];
    assert.ok(policy, 'a Content-Security-Policy header');
    const script = /script-src ([^;]*)/.exec(policy)[1].split(' ');
    assert.ok(script.includes("'self'"), policy);
    for (const loose of ["'unsafe-inline'", "'unsafe-eval'", "'unsafe-hashes'"])
      assert.ok(!script.includes(loose), policy);
    assert.ok(
      script.some((s) => s.startsWith("'sha256-")),
      policy,
    );
    assert.match(policy, /connect-src 'self'[;\s]/);
    assert.doesNotMatch((await raw('/script-hashes.txt')).body.toString(), /sha256/, "the build's list is not served");
  });

  test('a body larger than any the page sends is refused before it is read', async () => {
    const base = await bridgeBase();
    const r = await new Promise((resolve, reject) => {
      const req = request(
        {
          host: '127.0.0.1',
          port: host.port,
          path: `${base}rcPut?n=big.json`,
          method: 'POST',
          headers: { Origin: `http://127.0.0.1:${host.port}`, 'Content-Length': String(1024 ** 3) },
        },
        (res) => {
          res.resume();
          resolve(res.statusCode);
        },
      );
      req.on('error', reject);
      req.write('x'.repeat(64 * 1024)); // the rest never comes
    });
    assert.equal(r, 413);
    assert.equal(existsSync(join(host.home, 'Documents', 'ZAV_Backup', 'ZAV_Recovery', 'big.json')), false);
  });

  test('a burst of 600 connections is each answered', async () => {
    const answers = await Promise.all(
      Array.from(
        { length: 600 },
        () =>
          new Promise((resolve) => {
            const s = connect(host.port, '127.0.0.1', () =>
              s.write(`GET /nothing HTTP/1.1\r\nHost: 127.0.0.1:${host.port}\r\nConnection: close\r\n\r\n`),
            );
            let got = '';
            s.on('data', (d) => {
              got += d;
            });
            s.on('close', () => resolve(got.split(' ')[1]));
            s.on('error', () => resolve('error'));
          }),
      ),
    );
    assert.deepEqual([...new Set(answers)], ['404']);
  });

  test('a page of another origin cannot use the bridge even with the token', async () => {
    const base = await bridgeBase();
    const r = await raw(`${base}ping`, { method: 'POST', headers: { Origin: 'http://127.0.0.1:1' } });
    assert.equal(r.status, 403);
  });

  test('bridge replies carry the protocol headers and never get cached', async () => {
    const r = await raw(`${await bridgeBase()}no-such-route`, {
      method: 'POST',
      headers: { Origin: `http://127.0.0.1:${host.port}` },
    });
    assert.equal(r.status, 200);
    assert.equal(r.body.length, 0);
    assert.equal(r.headers['access-control-allow-origin'], '*');
    assert.equal(r.headers['content-type'], 'text/plain; charset=utf-8');
    assert.equal(r.headers['cache-control'], 'no-store');
  });
});

test('a connection that never completes its request is closed', async () => {
  const quick = await startServe({ env: { ZAV_TEST_REQUEST_DEADLINE: '1' } });
  try {
    const closed = await new Promise((resolve) => {
      const s = connect(quick.port, '127.0.0.1', () => s.write('GET / HTTP/1.1\r\nHost: 127.0.0.1'));
      let got = '';
      s.on('data', (d) => {
        got += d;
      });
      s.on('close', () => resolve(got));
    });
    assert.equal(closed, '', 'closed without an answer');
  } finally {
    await quick.stop();
  }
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
