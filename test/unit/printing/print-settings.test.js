import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { MemoryStorage } from '../store/memory-storage.js';
import { state } from '../../../app/store/state.js';
import { PRINT_DEFAULTS, parsePrintSettings, buildPrintCss, baseFontPx } from '../../../app/printing/print-css.js';
import { getPrintSettings, savePrintSettings, resetPrintSettings } from '../../../app/printing/print-settings.js';

const css = (patch) => buildPrintCss({ ...PRINT_DEFAULTS, ...patch });
const pageRule = (patch) => /@page \{ size: ([^;]+); margin: ([^;]+); \}/.exec(css(patch)).slice(1);

describe('the stored record', () => {
  test('stored fields over the defaults; unreadable text means all defaults', () => {
    assert.deepEqual(parsePrintSettings(null), PRINT_DEFAULTS);
    assert.deepEqual(parsePrintSettings('{"paperSize":"A5","scale":120}'), {
      ...PRINT_DEFAULTS,
      paperSize: 'A5',
      scale: 120,
    });
    for (const bad of ['{oops', '[1,2]', '"A5"', 'null'])
      assert.deepEqual(parsePrintSettings(bad), PRINT_DEFAULTS, bad);
  });

  test('the signature starts off on thermal paper and stays as set', () => {
    const cases = [
      ['{"paperSize":"Thermal-80"}', false],
      ['{"paperSize":"Thermal-58"}', false],
      ['{"paperSize":"A6"}', true],
      ['{"paperSize":"Thermal-80","showSignature":true}', true],
      ['{"paperSize":"A4","showSignature":false}', false],
    ];
    for (const [stored, shown] of cases) assert.equal(parsePrintSettings(stored).showSignature, shown, stored);
  });

  test('save merges and keeps, reset removes the key; both only for an administrator', () => {
    globalThis.localStorage = new MemoryStorage();
    try {
      for (const user of [null, { id: 2, username: 'till', role: 'cashier' }]) {
        state.currentUser = user;
        assert.equal(savePrintSettings({ paperSize: 'A5' }), null);
        assert.equal(localStorage.getItem('zav_print_settings'), null);
      }
      state.currentUser = { id: 1, username: 'boss', role: 'admin' };
      savePrintSettings({ paperSize: 'Thermal-80' });
      savePrintSettings({ scale: 90 });
      assert.deepEqual(JSON.parse(localStorage.getItem('zav_print_settings')), {
        ...PRINT_DEFAULTS,
        paperSize: 'Thermal-80',
        scale: 90,
      });
      resetPrintSettings();
      assert.equal(localStorage.getItem('zav_print_settings'), null);
      assert.deepEqual(getPrintSettings(), PRINT_DEFAULTS);
      savePrintSettings({ scale: 80 });
      state.currentUser = { id: 2, username: 'till', role: 'cashier' };
      assert.equal(resetPrintSettings(), false);
      assert.equal(getPrintSettings().scale, 80, 'a cashier cannot reset them');
    } finally {
      state.currentUser = null;
      delete globalThis.localStorage;
    }
  });
});

describe('the generated style sheet', () => {
  test('page size and margins', () => {
    const cases = [
      [{}, '210mm 297mm', '5mm 5mm 5mm 5mm'],
      [{ paperSize: 'Letter' }, '8.5in 11in'],
      [{ paperSize: 'Thermal-58' }, '58mm 297mm'],
      [{ paperSize: 'Custom', customWidth: '100' }, '210mm 297mm'], // only a width
      [{ paperSize: 'Custom', customWidth: '100', customHeight: '150' }, '100mm 150mm'],
      [{ paperSize: 'Tabloid' }, '210mm 297mm'],
      // lengths and an orientation keyword together are not a valid size: landscape swaps them
      [{ paperSize: 'A5', orientation: 'landscape' }, '210mm 148mm'],
      [{ marginTop: 10, marginRight: 4, marginBottom: 0, marginLeft: 7 }, '210mm 297mm', '10mm 4mm 0mm 7mm'],
    ];
    for (const [patch, size, margin] of cases) {
      const [gotSize, gotMargin] = pageRule(patch);
      assert.equal(gotSize, size, JSON.stringify(patch));
      if (margin) assert.equal(gotMargin, margin, JSON.stringify(patch));
    }
  });

  test('base font from density and scale, scaled heading sizes', () => {
    assert.equal(baseFontPx({ density: 'compact', scale: 150 }), 12);
    assert.equal(baseFontPx({ density: 'normal', scale: 100 }), 9);
    const sheet = css({ scale: 150, density: 'compact' });
    assert.match(sheet, /#printable-invoice \{ font-size: 12px; width: 100%; \}/);
    assert.match(sheet, /#printable-invoice \.mc-title \{ font-size: 33px; \}/);
    assert.match(sheet, /#printable-invoice \.mc-totals-row\.grand \{ font-size: 21px; \}/);
    // the off-screen receipt copy gets the same rules
    assert.match(sheet, /\.zav-bt-host \.mc-title \{ font-size: 33px; \}/);
  });

  test('the original design adds no border rule at all', () => {
    assert.doesNotMatch(css({}), /border/);
  });

  test('borders off, a uniform style and a page border', () => {
    assert.match(
      css({ showBorders: false }),
      /#printable-invoice \.mc-items-table, [^{]*#printable-invoice \.mc-footer \{ border: none !important; \}/,
    );
    const uniform = css({
      borderStyle: 'double',
      borderColor: '#ff0000',
      borderHeader: false,
      borderTotals: false,
      borderFooter: false,
    });
    assert.match(uniform, /#printable-invoice \.mc-items-table \{ border: 3px double #ff0000 !important;/);
    assert.match(
      uniform,
      /#printable-invoice \.mc-meta-table td \{ border: 3px double #ff0000 !important; padding: 4px 6px; \}/,
    );
    assert.doesNotMatch(uniform, /\.mc-header \{ border-bottom/);
    assert.match(css({ borderStyle: 'weird' }), /\.mc-footer \{ border-top: 1px solid #000000 !important; \}/);
    assert.match(
      css({ showPageBorder: true, pageBorderStyle: 'thick', pageBorderColor: '#123456', pageBorderPadding: '12' }),
      /#printable-invoice \.classic-invoice \{ border: 3px solid #123456; padding: 12px; \}/,
    );
    assert.doesNotMatch(css({ showPageBorder: true, pageBorderStyle: 'none' }), /border/);
  });

  test('hidden decorations', () => {
    assert.match(
      css({ showQR: false }),
      /#printable-invoice #qrcode, #printable-invoice #qrcode \+ \*, #printable-invoice #cn-qrcode, #printable-invoice #cn-qrcode \+ \* \{ display: none !important; \}/,
    );
    assert.match(css({ showWatermark: false }), /#printable-invoice \.cn-watermark \{ display: none !important; \}/);
    assert.match(
      css({ showSignature: false }),
      /#printable-invoice \.mc-footer > :last-child \{ display: none !important; \}/,
    );
    assert.doesNotMatch(css({}), /display: none/);
  });
});
