// The page bridge object over a fake host: request shape, reply handling,
// failure values, printers, silent and raw printing, and external links.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { BASE, DESKTOP_PAGE, PAGE, element, loadBridge, parse } from './zav-bridge-page-stub.js';
import { enableMockTimers } from '../support/node-compat.js';

// Values made inside the page's realm, as plain values of this one.
const plain = (v) => JSON.parse(JSON.stringify(v));

describe('synchronous calls', () => {
  test('a call is a synchronous POST of text with encoded arguments', () => {
    const { ZAV, requests } = loadBridge({ replies: { rcPut: 'true' } });
    assert.equal(ZAV.rcPut('a b&c=d+é.json', '{"x":1}'), true);
    const [req] = requests;
    assert.equal(req.method, 'POST');
    assert.equal(req.async, false);
    assert.equal(req.headers['Content-Type'], 'text/plain;charset=UTF-8');
    assert.equal(req.url, `${BASE}rcPut?n=a%20b%26c%3Dd%2B%C3%A9.json`);
    assert.equal(req.body, '{"x":1}');
  });

  test('no arguments means no query and an empty body', () => {
    const { ZAV, requests } = loadBridge({ replies: { exportEnd: 'true' } });
    ZAV.exportEnd();
    assert.equal(requests[0].url, `${BASE}exportEnd`);
    assert.equal(requests[0].body, '');
  });

  // operation, arguments, expected request, host reply, result
  const ops = [
    ['chooseRecoveryFolder', [], { route: 'chooseFolder', args: {} }, 'true', true],
    ['rcPut', ['a.json', 'T'], { route: 'rcPut', args: { n: 'a.json' }, body: 'T' }, 'true', true],
    ['rcGet', ['a.json'], { route: 'rcGet', args: { n: 'a.json' } }, '{"k":1}', '{"k":1}'],
    ['rcDelete', ['a.json'], { route: 'rcDelete', args: { n: 'a.json' } }, 'true', true],
    ['rcList', [], { route: 'rcList', args: {} }, '["a.json"]', '["a.json"]'],
    ['exportBegin', ['B.json'], { route: 'exportBegin', args: { n: 'B.json' } }, 'true', true],
    ['exportAppend', ['piece'], { route: 'exportAppend', args: {}, body: 'piece' }, 'true', true],
    ['exportEnd', [], { route: 'exportEnd', args: {} }, 'true', true],
    ['exportAbort', [], { route: 'exportAbort', args: {} }, 'true', true],
    ['writeRecoveryFile', ['{}'], { route: 'legacyWrite', args: {}, body: '{}' }, 'true', true],
    ['readRecoveryFile', [], { route: 'legacyRead', args: {} }, 'live', 'live'],
    ['beginRecoveryWrite', [], { route: 'exportBegin', args: { n: 'ZAV_Live_Recovery.json' } }, 'true', true],
    ['appendRecoveryChunk', ['c'], { route: 'exportAppend', args: {}, body: 'c' }, 'true', true],
    ['endRecoveryWrite', [], { route: 'exportEnd', args: {} }, 'true', true],
    ['abortRecoveryWrite', [], { route: 'exportAbort', args: {} }, 'true', undefined],
    [
      'installUpdate',
      ['https://x.test/s.exe', 'ab12'],
      { route: 'installUpdate', args: { u: 'https://x.test/s.exe', h: 'ab12' } },
      'true',
      undefined,
    ],
    [
      'installUpdate',
      ['https://x.test/z.deb', 'ab12', 'c2ln'],
      { route: 'installUpdate', args: { u: 'https://x.test/z.deb', h: 'ab12', s: 'c2ln' } },
      'true',
      undefined,
    ],
    [
      'setConnectOrigin',
      ['updates', 'https://u.test'],
      { route: 'setConnectOrigin', args: { p: 'updates', o: 'https://u.test' } },
      'true',
      true,
    ],
    ['setConnectOrigin', ['updates', ''], { route: 'setConnectOrigin', args: { p: 'updates', o: '' } }, 'false', false],
    [
      'installUpdate',
      ['https://x.test/s.exe'],
      { route: 'installUpdate', args: { u: 'https://x.test/s.exe' } },
      'true',
      undefined,
    ],
  ];

  test('each operation sends its route and reads its reply', () => {
    for (const [op, args, want, reply, result] of ops) {
      const { ZAV, requests } = loadBridge({ replies: { [want.route]: reply } });
      assert.equal(ZAV[op](...args), result, op);
      const got = parse(requests[0]);
      assert.deepEqual({ route: got.route, args: got.args }, { route: want.route, args: want.args }, op);
      if (want.body !== undefined) assert.equal(got.body, want.body, op);
    }
  });

  test('only the exact text "true" is success', () => {
    for (const reply of ['TRUE', 'true ', '1', '', 'false']) {
      const { ZAV } = loadBridge({ replies: { rcPut: reply } });
      assert.equal(ZAV.rcPut('a.json', 'x'), false, JSON.stringify(reply));
    }
  });

  test('a transport failure gives each operation its failure value and never throws', () => {
    const failures = { 'other status': 500, exception: new Error('network') };
    const want = {
      chooseRecoveryFolder: false,
      rcPut: false,
      rcGet: '',
      rcDelete: false,
      rcList: 'ERR',
      exportBegin: false,
      exportAppend: false,
      exportEnd: false,
      exportAbort: false,
      writeRecoveryFile: false,
      readRecoveryFile: '',
      beginRecoveryWrite: false,
      appendRecoveryChunk: false,
      endRecoveryWrite: false,
      getPrinter: '',
      setPrinter: false,
    };
    for (const [label, failure] of Object.entries(failures)) {
      const all = new Proxy({}, { has: () => true, get: () => failure });
      const { ZAV } = loadBridge({ replies: all });
      for (const [op, value] of Object.entries(want)) assert.equal(ZAV[op]('a.json'), value, `${op} on ${label}`);
      assert.equal(ZAV.abortRecoveryWrite(), undefined);
    }
  });

  test('an existing ZAVStorage is left alone and nothing else is installed', () => {
    const mine = { own: true };
    const open = () => 'page window.open';
    const { win, listeners } = loadBridge({ window: { ZAVStorage: mine, open } });
    assert.equal(win.ZAVStorage, mine);
    assert.equal(win.open, open);
    assert.equal(listeners.length, 0);
  });
});

