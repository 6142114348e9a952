// The totals panel in a real browser: the POS cart priced and shown row by row.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { launchBrowser, newPage } from '../../support/browser.js';
import { taxModeBadgeHtml } from '../../../app/selling/cart-totals.js';

const root = fileURLToPath(new URL('../../../', import.meta.url));

test('tax badge of lists', () => {
  const cases = [
    [
      { taxMode: 'inclusive', taxRate: 0.025, taxGroupName: 'GST <A>' },
      '<span class="zav-tax-badge zav-tax-incl" title="Including Tax (GST &lt;A&gt;)">Incl Tax</span>',
    ],
    [
      { taxMode: 'exclusive', taxRatePct: 0.5 },
      '<span class="zav-tax-badge zav-tax-excl" title="Excluding Tax">Excl Tax</span>',
    ],
    [
      { taxMode: 'inclusive', taxRate: 0 },
      '<span class="zav-tax-badge zav-tax-none" title="No tax applied">No Tax</span>',
    ],
    [
      { taxMode: 'disabled', taxRate: 0.025 },
      '<span class="zav-tax-badge zav-tax-none" title="No tax applied">No Tax</span>',
    ],
    [{}, '<span class="zav-tax-badge zav-tax-none" title="No tax applied">No Tax</span>'],
  ];
  for (const [record, html] of cases) assert.equal(taxModeBadgeHtml(record), html);
});

