import http from 'node:http';
import { launchBrowser, newPage } from '../test/support/browser.js';
const srv = http.createServer((req, res) => { req.resume(); req.on('end', () => { res.setHeader('content-type','text/plain'); res.end(req.url === '/' ? '<!doctype html><title>x</title>' : 'ok'); }); });
await new Promise(r => srv.listen(0, '127.0.0.1', r));
const browser = await launchBrowser();
try {
  const page = await newPage(browser);
  await page.goto(`http://127.0.0.1:${srv.address().port}/`);
  console.log(await page.evaluate(async () => {
    const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
    const big = 'x'.repeat(250*1024);
    const xs = [], ys = [];
    for (let i = 0; i < 100; i++) { let t = performance.now(); await (await fetch('ping', { method: 'POST', body: big })).text(); xs.push(performance.now() - t);
      t = performance.now(); const x = new XMLHttpRequest(); x.open('POST', 'ping', false); x.setRequestHeader('Content-Type', 'text/plain;charset=UTF-8'); x.send(big); ys.push(performance.now() - t); }
    return { async: median(xs), sync: median(ys) };
  }));
} finally { await browser.close(); srv.close(); }
