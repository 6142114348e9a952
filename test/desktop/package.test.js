// The installable package as ./zav package builds it: its files, its menu
// entry, its version, and a product binary that trusts only the release key.
import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT, tempDir } from '../support/paths.js';

const VERSION = JSON.parse(readFileSync(join(ROOT, 'package.json'), 'utf8')).version;
const ICON_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];
// The public halves of the two update keys, as the host holds them.
const RELEASE_KEY = '88dcbd4a72029252942ee26eecee56ce731d34f5a4a23b55de4b541cf1d663ad';
const TEST_KEY = '418dc0c3e631af869ea3cc94716c7100e5584cd0f667e0b63eb67971a177a7ca';

const out = tempDir('zav-pkg-');
let deb;
before(() => {
  deb = execFileSync(join(ROOT, 'tools', 'package-deb.sh'), [out.dir], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'inherit'],
  })
    .trim()
    .split('\n')
    .at(-1);
});
after(() => out.cleanup());

test('the package holds the program, its menu entry and its icons', () => {
  assert.equal(
    deb,
    join(
      out.dir,
      `zav-pos_${VERSION}_${execFileSync('dpkg', ['--print-architecture'], { encoding: 'utf8' }).trim()}.deb`,
    ),
  );
  const listing = execFileSync('dpkg-deb', ['-c', deb], { encoding: 'utf8' });
  const rows = listing
    .trim()
    .split('\n')
    .map((line) => line.split(/\s+/));
  // Owned by root, whoever built it.
  for (const row of rows) assert.equal(row[1], 'root/root', row.join(' '));
  const entries = new Map(rows.map((row) => [row.slice(5).join(' ').replace(/^\./, ''), row[0]]));
  const want = {
    '/usr/bin/zav-pos': '-rwxr-xr-x',
    '/usr/share/applications/zav-pos.desktop': '-rw-r--r--',
    '/usr/share/icons/hicolor/scalable/apps/zav-pos.svg': '-rw-r--r--',
  };
  for (const size of ICON_SIZES) want[`/usr/share/icons/hicolor/${size}x${size}/apps/zav-pos.png`] = '-rw-r--r--';
  for (const [path, mode] of Object.entries(want)) assert.equal(entries.get(path), mode, path);

  const control = execFileSync('dpkg-deb', ['-f', deb], { encoding: 'utf8' });
  assert.match(control, new RegExp(`^Version: ${VERSION.replace(/\./g, '\\.')}$`, 'm'));
  for (const dep of [
    'libwebkit2gtk-4.1-0',
    'libsoup-3.0-0',
    'libcurl4',
    'libbrotli1',
    'libcups2',
    'libsodium23',
    'fonts-noto-color-emoji',
  ])
    assert.match(control, new RegExp(`^Depends:.*\\b${dep.replace(/[.]/g, '\\.')}\\b`, 'm'), dep);
});

test('the menu entry is valid and the program is the product build of this version', () => {
  const root = join(out.dir, 'root');
  execFileSync('dpkg-deb', ['-x', deb, root]);
  const entry = join(root, 'usr/share/applications/zav-pos.desktop');
  execFileSync('desktop-file-validate', [entry]); // throws on any error it reports
  const text = readFileSync(entry, 'utf8');
  for (const line of ['Name=ZAV POS', 'Exec=zav-pos', 'Icon=zav-pos', 'Type=Application'])
    assert.ok(text.split('\n').includes(line), line);
  for (const size of [16, 256, 512]) {
    const png = readFileSync(join(root, `usr/share/icons/hicolor/${size}x${size}/apps/zav-pos.png`));
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size], `${size} px icon`);
  }

  const bin = join(root, 'usr/bin/zav-pos');
  assert.equal(execFileSync(bin, ['--version'], { encoding: 'utf8' }).trim(), `ZAV POS ${VERSION}`);
  const bytes = readFileSync(bin);
  assert.ok(bytes.includes(Buffer.from(RELEASE_KEY, 'hex')), 'the release key is built in');
  assert.ok(!bytes.includes(Buffer.from(TEST_KEY, 'hex')), 'the test key is not');
  assert.ok(!bytes.includes(Buffer.from('ZAV_TEST_INSTALLER')), "nor the tests' stand-in installer");
});
