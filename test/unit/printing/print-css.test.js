// The page of a driver print in mm: the same page the style sheet asks for,
// and the prepPrint arguments that carry it to the desktop host.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { PAPER_SIZES, PRINT_DEFAULTS, buildPrintCss, printPageMm } from '../../../app/printing/print-css.js';
import { loadBridge, parse } from '../zav-bridge-page-stub.js';

const page = (patch) => printPageMm({ ...PRINT_DEFAULTS, ...patch });
const margins = (top, right, bottom, left) => ({ top, right, bottom, left });

describe('printPageMm', () => {
  test('paper after orientation and the margins, in mm', () => {
    const cases = [
      [{}, 210, 297, margins(5, 5, 5, 5)],
      [
        { paperSize: 'A5', orientation: 'landscape', marginTop: 30, marginRight: 30, marginBottom: 30, marginLeft: 30 },
        210,
        148,
        margins(30, 30, 30, 30),
      ],
      [{ paperSize: 'Letter' }, 215.9, 279.4],
      [{ paperSize: 'Legal', orientation: 'landscape' }, 355.6, 215.9],
      [{ paperSize: 'Thermal-80' }, 80, 297],
      [{ paperSize: 'Thermal-58' }, 58, 297],
      [{ paperSize: 'Custom', customWidth: '100.126', customHeight: '50.004' }, 100.13, 50],
      [{ paperSize: 'Custom', customWidth: '100' }, 210, 297], // no height: A4, as on the style sheet
      [{ paperSize: 'Tabloid' }, 210, 297],
      [{ marginTop: '7.5', marginRight: 'wide', marginBottom: '', marginLeft: 0 }, 210, 297, margins(7.5, 5, 5, 0)],
    ];
    for (const [patch, width, height, m = margins(5, 5, 5, 5)] of cases) {
      assert.deepEqual(page(patch), { width, height, ...m }, JSON.stringify(patch));
    }
  });

  test('is the page of the style sheet for every paper, turn and margin', () => {
    const MM = { mm: 1, in: 25.4 };
    const mm = (length) => {
      const [, n, unit] = /^([\d.]+)(mm|in)$/.exec(length);
      return Number(n) * MM[unit];
    };
    for (const paperSize of [...Object.keys(PAPER_SIZES), 'Custom']) {
      for (const orientation of ['portrait', 'landscape']) {
        const s = {
          ...PRINT_DEFAULTS,
          paperSize,
          orientation,
          customWidth: '120',
          customHeight: '90',
          marginTop: 1,
          marginRight: 2.25,
          marginBottom: '3',
          marginLeft: 'x',
        };
        const [size, margin] = /@page \{ size: ([^;]+); margin: ([^;]+); \}/.exec(buildPrintCss(s)).slice(1);
        const [w, h] = size.split(' ').map(mm);
        const [top, right, bottom, left] = margin.split(' ').map(mm);
        const got = printPageMm(s);
        const label = `${paperSize} ${orientation}`;
        for (const [key, want] of Object.entries({ width: w, height: h, top, right, bottom, left })) {
          assert.ok(Math.abs(got[key] - want) < 0.005, `${label} ${key}: ${got[key]} vs ${want}`);
        }
      }
    }
  });
});

describe('prepPrint carries the page', () => {
  function silentPrint({ cfg = 'driver|Office', settings = { ...PRINT_DEFAULTS }, pageMm } = {}) {
    const printed = [];
    const { ZAV, requests } = loadBridge({
      replies: { printCfg: cfg, prepPrint: 'true' },
      window: {
        getPrintSettings: typeof settings === 'function' ? settings : () => settings,
        ...(pageMm ? { printPageMm: pageMm } : {}),
        print: () => printed.push(true),
        setTimeout: (fn) => fn(),
      },
    });
    return ZAV.silentPrint().then((ok) => {
      assert.equal(ok, true);
      assert.equal(printed.length, 1);
      const prep = requests.map(parse).filter((r) => r.route === 'prepPrint');
      assert.equal(prep.length, 1);
      return { args: prep[0].args, url: requests.at(-1).url };
    });
  }

  test('as w, h, t, r, b, l beside the flag', async () => {
    const a5 = {
      ...PRINT_DEFAULTS,
      paperSize: 'A5',
      orientation: 'landscape',
      marginTop: 30,
      marginRight: 30,
      marginBottom: 30,
      marginLeft: 30,
    };
    const cases = [
      ['driver|Office', a5, { w: '210', h: '148', t: '30', r: '30', b: '30', l: '30' }],
      // raw mode on office paper falls back to the driver and keeps its flag
      ['raw|Receipt', a5, { f: '1', w: '210', h: '148', t: '30', r: '30', b: '30', l: '30' }],
      [
        'driver|',
        { ...PRINT_DEFAULTS, paperSize: 'Letter', marginLeft: 6.35 },
        { w: '215.9', h: '279.4', t: '5', r: '5', b: '5', l: '6.35' },
      ],
    ];
    for (const [cfg, settings, want] of cases) {
      const { args } = await silentPrint({ cfg, settings, pageMm: printPageMm });
      assert.deepEqual(args, want, `${cfg} ${settings.paperSize}`);
    }
  });

  test('with at most two decimals', async () => {
    const pageMm = () => ({ width: 100 / 3, height: 297, top: 1.005, right: 2, bottom: 0.001, left: 9.999 });
    const { args } = await silentPrint({ pageMm });
    assert.deepEqual(args, { w: '33.33', h: '297', t: '1', r: '2', b: '0', l: '10' });
  });

  test('is left out, the request as before, when there is no usable page', async () => {
    const fine = { width: 210, height: 297, top: 5, right: 5, bottom: 5, left: 5 };
    const pages = [
      ['no printPageMm', undefined],
      [
        'a throwing one',
        () => {
          throw new Error('x');
        },
      ],
      ['no answer', () => undefined],
      ['a missing field', () => ({ ...fine, left: undefined })],
      ['not a number', () => ({ ...fine, width: NaN })],
      ['a text', () => ({ ...fine, height: '297' })],
      ['infinite', () => ({ ...fine, top: Infinity })],
    ];
    for (const [label, pageMm] of pages) {
      for (const [cfg, url] of [
        ['driver|Office', 'prepPrint'],
        ['raw|Receipt', 'prepPrint?f=1'],
      ]) {
        const got = await silentPrint({ cfg, pageMm });
        assert.ok(got.url.endsWith(`/${url}`), `${label}, ${cfg}: ${got.url}`);
      }
    }
    // Unreadable settings give no page either.
    const got = await silentPrint({
      settings: () => {
        throw new Error('blocked');
      },
      pageMm: printPageMm,
    });
    assert.ok(got.url.endsWith('/prepPrint'), got.url);
  });
});
