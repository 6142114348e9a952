// Printing in a real browser against the host's browser mode and a private
// CUPS daemon: a receipt in raw thermal mode reaches the printer's socket as
// one ESC/POS raster job; every other case ends in the page's print, which in
// a browser is the dialog.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startPrintingHostAndBrowser, stopPrintingHostAndBrowser } from '../support/browser.js';
import { createOwner, runScript, waitToast } from '../support/app-page.js';
import { CASH_SALE, MANGO_JUICE, printStoredSaleScript } from '../support/sales.js';
import { parseJob } from '../support/escpos-job.js';

let cups;
let sink;
let host;
let browser;
before(async () => {
  ({ cups, sink, host, browser } = await startPrintingHostAndBrowser());
});
after(() => stopPrintingHostAndBrowser({ cups, host, browser }));

const SALE = {
  ...CASH_SALE,
  items: [
    { product: MANGO_JUICE, ctn: 0, pcs: 23 },
    { product: { ...MANGO_JUICE, id: 8, name: 'Orange Juice 1L' }, ctn: 2, pcs: 0 },
  ],
  subtotal: 470,
  ltoDiscount: 42.3,
  cashDiscount: 4.7,
  totalPayable: 423,
};

/**
 * A booted page whose host printer choice and paper size are set, with the
 * page's print and the renderer observed: `__printed` holds the container's
 * text at each print() call, `__canvases` each rendered canvas size.
 */
async function openApp({ printer, paperSize }) {
  const page = await newPage(browser);
  await page.goto(host.url);
  await page.waitForFunction(
    () => window.zavBoot && window.zavBoot.phase !== 'loading' && window.zavBoot.phase !== 'idle',
  );
  await page.evaluate(
    ({ printer: p, paperSize: size }) => {
      window.ZAVStorage.setPrinter(p);
      // Seeded as stored; saving is for a signed-in administrator.
      localStorage.setItem('zav_print_settings', JSON.stringify({ paperSize: size }));
      window.applyPrintSettings();
      window.__printed = [];
      window.print = () => window.__printed.push(document.getElementById('printable-invoice').innerText);
      window.__canvases = [];
      const render = window.html2canvas;
      window.html2canvas = async (el, opts) => {
        const canvas = await render(el, opts);
        window.__canvases.push({ width: canvas.width, height: canvas.height });
        return canvas;
      };
    },
    { printer, paperSize },
  );
  return page;
}

/** Stores the sale and prints it from the stored record, as the sale commit does. */
const printStoredSale = (page, sale = SALE) => runScript(page, printStoredSaleScript(sale));

// Long names and five-digit amounts: what breaks a narrow receipt first.
const TEA = {
  id: 9,
  name: 'Premium Basmati Rice 5kg Bag (Super Kernel)',
  piecesPerCarton: 12,
  basePricePiece: 1275.5,
  desiredPriceCarton: 15000,
  desiredPricePiece: 1260,
  costPrice: 900,
};
const WIDE_SALE = {
  ...SALE,
  items: [
    { product: TEA, ctn: 0, pcs: 23 },
    { product: { ...TEA, id: 10, name: 'Tea 950g' }, ctn: 11, pcs: 7 },
  ],
  subtotal: 0,
  ltoDiscount: 0,
  cashDiscount: 0,
  totalPayable: 0,
};

const blackDots = (bands) =>
  bands.reduce(
    (n, b) =>
      n +
      b.data.reduce((m, byte) => {
        let v = byte;
        let c = 0;
        while (v) {
          c += v & 1;
          v >>= 1;
        }
        return m + c;
      }, 0),
    0,
  );

/** The job's dots: `dot(x, y)` is 1 where the printer burns. */
function rasterDots(bands) {
  const rows = bands.flatMap((b) =>
    Array.from({ length: b.lines }, (_, i) => b.data.subarray(i * b.bytesPerLine, (i + 1) * b.bytesPerLine)),
  );
  return (x, y) => (rows[y][x >> 3] >> (7 - (x & 7))) & 1;
}

/**
 * A sign glyph read back from the dots inside its box: its bar is the widest
 * run of any row, and a plus has dots over and under the bar's columns.
 */
