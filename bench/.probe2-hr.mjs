import { startServe } from '../test/support/serve.js';
import http from 'node:http';
const host = await startServe();
try {
  const script = await (await fetch(new URL('zav-bridge.js', host.url))).text();
  const base = new URL(/'(\/zavbridge\/[0-9a-f]+\/)'/.exec(script)[1], host.url).href;
  const agent = new http.Agent({ keepAlive: true, maxSockets: 1 });
  const req = (url, method, body) => new Promise((res, rej) => {
    const r = http.request(url, { method, agent, headers: body ? {'content-type': 'text/plain'} : {} }, (resp) => { let d=''; resp.on('data', c => d+=c); resp.on('end', () => res(d)); });
    r.on('error', rej); r.end(body);
  });
  const median = (xs) => xs.sort((a, b) => a - b)[xs.length >> 1];
  const big = 'x'.repeat(250*1024);
  for (const [k, fn] of Object.entries({
    ping: () => req(base + 'ping', 'POST', 'x'),
    pingBig: () => req(base + 'ping', 'POST', big),
    put: () => req(base + 'rcPut?n=b.json', 'POST', big),
  })) {
    const xs = [];
    for (let i = 0; i < 200; i++) { const t = performance.now(); await fn(); xs.push(performance.now() - t); }
    console.log(k, median(xs).toFixed(3));
  }
} finally { await host.stop(); }