describe('printers', () => {
  const listing = JSON.stringify([
    { Name: 'Office Laser', Default: true, DriverName: 'x', PortName: 'y' },
    { Name: 'Microsoft Print to PDF', Default: false },
    { Name: 'Receipt 80', Default: 0 },
    { Name: 'My XPS Writer' },
    { Name: 'SnagIt 2024' },
  ]);

  test('physical printers are listed twice, virtual ones once', async () => {
    const { ZAV, requests } = loadBridge({ replies: { printers: listing } });
    assert.deepEqual(plain(await ZAV.getPrinters()), [
      { name: 'Office Laser', isDefault: true },
      { name: 'Microsoft Print to PDF', isDefault: false },
      { name: 'Receipt 80', isDefault: false },
      { name: 'My XPS Writer', isDefault: false },
      { name: 'SnagIt 2024', isDefault: false },
      { name: 'Office Laser [thermal direct]', isDefault: false },
      { name: 'Receipt 80 [thermal direct]', isDefault: false },
    ]);
    assert.deepEqual([requests[0].method, requests[0].body, requests[0].async], ['POST', 'x', true]);
  });

  test('a bad listing or a failed fetch gives the empty list', async () => {
    for (const reply of ['', 'not json', 'null', '[]', '"PDF"', '{"Name":"A"}', new Error('down')]) {
      const { ZAV } = loadBridge({ replies: { printers: reply } });
      assert.deepEqual(plain(await ZAV.getPrinters()), [], String(reply));
    }
  });

  test('the printer choice round-trips through the direct tag', () => {
    const stored = { cfg: 'driver|' };
    const replies = {
      printCfg: () => stored.cfg,
      setPrinter: (req) => {
        const { args } = parse(req);
        stored.cfg = `${args.m}|${args.n}`;
        return 'true';
      },
    };
    const { ZAV, requests } = loadBridge({ replies });
    assert.equal(ZAV.getPrinter(), '');
    const cases = [
      ['Receipt 80 [thermal direct]', { n: 'Receipt 80', m: 'raw' }, 'Receipt 80 [thermal direct]'],
      ['Office | Laser', { n: 'Office | Laser', m: 'driver' }, 'Office | Laser'],
      ['', { n: '', m: 'driver' }, ''],
      [null, { n: '', m: 'driver' }, ''],
      [' [thermal direct]', { n: '', m: 'raw' }, ''],
    ];
    for (const [value, args, back] of cases) {
      requests.length = 0;
      assert.equal(ZAV.setPrinter(value), true);
      assert.deepEqual(parse(requests[0]).args, args, String(value));
      assert.equal(ZAV.getPrinter(), back, String(value));
    }
  });
});

