import { startServe } from '../test/support/serve.js';
import { launchBrowser, newPage } from '../test/support/browser.js';
const host = await startServe();
const browser = await launchBrowser();
try {
  const page = await newPage(browser);
  await page.goto(host.url);
  const r = await page.evaluate(async () => {
    const script = await (await fetch('zav-bridge.js', { cache: 'no-store' })).text();
    const base = /'(\/zavbridge\/[0-9a-f]+\/)'/.exec(script)[1];
    const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
    const sync = (u, b='') => { const x = new XMLHttpRequest(); x.open('POST', u, false); x.setRequestHeader('Content-Type', 'text/plain;charset=UTF-8'); x.send(b); return x.responseText; };
    const big = 'x'.repeat(250*1024);
    const tests = {
      syncPing: async () => sync(base + 'ping'),
      asyncPing: async () => (await fetch(base + 'ping', { method: 'POST', body: 'x' })).text(),
      asyncPingNoBody: async () => (await fetch(base + 'ping', { method: 'POST' })).text(),
      asyncGetAsset: async () => (await fetch('zav-bridge.js', { cache: 'no-store' })).text(),
      asyncPostAsset: async () => (await fetch('zav-bridge.js', { method: 'POST', body: 'x' })).text(),
      asyncPrinters: async () => (await fetch(base + 'printers', { method: 'POST', body: 'x' })).text(),
      syncPrinters: async () => sync(base + 'printers', 'x'),
      syncPut: async () => sync(base + 'rcPut?n=b.json', big),
      asyncPut: async () => (await fetch(base + 'rcPut?n=b.json', { method: 'POST', body: big })).text(),
    };
    const out = {};
    for (const [k, fn] of Object.entries(tests)) {
      const xs = [];
      for (let i = 0; i < 100; i++) { const t = performance.now(); await fn(); xs.push(performance.now() - t); }
      out[k] = median(xs).toFixed(3);
    }
    return out;
  });
  console.log(r);
} finally { await browser.close(); await host.stop(); }
