// The bridge from the page, in browser mode: median of a synchronous ping and
// of an rcPut of a 250 KB file, each as a ratio to a baseline of the same run
// (a fetch of a small asset from the host; a plain C++ write, fsync, rename
// and folder fsync of the same bytes in the same folder). The 250 KB upload
// alone is set against the same synchronous upload to a minimal local server,
// so that the host's own share shows.
// Run: node bench/bridge.bench.mjs   (ZAV_POS_BIN picks another host build)
import { execFileSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, tempDir } from '../test/support/paths.js';
import { startServe } from '../test/support/serve.js';
import { launchBrowser, newPage } from '../test/support/browser.js';

const ROUNDS = 200;
const BYTES = 250 * 1024;

const host = await startServe();
const browser = await launchBrowser();
const build = tempDir('zav-bench-');
try {
  const page = await newPage(browser);
  await page.goto(host.url);
  const page_ms = await page.evaluate(
    async ({ rounds, bytes }) => {
      const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
      const S = window.ZAVStorage;
      const text = 'x'.repeat(bytes);
      const out = { fetch: [], ping: [], put: [] };
      S.ping();
      await (await fetch('zav-bridge.js', { cache: 'no-store' })).text();
      for (let i = 0; i < rounds; i += 1) {
        let t = performance.now();
        await (await fetch('zav-bridge.js', { cache: 'no-store' })).text();
        out.fetch.push(performance.now() - t);
        t = performance.now();
        S.ping();
        out.ping.push(performance.now() - t);
        t = performance.now();
        if (!S.rcPut('bench.json', text)) throw new Error('rcPut failed');
        out.put.push(performance.now() - t);
      }
      return { fetch: median(out.fetch), ping: median(out.ping), put: median(out.put) };
    },
    { rounds: ROUNDS, bytes: BYTES },
  );

  // The same synchronous 250 KB upload to a server that only reads it.
  const bare = createServer((req, res) => {
    if (req.method !== 'POST') {
      res.setHeader('content-type', 'text/html');
      res.end('<!doctype html>');
      return;
    }
    req.on('data', () => {});
    req.on('end', () => res.end('{"ok":true}'));
  });
  await new Promise((r) => {
    bare.listen(0, '127.0.0.1', r);
  });
  const upPage = await newPage(browser);
  await upPage.goto(`http://127.0.0.1:${bare.address().port}/`);
  const upload_ms = await upPage.evaluate(
    ({ rounds, bytes }) => {
      const text = 'x'.repeat(bytes);
      const times = [];
      for (let i = 0; i < rounds; i += 1) {
        const t = performance.now();
        const xhr = new XMLHttpRequest();
        xhr.open('POST', '/up', false);
        xhr.send(text);
        if (xhr.status !== 200) throw new Error('upload failed');
        times.push(performance.now() - t);
      }
      return times.sort((a, b) => a - b)[times.length >> 1];
    },
    { rounds: ROUNDS, bytes: BYTES },
  );
  bare.close();

  const exe = join(build.dir, 'bridge-write-baseline');
  execFileSync('c++', ['-O2', '-std=c++17', '-o', exe, join(ROOT, 'bench', 'bridge-write-baseline.cc')]);
  const folder = join(host.home, 'Documents', 'ZAV_Backup', 'ZAV_Recovery');
  mkdirSync(folder, { recursive: true });
  const write_ms = Number(execFileSync(exe, [folder, String(BYTES), String(ROUNDS)], { encoding: 'utf8' }));

  const row = (name, ms, base, baseName) =>
    console.log(
      `${name.padEnd(22)} ${ms.toFixed(3).padStart(8)} ms   ${(ms / base).toFixed(2).padStart(6)} x ${baseName} (${base.toFixed(3)} ms)`,
    );
  row('sync ping', page_ms.ping, page_ms.fetch, 'asset fetch');
  row('rcPut 250 KB', page_ms.put, write_ms, 'C++ write+fsync+rename+dir fsync');
  row('rcPut 250 KB', page_ms.put, upload_ms + write_ms, 'bare upload + C++ write');
  row('bare 250 KB upload', upload_ms, write_ms, 'C++ write (for scale)');
  console.log(`host's own share of rcPut: ${(page_ms.put - upload_ms - write_ms).toFixed(3)} ms`);
} finally {
  await browser.close();
  await host.stop();
  build.cleanup();
}
