// A driver print from the real window is laid out on the shop's paper, turn
// and margins: the PDF that reaches the CUPS queue has that page size, and
// the printed marks stay inside the margins.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startDesktop } from '../support/desktop.js';
import { startCups } from '../support/cups.js';
import { tempDir } from '../support/paths.js';
import { CASH_SALE, printStoredSaleScript } from '../support/sales.js';

const PT_PER_MM = 72 / 25.4;

let cups;
let office;
let desk;
let scratch;
before(async () => {
  scratch = tempDir('zav-pdf-');
  cups = await startCups();
  office = await cups.addRawQueue('Office');
  desk = await startDesktop({ wm: true, env: cups.env });
  await desk.waitFor(
    'return !!(window.zavBoot && window.zavBoot.phase !== "loading" && window.zavBoot.phase !== "idle" && window.printInvoice)',
  );
  await desk.eval('ZAVStorage.setPrinter("Office"); return true;');
});
after(async () => {
  await desk?.stop();
  await cups?.stop();
  scratch?.cleanup();
});

/** Runs `print` in the page and saves the PDF job it sends to the queue; returns the file. */
async function nextJob(print) {
  const n = office.jobs.length + 1;
  await desk.eval(print);
  const job = (await office.waitForJobs(n, 60000))[n - 1];
  assert.equal(job.subarray(0, 5).toString(), '%PDF-');
  const file = join(scratch.dir, `job-${n}.pdf`);
  writeFileSync(file, job);
  return file;
}

/** [width, height] of the first page in pt. */
function mediaBox(file) {
  const info = execFileSync('pdfinfo', ['-box', '-f', '1', '-l', '1', file], { encoding: 'utf8' });
  const m = /MediaBox:\s+([\d.-]+)\s+([\d.-]+)\s+([\d.-]+)\s+([\d.-]+)/.exec(info);
  assert.ok(m, info);
  const [x0, y0, x1, y1] = m.slice(1).map(Number);
  return [x1 - x0, y1 - y0];
}

/** [left, bottom, right, top] in pt of everything drawn on the first page. */
function inkBox(file) {
  const gs = spawnSync(
    'gs',
    ['-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=bbox', '-dFirstPage=1', '-dLastPage=1', file],
    { encoding: 'utf8' },
  );
  assert.equal(gs.status, 0, gs.stderr);
  // The bbox device reports on stderr.
  const m = /%%HiResBoundingBox:\s+([\d.-]+)\s+([\d.-]+)\s+([\d.-]+)\s+([\d.-]+)/.exec(gs.stderr);
  assert.ok(m, gs.stderr);
  return m.slice(1).map(Number);
}

const printWith = (settings) => `
  localStorage.setItem('zav_print_settings', JSON.stringify(${JSON.stringify(settings)}));
  window.applyPrintSettings();
  ${printStoredSaleScript(CASH_SALE)}`;
// window.print() with no prepPrint before it; the container stays shown
// until the job is in.
const BARE_PRINT = `
  const c = document.getElementById('printable-invoice');
  c.innerHTML = '<p>No page asked for</p>';
  c.style.display = 'block';
  window.print();
  return true;`;

const hide = () => desk.eval('document.getElementById("printable-invoice").style.display = "none"; return true;');
const waitHidden = () =>
  desk.waitFor('return document.getElementById("printable-invoice").style.display === "none"', 30000);
const margins = (mm) => ({ marginTop: mm, marginRight: mm, marginBottom: mm, marginLeft: mm });
const A5_LANDSCAPE = { paperSize: 'A5', orientation: 'landscape', ...margins(30) };

/** Within 1 pt: the PDF's page size is whole points. */
const near = (actual, want, what) =>
  assert.ok(Math.abs(actual - want) <= 1, `${what}: ${actual} pt, want ${want.toFixed(2)} pt`);

for (const c of [
  { name: 'A5 landscape with 30 mm margins', settings: A5_LANDSCAPE, mm: [210, 148], margin: 30 },
  {
    name: 'Thermal-80',
    settings: { paperSize: 'Thermal-80', orientation: 'portrait', ...margins(5) },
    mm: [80, 297],
    margin: 5,
  },
]) {
  test(`a driver print on ${c.name} has that page and keeps inside the margins`, async () => {
    const file = await nextJob(printWith(c.settings));
    await waitHidden();
    const [w, h] = c.mm.map((mm) => mm * PT_PER_MM);
    const [pw, ph] = mediaBox(file);
    near(pw, w, 'page width');
    near(ph, h, 'page height');
    const m = c.margin * PT_PER_MM;
    const [left, bottom, right, top] = inkBox(file);
    // The invoice spans the width between the margins; its first line sits
    // just under the top one.
    near(left, m, 'left edge of the ink');
    near(right, pw - m, 'right edge of the ink');
    assert.ok(
      top <= ph - m + 1 && top >= ph - m - 3 * PT_PER_MM,
      `top edge of the ink: ${top} pt, margin at ${(ph - m).toFixed(2)} pt`,
    );
    assert.ok(bottom >= m - 1, `ink below the bottom margin: ${bottom} pt`);
  });
}

test('the page is used once: a later print without prepPrint is on the default page', async () => {
  const fallback = mediaBox(await nextJob(BARE_PRINT));
  await hide();
  const a5 = mediaBox(await nextJob(printWith(A5_LANDSCAPE)));
  await waitHidden();
  assert.notDeepEqual(a5, fallback);
  assert.deepEqual(mediaBox(await nextJob(BARE_PRINT)), fallback);
  await hide();
});