describe('printing', () => {
  function printer({ cfg = 'driver|', paper = 'A4', bt, printThrows = false } = {}) {
    const printed = [];
    const stub = loadBridge({
      replies: { printCfg: cfg, prepPrint: 'true' },
      window: {
        getPrintSettings: () => ({ paperSize: paper }),
        print: () => {
          if (printThrows) throw new Error('no');
          printed.push(true);
        },
        ...(bt ? { zavBtPrint: bt } : {}),
      },
    });
    return { ...stub, printed, routes: () => stub.requests.map((r) => r.url.slice(BASE.length)) };
  }

  test('driver printing prepares the default, prints and answers true after the hand-over wait', async (t) => {
    enableMockTimers(t.mock.timers, ['setTimeout']);
    for (const [cfg, prep] of [
      ['driver|', 'prepPrint'],
      ['driver|Office', 'prepPrint'],
      ['raw|Receipt', 'prepPrint?f=1'],
    ]) {
      const p = printer({ cfg, paper: 'A4' });
      let done = null;
      p.ZAV.silentPrint().then((v) => {
        done = v;
      });
      await Promise.resolve();
      assert.deepEqual(p.routes(), ['printCfg', prep], cfg);
      assert.equal(p.printed.length, 1);
      t.mock.timers.tick(1499);
      await Promise.resolve();
      assert.equal(done, null, 'not before 1500 ms');
      t.mock.timers.tick(1);
      await new Promise((r) => setImmediate(r));
      assert.equal(done, true);
    }
  });

  test('raw mode on thermal paper renders the raster instead', async () => {
    for (const outcome of [true, false, 'throws', 'rejects']) {
      const bt = (el) => {
        assert.equal(el.id, 'printable-invoice');
        if (outcome === 'throws') throw new Error('x');
        if (outcome === 'rejects') return Promise.reject(new Error('x'));
        return Promise.resolve(outcome);
      };
      const p = printer({ cfg: 'raw|Receipt', paper: 'Thermal-80', bt });
      assert.equal(await p.ZAV.silentPrint(), outcome === true, String(outcome));
      assert.deepEqual(p.routes(), ['printCfg']);
      assert.equal(p.printed.length, 0);
    }
  });

  test('a print that throws answers false; unreadable settings count as no paper size', async () => {
    assert.equal(await printer({ printThrows: true }).ZAV.silentPrint(), false);
    const p = loadBridge({
      replies: { printCfg: 'raw|R' },
      window: {
        getPrintSettings: () => {
          throw new Error('x');
        },
        print: () => {},
        zavBtPrint: async () => true,
        setTimeout: (fn) => fn(),
      },
    });
    assert.equal(await p.ZAV.silentPrint(), true);
    assert.deepEqual(
      p.requests.map((r) => parse(r).route),
      ['printCfg', 'prepPrint'],
    );
  });

  test('btPrint reports the host outcome to zavBtResult', async () => {
    const cases = [
      ['true', [true, '']],
      ['err:No printer selected', [false, 'No printer selected']],
      ['err:Invalid print data', [false, 'Invalid print data']],
      ['', [false, '']],
      [new Error('down'), [false, 'Print bridge error']],
    ];
    for (const [reply, want] of cases) {
      const seen = [];
      const { ZAV, requests } = loadBridge({
        replies: { rawPrint: reply },
        window: { zavBtResult: (...a) => seen.push(a) },
      });
      assert.equal(ZAV.btPrint('G0A='), undefined);
      await new Promise((r) => setImmediate(r));
      assert.deepEqual(seen, [want], String(reply));
      assert.deepEqual([requests[0].method, requests[0].body, requests[0].async], ['POST', 'G0A=', true]);
    }
  });
});

