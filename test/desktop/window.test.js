// The real window under Xvfb: it opens, boots the page with the bridge first,
// hands a second start over to itself, stays on its origin and prints silently.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop } from '../support/desktop.js';
import { startCups } from '../support/cups.js';
import { HOST_BIN, homeEnv, tempDir } from '../support/paths.js';

const booted = 'return location.href === "zav://localhost/index.html" && document.readyState === "complete"';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Printing shows only the print container, as the documents do.
const printReceipt = `const box = document.getElementById('printable-invoice');
  box.innerHTML = '<p>Receipt 42</p>'; box.style.display = 'block'; window.print();`;

describe('the desktop window', () => {
  let cups;
  let office;
  let desk;
  const home = tempDir('zav-window-');
  before(async () => {
    cups = await startCups();
    office = await cups.addRawQueue('Office');
    cups.setDefault('Office');
    desk = await startDesktop({ wm: true, env: cups.env, home: home.dir });
    await desk.waitFor(booted);
  });
  after(async () => {
    await desk?.stop();
    await cups?.stop();
    home.cleanup();
  });

  test('opens "ZAV POS" on the start document with the bridge script first', async () => {
    const state = await desk.cmd('state');
    assert.equal(state.title, 'ZAV POS');
    const page = await desk.eval(`return {
      first: document.head.querySelector('script,link,style').getAttribute('src'),
      ping: window.ZAVStorage.ping(),
      size: [outerWidth, outerHeight],
    }`);
    assert.equal(page.first, 'zav-bridge.js');
    assert.equal(page.ping, 'ok');
    // The index document's content policy holds in the window too: a handler
    // the build never hashed does not run.
    const policy = await desk.eval(`const seen = [];
      document.addEventListener('securitypolicyviolation', (e) => seen.push(e.violatedDirective));
      const b = document.createElement('button');
      b.setAttribute('onclick', 'window.zavRan = 1');
      document.body.appendChild(b);
      setTimeout(() => b.click(), 0);
      await new Promise((r) => setTimeout(r, 300));
      b.remove();
      return { seen, ran: window.zavRan || 0 };`);
    assert.deepEqual(policy, { seen: ['script-src-attr'], ran: 0 });
    assert.deepEqual(page.size, [1366, 800]);
  });

  test('keeps web data across starts (IndexedDB and localStorage persist)', async () => {
    await desk.eval(`localStorage.setItem('zav_probe', 'kept');
      await new Promise((ok, bad) => {
        const r = indexedDB.open('zav_probe_db', 1);
        r.onupgradeneeded = () => r.result.createObjectStore('s');
        r.onsuccess = () => { const tx = r.result.transaction('s', 'readwrite');
          tx.objectStore('s').put('kept', 1); tx.oncomplete = () => { r.result.close(); ok(); }; tx.onerror = bad; };
        r.onerror = bad;
      });`);
    await desk.stop(); // SIGTERM, as a logout or shutdown sends it
    assert.doesNotMatch(desk.output(), /CRITICAL|WARNING/, 'stopping prints no GTK assertion');
    desk = await startDesktop({ wm: true, env: cups.env, home: home.dir });
    await desk.waitFor(booted);
    const kept = await desk.eval(`const ls = localStorage.getItem('zav_probe');
      const idb = await new Promise((ok, bad) => {
        const r = indexedDB.open('zav_probe_db', 1);
        r.onsuccess = () => { const g = r.result.transaction('s').objectStore('s').get(1);
          g.onsuccess = () => { r.result.close(); ok(g.result); }; g.onerror = bad; };
        r.onerror = bad;
      });
      return [ls, idb];`);
    assert.deepEqual(kept, ['kept', 'kept']);
  });

  test('a second start un-minimises the running window, opens nothing and exits 0', async () => {
    const before = await desk.cmd('state');
    await desk.cmd('iconify');
    for (let i = 0; i < 50 && !(await desk.cmd('state')).iconified; i++) await sleep(100);
    assert.equal((await desk.cmd('state')).iconified, true);
    assert.equal(await desk.second(), 0);
    let now;
    for (let i = 0; i < 50; i++) {
      now = await desk.cmd('state');
      if (!now.iconified) break;
      await sleep(100);
    }
    assert.equal(now.iconified, false);
    assert.equal(now.toplevels, before.toplevels);
  });

  test('never navigates away from its own origin', async () => {
    await desk.eval(`location.href = 'http://127.0.0.1:9/elsewhere'; await new Promise(r => setTimeout(r, 300));`);
    assert.equal(await desk.eval('return location.href'), 'zav://localhost/index.html');
  });

  test('window.print() prints at once to the default printer, with no dialog', async () => {
    await desk.eval(`ZAVStorage.setPrinter('', 'driver')`);
    const before = await desk.cmd('state');
    await desk.eval(printReceipt);
    const [job] = await office.waitForJobs(1, 60000);
    assert.equal(job.subarray(0, 5).toString(), '%PDF-');
    assert.equal((await desk.cmd('state')).toplevels, before.toplevels);
  });
});

test('a window that cannot open says so and exits 1', async () => {
  const home = tempDir('zav-nodisplay-');
  const env = homeEnv(home.dir, { DISPLAY: ':99999', XDG_RUNTIME_DIR: home.dir, GDK_BACKEND: 'x11' });
  delete env.WAYLAND_DISPLAY;
  const p = spawn(HOST_BIN, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let err = '';
  p.stderr.on('data', (c) => {
    err += c;
  });
  const code = await new Promise((r) => p.on('exit', r));
  home.cleanup();
  assert.equal(code, 1);
  assert.match(err, /error while running ZAV POS/);
});

test('window.print() goes to the printer chosen for driver printing, not the default', async () => {
  const cups = await startCups();
  const home = tempDir('zav-chosen-');
  let desk;
  try {
    const chosen = await cups.addRawQueue('Counter');
    const other = await cups.addRawQueue('Backroom');
    cups.setDefault('Backroom');
    const dir = join(home.dir, '.config', 'com.zav.pos.desktop');
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, 'zav-config.json'), JSON.stringify({ printer: 'Counter', pmode: 'driver' }));
    desk = await startDesktop({ env: cups.env, home: home.dir });
    await desk.waitFor(booted);
    await desk.eval(printReceipt);
    const [job] = await chosen.waitForJobs(1, 60000);
    assert.equal(job.subarray(0, 5).toString(), '%PDF-');
    assert.equal(other.jobs.length, 0);
  } finally {
    await desk?.stop();
    await cups.stop();
    home.cleanup();
  }
});