function signShape(dot, box) {
  const x0 = Math.floor(box.left);
  const x1 = Math.ceil(box.right);
  const rows = [];
  for (let y = Math.floor(box.top); y < Math.ceil(box.bottom); y++) {
    rows.push(Array.from({ length: x1 - x0 }, (_, i) => (dot(x0 + i, y) ? '#' : '.')).join(''));
  }
  let bar = { row: -1, from: 0, length: 0 };
  rows.forEach((r, row) => {
    for (const m of r.matchAll(/#+/g)) if (m[0].length > bar.length) bar = { row, from: m.index, length: m[0].length };
  });
  const inBar = (r) => r.slice(bar.from, bar.from + bar.length).includes('#');
  return {
    bar: bar.length >= 3,
    over: rows.slice(0, Math.max(0, bar.row)).some(inBar),
    under: rows.slice(bar.row + 1).some(inBar),
    picture: rows.join('\n'),
  };
}

// Free pieces given with the first line, as the sale commit stores them.
const FREE_SALE = { ...SALE, freePiecesApplied: [{ productId: 7, qty: 3 }] };

describe('raw thermal printing', () => {
  test('a stored sale on 80 mm paper reaches the printer as one raster job the size of the receipt', async () => {
    const before = sink.jobs.length;
    const page = await openApp({ printer: 'receipt [thermal direct]', paperSize: 'Thermal-80' });
    await printStoredSale(page);
    await sink.waitForJobs(before + 1);
    const job = sink.jobs[before];

    const [canvas] = await page.evaluate(() => window.__canvases);
    const height = Math.round((canvas.height * 576) / canvas.width);
    const bands = parseJob(job);
    assert.ok(
      bands.every((b) => b.bytesPerLine === 72),
      '576 dots = 72 bytes a line',
    );
    assert.ok(bands.slice(0, -1).every((b) => b.lines === 200) && bands.at(-1).lines <= 200, 'bands of 200 lines');
    assert.equal(
      bands.reduce((n, b) => n + b.lines, 0),
      height,
      'as tall as the rendered receipt',
    );
    assert.equal(job.length, 2 + bands.length * 8 + 72 * height + 7);
    const share = blackDots(bands) / (576 * height);
    assert.ok(share > 0.01 && share < 0.5, `printed text, not a blank or solid page (${share})`);

    // Printed by the raster alone: no dialog, the container hidden again.
    await page.waitForFunction(() => document.getElementById('printable-invoice').style.display === 'none');
    assert.deepEqual(await page.evaluate(() => window.__printed), []);
    assert.equal(sink.jobs.length, before + 1, 'exactly one job');
    assert.deepEqual(page.errors, []);
  });

  // One bit a dot: a stroke the renderer draws grey falls under the threshold,
  // and a slanted plus came out as "-3 PCS".
  test('on 80 mm paper the free pieces given print with a whole plus sign; a minus in its place reads as one', async () => {
    const page = await openApp({ printer: 'receipt [thermal direct]', paperSize: 'Thermal-80' });
    // The receipt copy as the renderer receives it: the sign set to `__sign`,
    // its box kept in dots.
    await page.evaluate(() => {
      const render = window.html2canvas;
      window.html2canvas = (el, opts) => {
        const text = el.querySelector('.mc-free-given').firstChild;
        const at = text.data.indexOf('+3 PCS of Mango Juice 250ml');
        text.replaceData(at, 1, window.__sign);
        const range = document.createRange();
        range.setStart(text, at);
        range.setEnd(text, at + 1);
        const g = range.getBoundingClientRect();
        const h = el.getBoundingClientRect();
        const k = opts.scale;
        window.__box = {
          left: (g.left - h.left) * k,
          right: (g.right - h.left) * k,
          top: (g.top - h.top) * k,
          bottom: (g.bottom - h.top) * k,
        };
        return render(el, opts);
      };
    });
    const read = async (sign) => {
      const before = sink.jobs.length;
      await page.evaluate((s) => {
        window.__sign = s;
      }, sign);
      await printStoredSale(page, FREE_SALE);
      await sink.waitForJobs(before + 1);
      const { picture, ...shape } = signShape(
        rasterDots(parseJob(sink.jobs[before])),
        await page.evaluate(() => window.__box),
      );
      return { shape, picture };
    };
    const plus = await read('+');
    assert.deepEqual(
      plus.shape,
      { bar: true, over: true, under: true },
      `the plus keeps its upright stroke:\n${plus.picture}`,
    );
    const minus = await read('\u2212');
    assert.deepEqual(
      minus.shape,
      { bar: true, over: false, under: false },
      `the minus is a bar alone:\n${minus.picture}`,
    );
    assert.deepEqual(page.errors, []);
  });

  for (const [paperSize, width] of [
    ['Thermal-80', 420],
    ['Thermal-58', 300],
  ]) {
    test(`on ${paperSize} every line's name has a row of its own and no figure breaks over two lines`, async () => {
      const before = sink.jobs.length;
      const page = await openApp({ printer: 'receipt [thermal direct]', paperSize });
      // The receipt copy as the renderer receives it.
      await page.evaluate(() => {
        const render = window.html2canvas;
        window.html2canvas = (el, opts) => {
          const lines = (cell) => {
            const r = document.createRange();
            r.selectNodeContents(cell);
            return new Set([...r.getClientRects()].map((x) => Math.round(x.top))).size;
          };
          const visible = (q) => [...el.querySelectorAll(q)].filter((x) => x.getClientRects().length > 0);
          window.__layout = {
            width: el.getBoundingClientRect().width,
            overflow: el.scrollWidth - el.clientWidth,
            broken: visible('.mc-items-table td.num')
              .filter((c) => lines(c) > 1)
              .map((c) => c.textContent),
            names: visible('.mc-items-table tr.mc-name-row').map((r) => r.textContent),
            nameCells: visible('.mc-items-table tr:not(.mc-name-row) > td.mc-desc').length,
          };
          return render(el, opts);
        };
      });
      await printStoredSale(page, WIDE_SALE);
      await sink.waitForJobs(before + 1);
      const layout = await page.evaluate(() => window.__layout);
      assert.equal(layout.width, width);
      assert.deepEqual(layout.names, ['Tea 950g', 'Premium Basmati Rice 5kg Bag (Super Kernel)']);
      assert.equal(layout.nameCells, 0, 'the name column gives its width to the figures');
      assert.deepEqual(layout.broken, [], 'figures on one line');
      assert.ok(layout.overflow <= 0, `nothing runs past the paper (${layout.overflow}px)`);
    });
  }

  test('elements marked no-print never reach the raster', async () => {
    const before = sink.jobs.length;
    const page = await openApp({ printer: 'receipt [thermal direct]', paperSize: 'Thermal-58' });
    const ok = await page.evaluate(() => {
      const box = document.createElement('div');
      box.innerHTML =
        '<div class="no-print" style="height:120px;background:#000"></div><div style="height:40px"></div>';
      return window.zavBtPrint(box);
    });
    assert.equal(ok, true);
    await sink.waitForJobs(before + 1);
    const bands = parseJob(sink.jobs[before]);
    assert.ok(
      bands.every((b) => b.bytesPerLine === 48),
      '384 dots = 48 bytes a line',
    );
    assert.equal(blackDots(bands), 0);
  });

  test('a printer the host cannot reach is reported, and the dialog prints instead', async () => {
    const before = sink.jobs.length;
    const page = await openApp({ printer: 'ghost [thermal direct]', paperSize: 'Thermal-80' });
    await printStoredSale(page);
    await waitToast(page, 'Bluetooth print failed');
    await page.waitForFunction(() => window.__printed.length === 1);
    assert.match((await page.evaluate(() => window.__printed))[0], /ZAV-\d+[\s\S]*Total To Pay:/);
    assert.equal(sink.jobs.length, before);
  });
});

describe('driver printing and the dialog', () => {
  for (const [name, printer, paperSize] of [
    ['with no printer stored', '', 'Thermal-80'],
    ['a raw printer with A4 paper', 'receipt [thermal direct]', 'A4'],
  ]) {
    test(`${name}, the invoice goes to the page's print and never to the raw queue`, async () => {
      const before = sink.jobs.length;
      const page = await openApp({ printer, paperSize });
      const key = await printStoredSale(page);
      await page.waitForFunction(() => window.__printed.length > 0);
      const [printed] = await page.evaluate(() => window.__printed);
      assert.match(printed, new RegExp(`INVOICE\\s+# ZAV-${key}`));
      assert.match(printed, /Walk-in Customer/);
      assert.match(printed, /Total To Pay:\s+423\.00/);
      assert.equal(await page.evaluate(() => document.getElementById('printable-invoice').dataset.paper), paperSize);
      await page.waitForFunction(() => document.getElementById('printable-invoice').style.display === 'none');
      assert.deepEqual(await page.evaluate(() => window.__canvases), [], 'no raster was drawn');
      assert.equal(sink.jobs.length, before);
      assert.equal(await page.evaluate(() => window.__printed.length), 1);
    });
  }

  test("the settings record's support number is the QR code's chat link; without one there is no QR block", async () => {
    const page = await openApp({ printer: '', paperSize: 'A4' });
    const qrAfterPrint = async (contact) => {
      await page.evaluate(async (c) => {
        const rec = (await window.dbTx('settings', 'readonly', (s) => s.get(1))) || { id: 1 };
        await window.dbTx('settings', 'readwrite', (s) => s.put({ ...rec, id: 1, supportContact: c }));
        window.__printed = [];
      }, contact);
      await printStoredSale(page);
      await page.waitForFunction(() => window.__printed.length > 0);
      return page.evaluate(() => {
        const qr = document.querySelector('#printable-invoice #qrcode');
        return (
          qr && {
            link: qr.title,
            drawn: Boolean(qr.querySelector('img, canvas')),
            text: qr.nextElementSibling.textContent,
          }
        );
      });
    };
    assert.deepEqual(await qrAfterPrint('+92 300 1234567'), {
      link: 'https://wa.me/923001234567',
      drawn: true,
      text: 'Need assistance? Scan the QR code',
    });
    assert.equal(await qrAfterPrint(''), null);
    assert.deepEqual(page.errors, []);
  });

  test('a slimmed invoice is refused with the settled-history message and nothing prints', async () => {
    const page = await openApp({ printer: '', paperSize: 'A4' });
    await page.evaluate(() => window.printInvoice({ id: 9, slimmed: true, itemCount: 3, totalPayable: 10 }, 9));
    await waitToast(page, 'This invoice is settled history.');
    assert.deepEqual(await page.evaluate(() => window.__printed), []);
  });
});

describe('the Print Settings screen', () => {
  test('each change is stored and applied at once; the printer box lists both modes; reset restores the defaults', async () => {
    cups.setDefault('receipt'); // earlier prints may have made it the default already
    const page = await openApp({ printer: '', paperSize: 'A4' });
    await createOwner(page);
    await page.click('.menu-item[data-view="print-settings"]');
    await page.locator('#view-print-settings.active').waitFor();
    const stored = () => page.evaluate(() => JSON.parse(localStorage.getItem('zav_print_settings')));
    const sheet = () => page.evaluate(() => document.getElementById('dynamic-print-css').textContent);

    assert.equal(await page.inputValue('#ps-paper-size'), 'A4');
    assert.equal(await page.locator('#ps-custom-size-wrap').isHidden(), true);
    await page.selectOption('#ps-paper-size', 'Custom');
    assert.equal(await page.locator('#ps-custom-size-wrap').isVisible(), true);
    await page.fill('#ps-custom-width', '100');
    await page.fill('#ps-custom-height', '150');
    assert.match(await sheet(), /@page \{ size: 100mm 150mm;/);
    await page.selectOption('#ps-orientation', 'landscape');
    assert.match(await sheet(), /@page \{ size: 150mm 100mm;/);
    await page.locator('#ps-scale').fill('150');
    assert.equal(await page.textContent('#ps-scale-value'), '150%');
    await page.selectOption('#ps-density', 'compact');
    await page.uncheck('#ps-show-qr');
    assert.deepEqual(
      (({ paperSize, customWidth, customHeight, orientation, scale, density, showQR }) => ({
        paperSize,
        customWidth,
        customHeight,
        orientation,
        scale,
        density,
        showQR,
      }))(await stored()),
      {
        paperSize: 'Custom',
        customWidth: '100',
        customHeight: '150',
        orientation: 'landscape',
        scale: 150,
        density: 'compact',
        showQR: false,
      },
    );
    assert.match(await sheet(), /#printable-invoice \{ font-size: 12px; width: 100%; \}/);

    const select = page.locator('#zav-printer-select');
    await page.locator('#zav-printer-box').waitFor();
    await page.waitForFunction(() => document.querySelectorAll('#zav-printer-select option').length >= 3);
    assert.deepEqual(await select.locator('option').allTextContents(), [
      'System default printer',
      'receipt (default)',
      'receipt [thermal direct]',
    ]);
    // A browser opens its own print dialog: the hint must not promise none.
    assert.match(await page.textContent('#zav-printer-hint'), /^The browser asks where to print/);
    await select.selectOption('receipt [thermal direct]');
    await waitToast(page, 'Printer saved.');
    assert.equal(await page.evaluate(() => window.ZAVStorage.getPrinter()), 'receipt [thermal direct]');

    await page.click('#ps-reset-btn');
    await page.click('#rw-proceed');
    await page.waitForFunction(() => localStorage.getItem('zav_print_settings') === null);
    assert.equal(await page.inputValue('#ps-paper-size'), 'A4');
    assert.equal(await page.textContent('#ps-scale-value'), '100%');
    assert.equal(await page.isChecked('#ps-show-qr'), true);
    assert.deepEqual(page.errors, []);
  });
});
