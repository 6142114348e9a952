// The owner's evening in the real window: after a sale on the POS screen
// the dashboard shows the day's figures and, while shown, redraws when the
// stock changes; the Z report of the day has the same numbers and is printed
// to the chosen CUPS queue without a dialog, moments after the sale's own
// print (whose end must not hide the Z report's page).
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
  scratch = tempDir('zav-zrep-');
  cups = await startCups();
  office = await cups.addRawQueue('Office');
  cups.setDefault('Office');
  desk = await startDesktop({ wm: true, env: cups.env });
  await createOwnerInWindow(desk);
  await desk.eval('ZAVStorage.setPrinter("Office"); return true;');
});
after(async () => {
  await desk?.stop();
  await cups?.stop();
  scratch?.cleanup();
});

const click = (selector) => desk.eval(`document.querySelector(${JSON.stringify(selector)}).click(); return true;`);
const amountOf = (id) =>
  desk.eval(`return Number(document.getElementById(${JSON.stringify(id)}).textContent.replace(/[^\\d.-]/g, ''));`);

let dash;

test('after a sale the dashboard shows the day’s figures', async () => {
  await desk.eval(`await dbTx('products', 'readwrite', (s) => s.put(${JSON.stringify(TEA)})); await renderPOS();`);
  await desk.waitFor('return window.productsList.some((p) => p.id === 1)');
  // 2 cartons and 3 pieces at 100 a piece, cash: 2700, profit 27 × 20.
  await desk.eval(
    `addToCart(productsList.find((p) => p.id === 1)); updateCartQty(0, 'ctn', 2); updateCartQty(0, 'pcs', 3);
     document.getElementById('pos-payment-method').value = 'Cash';
     document.getElementById('btn-complete-sale').click();`,
  );
  await desk.waitFor('return window.cart.length === 0');
  await office.waitForJobs(1, 60000); // the sale's invoice

  await click('.menu-item[data-view="dashboard"]');
  await desk.waitFor(
    'return document.getElementById("view-dashboard").classList.contains("active") && document.getElementById("dash-net-sales").textContent.trim().endsWith("2700.00")',
  );
  dash = {};
  for (const id of ['dash-gross-sales', 'dash-net-sales', 'dash-today-profit', 'dash-cash-drawer', 'dash-cash-only']) {
    dash[id] = await amountOf(id);
  }
  assert.deepEqual(dash, {
    'dash-gross-sales': 2700,
    'dash-net-sales': 2700,
    'dash-today-profit': 540,
    'dash-cash-drawer': 2700,
    'dash-cash-only': 2700,
  });
  // 33 pieces left: 2 cartons × 1200 + 9 × 100.
  assert.equal(await amountOf('dash-inventory-value'), 3300);
  assert.match(
    await desk.eval('return document.querySelector("#table-fast-selling tbody").textContent'),
    /Tea\s*27 Pcs/,
  );
});

test('shown in the window, the dashboard redraws after a stock change made elsewhere', async () => {
  await click('.menu-item[data-view="dashboard"]');
  await desk.waitFor(
    'return document.getElementById("view-dashboard").classList.contains("active") && document.getElementById("dash-net-sales").textContent.trim().endsWith("2700.00")',
  );
  // The change is written from the console only to make it.
  assert.equal(await desk.eval('return document.getElementById("dash-low-stock").textContent.trim()'), '0');
  await desk.eval(`const tea = await dbTx('products', 'readonly', (s) => s.get(1));
    await dbTx('products', 'readwrite', (s) => s.put({ ...tea, stock: 2 }));`);
  await desk.waitFor('return document.getElementById("dash-low-stock").textContent.trim() === "1"');
  assert.equal(await amountOf('dash-inventory-value'), 200);
  await desk.eval(`const tea = await dbTx('products', 'readonly', (s) => s.get(1));
    await dbTx('products', 'readwrite', (s) => s.put({ ...tea, stock: 33 }));`);
  await desk.waitFor('return document.getElementById("dash-low-stock").textContent.trim() === "0"');
});

test('the Z report of the day has the dashboard’s numbers and prints to the queue', async () => {
  assert.ok(dash, 'the dashboard was read');
  await click('.menu-item[data-view="reports"]');
  await desk.eval(`const type = document.getElementById('report-type');
    type.value = 'zreport'; type.dispatchEvent(new Event('change', { bubbles: true }));
    document.getElementById('report-generate').click();`);
  await desk.waitFor('return !!document.querySelector("#zreport-printable .zr-title")');
  const lines = await desk.eval(`const out = {};
    for (const l of document.querySelectorAll('#zreport-printable .zr-line')) {
      const label = l.querySelector('span').textContent.trim();
      if (!(label in out)) out[label] = Number(l.querySelector('strong').textContent.replace(/[^\\d.-]/g, ''));
    }
    out.inflows = Number(document.querySelector('#zreport-printable .zr-inflow-total').textContent.replace(/[^\\d.-]/g, ''));
    return out;`);
  assert.deepEqual(
    [lines['Gross Sales:'], lines['Net Sales:'], lines['Total Profit:'], lines['Total Cash:'], lines.inflows],
    [
      dash['dash-gross-sales'],
      dash['dash-net-sales'],
      dash['dash-today-profit'],
      dash['dash-cash-only'],
      dash['dash-cash-drawer'],
    ],
  );

  const before = await desk.cmd('state');
  const jobs = office.jobs.length;
  await click('#zreport-printable [data-zr="print"]');
  const job = (await office.waitForJobs(jobs + 1, 60000))[jobs];
  assert.equal(job.subarray(0, 5).toString(), '%PDF-');
  assert.equal((await desk.cmd('state')).toplevels, before.toplevels, 'no print dialog');
  const file = join(scratch.dir, 'z-report.pdf');
  writeFileSync(file, job);
  // NFKC undoes the typeface's ligatures ("ﬁ").
  const printed = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }).normalize('NFKC');
  assert.match(printed, /Z REPORT — PERIOD SUMMARY/);
  assert.match(printed, /Net Sales:\s+2700\.00/);
  assert.match(printed, /Total Cash:\s+2700\.00/);
  assert.match(printed, /Total Profit:\s+540\.00/);
  assert.doesNotMatch(printed, /Share via WhatsApp|Print Z Report/, 'the buttons are not printed');
});

test('the sales report of the day lists the sale with its total', async () => {
  await click('.menu-item[data-view="reports"]');
  await desk.eval(`const type = document.getElementById('report-type');
    type.value = 'sales'; type.dispatchEvent(new Event('change', { bubbles: true }));
    document.getElementById('report-generate').click();`);
  await desk.waitFor('return document.querySelectorAll("#reports-table tbody tr").length > 0');
  const rows = await desk.eval(
    'return [...document.querySelectorAll("#reports-table tbody tr")].map((r) => [...r.cells].map((c) => c.textContent.trim()));',
  );
  assert.equal(rows.length, 1);
  assert.match(rows[0][0], /^ZAV-/);
  assert.ok(
    rows[0].some((cell) => /2700\.00/.test(cell)),
    `the total is shown: ${rows[0].join(' | ')}`,
  );
});