describe('cart totals panel', () => {
  let browser;
  let page;
  before(async () => {
    const bundle = await build({
      stdin: {
        contents: `import * as totals from './app/selling/cart-totals.js';
          import { on, EVENTS } from './app/lib/events.js';
          import { setPosStateSource } from './app/store/pricing.js';
          import { state } from './app/store/state.js';
          import { setTaxEnabled } from './app/store/tax.js';
          window.T = { totals, on, EVENTS, setPosStateSource, state, setTaxEnabled };`,
        resolveDir: root,
      },
      bundle: true,
      format: 'iife',
      write: false,
    });
    browser = await launchBrowser();
    page = await newPage(browser);
    await page.setContent(
      '<html><body><button id="pos-b2c-toggle">B2C</button><div id="pos-totals"></div></body></html>',
    );
    await page.addScriptTag({ content: bundle.outputFiles[0].text });
    await page.evaluate(() => {
      const TEA = {
        id: 1,
        name: 'Tea',
        piecesPerCarton: 10,
        costPrice: 70,
        basePricePiece: 100,
        desiredPriceCarton: 950,
        desiredPricePiece: 95,
      };
      Object.assign(window.T.state, {
        currencySymbol: 'Rs',
        productsList: [TEA],
        customersList: [{ id: 11, name: 'Two Percent', discountPct: 2 }],
        ltoPromos: [
          { id: 5, productId: 1, type: 'CartonDiscount', requiredCartons: 3, ctnOffAmount: 15, status: 'Active' },
        ],
        taxConfig: { taxMode: 'exclusive', taxGroups: [{ id: 1, name: 'G', rate: 2.5 }], walkInTaxGroupId: 1 },
      });
      window.pos = {
        cart: [{ product: TEA, ctn: 5, pcs: 0 }],
        customerId: 11,
        paymentMethod: 'Cash',
        isCreditNoteMode: false,
      };
      window.hints = [];
      window.T.setPosStateSource(() => window.pos);
      window.T.on(window.T.EVENTS.cartTotals, (total) => window.hints.push(total));
      window.toasts = [];
      window.redraws = 0;
      window.T.on(window.T.EVENTS.notice, (msg, kind, ms) => window.toasts.push([msg, kind, ms]));
      window.T.on(window.T.EVENTS.priceModeChanged, () => {
        window.redraws += 1;
        window.T.totals.zavB2CUI();
      });
    });
  });
  after(async () => {
    await browser?.close();
  });

  // Every row as [label, value] when shown.
  const rows = () =>
    page.evaluate(() =>
      [...document.querySelectorAll('#pos-totals [data-row]')]
        .filter((r) => r.style.display !== 'none')
        .map((r) => [
          r.querySelector('.pos-tot-label').textContent,
          r.querySelector('.pos-tot-value')?.textContent ?? 'input',
        ]),
    );

  test('an invoice: every row and label, tax rows hidden while the module is off', async () => {
    await page.evaluate(() => window.T.totals._doCartCalc());
    assert.deepEqual(await rows(), [
      ['Subtotal', 'Rs 5000.00'],
      ['LTO Promo Savings', 'Rs 200.00'],
      ['Carton Deal', 'Rs 75.00'],
      ['Cash Purchase Disc (1%):', 'Rs 50.00'],
      ['Wholesale Disc (2%):', 'Rs 100.00'],
      ['Special Discount', 'input'],
      ['Total To Pay', 'Rs 4575.00'],
      ['Real-time Profit', '23.5% (Rs 1075.00)'],
    ]);
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('zav-tax-off')), true);
    assert.deepEqual(await page.evaluate(() => window.hints), [4575]);
  });

  test('a typed special discount recomputes 80 ms after the last key and counts up to the new total', async () => {
    await page.fill('#pos-special-discount', '4600');
    await page.waitForFunction(
      () => document.querySelector('[data-row="total"] .pos-tot-value').textContent === 'Rs 0.00',
    );
    const profit = await page.textContent('[data-row="profit"] .pos-tot-value');
    assert.equal(profit, '0% (Rs -3525.00)');
    assert.match(await page.getAttribute('[data-row="profit"] .pos-tot-value', 'style'), /danger/);
    // What a commit reads is what the panel shows.
    assert.deepEqual(
      await page.evaluate(() => {
        const t = window.T.totals.zavCartTotalsNow();
        return [t.billTotal, t.specialDiscount, t.total, t.profit];
      }),
      [4575, 4600, 0, -3525],
    );
    await page.fill('#pos-special-discount', '');
  });

  test('credit note mode: no special discount, the reversal value instead of the total', async () => {
    await page.evaluate(() => {
      window.pos.isCreditNoteMode = true;
      window.pos.customerId = null;
      window.T.totals._doCartCalc();
    });
    const shown = await rows();
    assert.deepEqual(shown.slice(-2), [
      ['Credit Note Value (Reversal)', '-Rs 4675.00'],
      ['Real-time Profit', '25.1% (Rs 1175.00)'],
    ]);
    assert.equal(
      shown.some(([label]) => label === 'Special Discount' || label === 'Total To Pay'),
      false,
    );
    assert.equal(
      shown.some(([label]) => label.startsWith('Wholesale')),
      false,
    );
  });

  test('with the tax module on: the tax row and the tax mode row', async () => {
    await page.evaluate(() => {
      window.T.setTaxEnabled(true);
      Object.assign(window.pos, { isCreditNoteMode: false, customerId: null });
      window.T.totals._doCartCalc();
    });
    await page.waitForFunction(
      () => document.querySelector('[data-row="total"] .pos-tot-value').textContent === 'Rs 4791.88',
    );
    const shown = await rows();
    assert.deepEqual(
      shown.filter(([label]) => label.startsWith('Tax')),
      [
        ['Tax (G) (2.50%):', 'Rs 116.88'],
        ['Tax Mode (Staff Only):', 'Excluding Tax (G)'],
      ],
    );
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains('zav-tax-off')), false);
    await page.evaluate(() => window.T.setTaxEnabled(false));
  });

  test('the B2C toggle: flips, refuses while editing or for Individual customers', async () => {
    const button = () =>
      page.evaluate(() => {
        const b = document.getElementById('pos-b2c-toggle');
        return [b.classList.contains('active'), b.classList.contains('locked'), b.title];
      });
    await page.evaluate(() => {
      window.T.state.customersList.push({ id: 13, name: 'Person', type: 'Individual' });
      Object.assign(window.pos, { customerId: null, editingInvoice: null });
      window.T.totals.toggleB2CMode();
    });
    assert.deepEqual(await button(), [true, false, 'B2C pricing: ON']);
    await page.evaluate(() => {
      window.pos.editingInvoice = { priceMode: 'NORMAL' };
      window.T.totals.toggleB2CMode();
      window.T.totals.zavB2CUI();
    });
    assert.deepEqual(await button(), [false, true, 'B2C pricing: OFF (fixed for this invoice)']);
    await page.evaluate(() => {
      Object.assign(window.pos, { editingInvoice: null, customerId: 13 });
      window.T.totals.zavB2CCustChanged();
      window.T.totals.toggleB2CMode();
      window.T.totals.toggleB2CMode();
    });
    assert.deepEqual(await button(), [true, true, 'B2C pricing: ON (Individual customer)']);
    assert.deepEqual(await page.evaluate(() => window.toasts), [
      ['This invoice keeps the price mode it was created with.', 'info', 3500],
      ['Individual customers always use B2C pricing.', 'info', 3500],
      ['Individual customers always use B2C pricing.', 'info', 3500],
    ]);
    // Customer changes that switch B2C redraw the cart; others only the button.
    const redraws = () => page.evaluate(() => window.redraws);
    await page.evaluate(() => {
      window.pos.customerId = null;
      window.T.totals.zavB2CCustChanged();
      window.T.totals.toggleB2CMode();
    });
    assert.deepEqual(await button(), [false, false, 'B2C pricing: OFF']);
    const before = await redraws();
    await page.evaluate(() => {
      window.pos.customerId = 11;
      window.T.totals.zavB2CCustChanged();
    });
    assert.equal(await redraws(), before);
    await page.evaluate(() => {
      window.pos.customerId = 13;
      window.T.totals.zavB2CCustChanged();
    });
    assert.equal(await redraws(), before + 1);
    await page.evaluate(() => {
      window.pos.customerId = null;
      window.T.totals.zavB2CCustChanged();
    });
    assert.equal(await redraws(), before + 2);
    assert.deepEqual(await button(), [false, false, 'B2C pricing: OFF']);
  });

  test('an empty cart hides the carton deal and wholesale rows', async () => {
    await page.evaluate(() => Object.assign(window.pos, { cart: [], customerId: 11, isCreditNoteMode: false }));
    await page.evaluate(() => window.T.totals._doCartCalc());
    await page.waitForFunction(
      () => document.querySelector('[data-row="total"] .pos-tot-value').textContent === 'Rs 0.00',
    );
    const labels = (await rows()).map(([label]) => label);
    assert.deepEqual(labels, [
      'Subtotal',
      'LTO Promo Savings',
      'Cash Purchase Disc (1%):',
      'Special Discount',
      'Total To Pay',
      'Real-time Profit',
    ]);
    assert.deepEqual(page.errors, []);
  });
});
