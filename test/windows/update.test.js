// The update on the Windows build: a signed stand-in installer served from a
// local HTTP server, downloaded by the host under wine through WinHTTP into
// its private download folder, checked, and started with CreateProcessW;
// and the downloads it must refuse, which start nothing and leave nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { userInfo } from 'node:os';
import { join } from 'node:path';
import { tempDir } from '../support/paths.js';
import { signed } from '../support/update-server.js';
import { startWine, WIN_BUILD } from '../support/wine.js';

const FAILED = 'Download failed. Check your internet and try again.';
const NOT_SIGNED = 'This update is not signed by ZAV POS, so it was not installed.';
const CUT_AT = 200000;

/** The stand-in installer, padded past the host's 500000-byte floor (Windows ignores bytes after the image). */
function installerBytes() {
  const exe = readFileSync(join(WIN_BUILD, 'zav_test_installer.exe'));
  return Buffer.concat([exe, Buffer.alloc(Math.max(0, 700000 - exe.length))]);
}

/** `body` at /setup.exe, and at /cut.exe the same with its connection dropped part-way. */
async function serve(body) {
  const server = createServer((req, res) => {
    if (req.url !== '/setup.exe' && req.url !== '/cut.exe') {
      res.statusCode = 404;
      return res.end('not found');
    }
    res.setHeader('Content-Length', body.length);
    if (req.url === '/setup.exe') return res.end(body);
    res.write(body.subarray(0, CUT_AT), () => res.destroy());
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return { origin: `http://127.0.0.1:${server.address().port}`, stop: () => new Promise((r) => server.close(r)) };
}

const winPath = (path) => `Z:${path.replaceAll('/', '\\')}`;

test('a signed installer is downloaded, checked and started; refused downloads start nothing', async (t) => {
  const body = installerBytes();
  const good = signed(body);
  const other = Buffer.from(body);
  other[other.length - 1] ^= 1;
  const server = await serve(body);
  t.after(server.stop);
  const wine = await startWine();
  t.after(() => wine.stop());
  const scratch = tempDir('zav-update-');
  t.after(scratch.cleanup);

  const url = (path) => `${server.origin}${path}`;
  // The good one last: each case before it must start nothing.
  const cases = [
    { name: 'wrong digest', url: url('/setup.exe'), sha256: signed(other).sha256, sig: good.sig, failure: FAILED },
    { name: 'cut off part-way', url: url('/cut.exe'), ...good, failure: FAILED },
    { name: 'not found', url: url('/missing.exe'), ...good, failure: FAILED },
    {
      name: 'signed by a key nobody trusts',
      url: url('/setup.exe'),
      ...signed(body, { stranger: true }),
      failure: NOT_SIGNED,
    },
    {
      name: 'signature of other bytes',
      url: url('/setup.exe'),
      sha256: good.sha256,
      sig: signed(other).sig,
      failure: NOT_SIGNED,
    },
    { name: 'signed and whole', url: url('/setup.exe'), ...good },
  ];
  const casesFile = join(scratch.dir, 'cases.json');
  const resultsFile = join(scratch.dir, 'results.json');
  const recordFile = join(scratch.dir, 'started.jsonl');
  writeFileSync(casesFile, JSON.stringify(cases));

  // A temp folder whose name is not plain ASCII, as a user's often is.
  // wine takes a program's TEMP and TMP from the user's registry.
  const user = userInfo().username;
  mkdirSync(join(wine.dir, 'drive_c', 'users', user, 'Temp', 'Café'));
  for (const name of ['TEMP', 'TMP']) {
    const set = await wine.run('reg', [
      'add',
      'HKCU\\Environment',
      '/v',
      name,
      '/d',
      `C:\\users\\${user}\\Temp\\Café`,
      '/f',
    ]);
    assert.equal(set.code, 0, set.output);
  }
  const run = await wine.run(join(WIN_BUILD, 'zav_host_tests.exe'), ['--gtest_filter=WindowsUpdate.*'], {
    ZAV_TEST_UPDATE_CASES: winPath(casesFile),
    ZAV_TEST_UPDATE_RESULTS: winPath(resultsFile),
    ZAV_TEST_INSTALLER_RECORD: winPath(recordFile),
  });
  assert.equal(run.code, 0, run.output.slice(-4000));
  // The started installer runs on after the host test has ended.
  await wine.wait();

  const results = JSON.parse(readFileSync(resultsFile, 'utf8'));
  assert.deepEqual(
    results.map((r) => r.name),
    cases.map((c) => c.name),
  );
  const done = ['zavUpdProgress', 100];
  for (const [i, c] of cases.entries()) {
    const r = results[i];
    if (!c.failure) continue;
    assert.deepEqual(r.calls.at(-1), ['zavUpdFail', c.failure], c.name);
    assert.equal(r.calls.filter(([name]) => name === 'zavUpdFail').length, 1, c.name);
    assert.ok(!r.calls.some((call) => call[0] === done[0] && call[1] === done[1]), `${c.name}: no 100%`);
    assert.deepEqual(r.quits, [], `${c.name}: the program stays`);
    assert.equal(r.left, false, `${c.name}: nothing is left to be opened`);
  }
  const ok = results.at(-1);
  assert.deepEqual(ok.calls.at(-1), done);
  assert.deepEqual(ok.quits, [0], 'the program ends so the installer can replace it');
  // The core joins with "/", which Win32 takes as "\\".
  const where = ok.path.replaceAll('/', '\\');
  assert.match(where, /^C:\\users\\[^\\]+\\Temp\\Café\\zav-update\\ZAV-POS-Setup\.exe$/i);
  const onDisk = join(wine.dir, 'drive_c', ...where.slice(3).split('\\'));
  assert.ok(existsSync(onDisk), onDisk);
  assert.equal(createHash('sha256').update(readFileSync(onDisk)).digest('hex'), good.sha256);

  // Started once, from the download folder, with the update's arguments.
  const started = readFileSync(recordFile, 'utf8').trim().split('\n').map(JSON.parse);
  assert.equal(started.length, 1, 'only the good download starts an installer');
  assert.equal(started[0].exe.replaceAll('/', '\\').toLowerCase(), where.toLowerCase());
  assert.deepEqual(started[0].args, ['/P', '/R', '/UPDATE']);
});
