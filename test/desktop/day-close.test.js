// A day in the real window: the float typed at the first sign-in, a sale,
// the close with the counted drawer, and its Z report printed to the default
// CUPS queue without a dialog.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';
import { startCups } from '../support/cups.js';
import { tempDir } from '../support/paths.js';
import { TEA } from '../support/catalog.js';

let cups;
let office;
let desk;
let scratch;
before(async () => {
  scratch = tempDir('zav-dayclose-');
  cups = await startCups();
  office = await cups.addRawQueue('Office');
  cups.setDefault('Office');
  desk = await startDesktop({ wm: true, env: cups.env });
  await createOwnerInWindow(desk);
});
after(async () => {
  await desk?.stop();
  await cups?.stop();
  scratch?.cleanup();
});

const click = (selector) => desk.eval(`document.querySelector(${JSON.stringify(selector)}).click(); return true;`);
const barIs = (state) =>
  desk.waitFor(`return !!document.querySelector('#pos-day-bar[data-state="${state}"]:not([aria-busy])')`);

test('open with a float, sell, close with the counted drawer and print its Z report', async () => {
  await barIs('ask');
  await desk.eval(`document.getElementById('day-float').focus(); return true;`);
  await desk.type('2500');
  await desk.key('Return');
  await barIs('open');

  await desk.eval(`await dbTx('products', 'readwrite', (s) => s.put(${JSON.stringify(TEA)})); await renderPOS();`);
  await desk.waitFor('return window.productsList.some((p) => p.id === 1)');
  await desk.eval(`addToCart(productsList.find((p) => p.id === 1)); updateCartQty(0, 'pcs', 5); completeSale();`);
  await desk.waitFor('return window.cart.length === 0');
  await office.waitForJobs(1, 60000);

  await click('#day-close-btn');
  await desk.waitFor(`return (document.getElementById('dc-expected')?.textContent || '').includes('3000.00')`);
  await desk.eval(`document.getElementById('dc-counted').focus(); return true;`);
  await desk.type('3000');
  await desk.waitFor(`return document.getElementById('dc-diff').dataset.diff === '0'`);
  const before = await desk.cmd('state');
  await click('#dc-confirm');
  const [, job] = await office.waitForJobs(2, 60000);
  await barIs('closed');
  assert.equal(job.subarray(0, 5).toString(), '%PDF-');
  assert.equal((await desk.cmd('state')).toplevels, before.toplevels, 'no print dialog');
  const file = join(scratch.dir, 'day-close.pdf');
  writeFileSync(file, job);
  const printed = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }).normalize('NFKC');
  assert.match(printed, /Opening Float:\s+2500\.00/);
  assert.match(printed, /Expected in Drawer:\s+3000\.00/);
  assert.match(printed, /Counted:\s+3000\.00/);
  assert.match(printed, /Difference \(Balanced\):\s+0\.00/);

  const [session] = await desk.eval(`return dbTx('day_sessions', 'readonly', (s) => s.getAll());`);
  assert.deepEqual(
    [session.float, session.status, session.closes[0].expected, session.closes[0].counted],
    [2500, 'closed', 3000, 3000],
  );
});