describe('external links', () => {
  const desktop = (opts = {}) => loadBridge({ ...opts, window: { location: new URL(DESKTOP_PAGE), ...opts.window } });
  // [url, external]
  const URLS = [
    ['https://wa.me/123?text=a%20b', true],
    ['HTTP://X.TEST/', true],
    ['mailto:shop@x.test', true],
    ['tel:+123', true],
    ['invoice.html', false],
    ['/relative', false],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['', false],
  ];

  test('in the desktop window, window.open sends only external URLs to the host', () => {
    for (const [url, external] of URLS) {
      const { win, requests } = desktop({ replies: { openExternal: 'true' } });
      const w = win.open(url, '_blank');
      if (external) {
        assert.equal(w.closed, false, url);
        assert.equal(w.focus(), undefined);
        assert.deepEqual(parse(requests[0]), { route: 'openExternal', args: { u: url }, body: '' });
      } else {
        assert.equal(w, null, url);
        assert.equal(requests.length, 0, url);
      }
    }
  });

  test("in browser mode, window.open opens external URLs in the browser's own new tab, never through the host", () => {
    for (const [url, external] of URLS) {
      const opened = [];
      const tab = { opener: 'the page' };
      const { win, requests } = loadBridge({
        window: {
          open(...args) {
            opened.push(args);
            return tab;
          },
        },
      });
      const w = win.open(url, 'ignored', 'ignored');
      assert.equal(requests.length, 0, url);
      if (external) {
        assert.deepEqual(opened, [[url, '_blank']], url);
        assert.equal(w, tab);
        assert.equal(tab.opener, null, 'the new tab cannot reach back into the till');
      } else {
        assert.deepEqual([w, opened], [null, []], url);
      }
    }
  });

  function clickOn(click, attrs, base) {
    const icon = element('i', {}, element('span', {}, element('a', attrs, null, base), base), base);
    let prevented = false;
    click.fn({
      target: { nodeType: 3, parentNode: icon },
      preventDefault: () => {
        prevented = true;
      },
    });
    return prevented;
  }

  test('in the desktop window, a capture-phase click on an external _blank link goes to the host instead', () => {
    const { listeners, requests } = desktop({ replies: { openExternal: 'true' } });
    const [click] = listeners;
    assert.deepEqual([click.type, click.capture], ['click', true]);
    // anchor attributes, the URL sent to the host (null: the click is left alone)
    const cases = [
      [{ href: 'https://x.test/a', target: '_blank' }, 'https://x.test/a'],
      [{ href: 'mailto:a@x.test', target: '_blank' }, 'mailto:a@x.test'],
      [{ href: 'HTTPS://X.test/b', target: '_blank' }, 'https://x.test/b'], // the resolved href
      [{ href: 'https://x.test/a' }, null],
      [{ href: 'https://x.test/a', target: '_self' }, null],
      [{ target: '_blank' }, null],
      [{ href: 'report.html', target: '_blank' }, null],
    ];
    for (const [attrs, sent] of cases) {
      requests.length = 0;
      assert.equal(clickOn(click, attrs, DESKTOP_PAGE), sent !== null, JSON.stringify(attrs));
      assert.deepEqual(
        requests.map((r) => parse(r).args.u),
        sent === null ? [] : [sent],
      );
    }
  });

  test('in browser mode, clicks on links are left to the browser', () => {
    const { listeners, requests } = loadBridge({ replies: { openExternal: 'true' } });
    const [click] = listeners;
    for (const attrs of [
      { href: 'https://x.test/a', target: '_blank' },
      { href: '//wa.me/123', target: '_blank' },
      { href: 'report.html', target: '_blank' },
    ]) {
      assert.equal(clickOn(click, attrs, PAGE), false, JSON.stringify(attrs));
    }
    assert.equal(requests.length, 0);
  });
});
