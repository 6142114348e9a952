// The page's ZAVStorage against the real host in browser mode: named files,
// the streamed live file, exports, links, and a page of another origin.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startServe } from '../support/serve.js';
import { launchBrowser, newPage } from '../support/browser.js';
import {
  ABORTED_EXPORT, NAMED_FILES, REFUSED, RELATIVE_WINDOW_OPEN, STREAMED_LIVE_FILE,
} from './bridge-scenarios.js';

let host;
let browser;
let page;
const run = (body) => page.evaluate(`(async () => {${body}})()`);

before(async () => {
  host = await startServe();
  browser = await launchBrowser();
  page = await newPage(browser);
  await page.goto(host.url);
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

const base = () => join(host.home, 'Documents', 'ZAV_Backup');
const sub = () => join(base(), 'ZAV_Recovery');

describe('recovery folder through the page', () => {
  test('named files round-trip, list and delete; bad names do nothing', async () => {
    const got = await run(NAMED_FILES);
    assert.equal(got.put, true);
    assert.equal(got.get, true);
    assert.deepEqual(got.list, ['products_0001.json']);
    assert.equal(got.replace, 'v2');
    assert.deepEqual([got.del, got.gone, got.delAgain, got.listAfter], [true, '', true, '[]']);
    for (const r of got.refused) assert.deepEqual(r, REFUSED);
    assert.deepEqual(readdirSync(sub()), []);
    assert.equal(existsSync(join(host.home, 'Documents', 'escape.json')), false);
  });

  test('the listing leaves out temporary files the host may have left', async () => {
    writeFileSync(join(sub(), 'sales_0001.json'), '[]');
    writeFileSync(join(sub(), 'sales_0002.json.tmp'), '[');
    assert.deepEqual(JSON.parse(await run('return window.ZAVStorage.rcList();')), ['sales_0001.json']);
  });

  test('a streamed recovery write is what readRecoveryFile returns', async () => {
    const got = await run(STREAMED_LIVE_FILE);
    assert.equal(got.begin, true);
    assert.deepEqual(got.appends, [true, true, true, true, true, true]);
    assert.equal(got.end, true);
    assert.equal(got.same, true);
    assert.ok(got.length > 1_800_000);
    assert.equal(got.legacy, '{"whole":true}');
    assert.equal(readFileSync(join(base(), 'ZAV_Live_Recovery.json'), 'utf8'), '{"whole":true}');
    assert.equal(existsSync(join(base(), 'ZAV_Live_Recovery.json.part')), false);
  });

  test('an aborted export leaves nothing behind', async () => {
    assert.deepEqual(await run(ABORTED_EXPORT), [true, true, true, true, false, false]);
    assert.deepEqual(readdirSync(base()).filter((n) => n.startsWith('ZAV_ENTERPRISES')), []);
  });

  test('without a desktop there is no folder picker: the choice answers false', async () => {
    assert.equal(await run('return window.ZAVStorage.chooseRecoveryFolder();'), false);
  });
});

test('window.open with a relative URL returns null and sends nothing', async () => {
  const seen = [];
  const onRequest = (r) => seen.push(r.url());
  page.on('request', onRequest);
  const got = await run(RELATIVE_WINDOW_OPEN);
  page.off('request', onRequest);
  assert.deepEqual(got, { results: [null, null, null, null, null], sent: [] });
  assert.deepEqual(seen, []);
});

describe('a page of another origin', () => {
  let foreign;
  before(async () => {
    foreign = createServer((req, res) => res.end('<!doctype html><title>other</title>'));
    await new Promise((r) => foreign.listen(0, '127.0.0.1', r));
  });
  after(() => new Promise((r) => foreign.close(r)));

  test('cannot make the host do any work, even knowing the token', async () => {
    const script = await (await fetch(new URL('zav-bridge.js', host.url))).text();
    const bridge = new URL(/'(\/zavbridge\/[0-9a-f]+\/)'/.exec(script)[1], host.url).href;
    const other = await newPage(browser);
    await other.goto(`http://127.0.0.1:${foreign.address().port}/`);
    const got = await other.evaluate(async (b) => {
      const out = {};
      const r = await fetch(`${b}rcPut?n=evil.json`, { method: 'POST', body: 'x', mode: 'no-cors' });
      out.fetchType = r.type;
      const x = new XMLHttpRequest();
      try {
        x.open('POST', `${b}legacyWrite`, false);
        x.send('evil');
        out.xhr = x.status;
      } catch (e) {
        out.xhr = 'blocked';
      }
      return out;
    }, bridge);
    assert.equal(got.fetchType, 'opaque');
    assert.equal(got.xhr, 'blocked');
    assert.equal(existsSync(join(sub(), 'evil.json')), false);
    assert.notEqual(await run('return window.ZAVStorage.readRecoveryFile();'), 'evil');
    await other.context().close();
  });
});
