import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { ESLint } from 'eslint';
import { lintConfig, appFeatures } from '../../../eslint.config.js';
import { ROOT, tempDir } from '../../support/paths.js';

// A copy of the app in which a test plants files: the zones are read from
// that copy's folders, as the real lint reads them from the tree.
let root;
let cleanup;
before(() => {
  ({ dir: root, cleanup } = tempDir('zav-lint-'));
  fs.cpSync(path.join(ROOT, 'app'), path.join(root, 'app'), { recursive: true });
});
after(() => cleanup());

// Writes `text` as `file` of the copy; the returned function puts back what was there.
function plant(file, text) {
  const full = path.join(root, file);
  const before = fs.existsSync(full) ? fs.readFileSync(full) : null;
  fs.mkdirSync(path.dirname(full), { recursive: true });
  fs.writeFileSync(full, text);
  return () => (before ? fs.writeFileSync(full, before) : fs.rmSync(full));
}

async function ruleIdsFor(file, text) {
  const remove = plant(file, text);
  try {
    const eslint = new ESLint({ cwd: root, overrideConfigFile: true, overrideConfig: lintConfig(root) });
    const [result] = await eslint.lintFiles([file]);
    return result.messages.map((m) => m.ruleId ?? m.message);
  } finally {
    remove();
  }
}

test('a new feature folder is guarded: another feature only through its index.js', async () => {
  const cases = [
    ["import '../products/product-record.js';\n", ['import-x/no-restricted-paths']],
    ["import '../products/index.js';\n", []],
    ["import '../../selling/cart-totals.js';\n", ['import-x/no-restricted-paths']],
    ["import '../../screens.js';\n", ['import-x/no-restricted-paths']],
  ];
  for (const [source, expected] of cases) {
    assert.deepEqual(await ruleIdsFor('app/backoffice/notes/notes.js', source), expected, source);
  }
});

test('the layers below the shell reach no page, bare or through window and globalThis', async () => {
  const cases = [
    ['app/lib/planted.js', 'export const title = () => document.title;\n', ['no-restricted-globals']],
    [
      'app/lib/planted.js',
      'export const ua = () => window.navigator.userAgent;\n',
      ['no-restricted-globals', 'no-restricted-properties'],
    ],
    [
      'app/store/planted.js',
      "export const k = () => globalThis.localStorage.getItem('k');\n",
      ['no-restricted-properties'],
    ],
    ['app/store/planted.js', 'export const n = () => globalThis.navigator;\n', ['no-restricted-properties']],
    ['app/lib/planted.js', "export const s = () => sessionStorage.getItem('k');\n", ['no-restricted-globals']],
    ['app/lib/planted.js', "import '../store/state.js';\n", ['import-x/no-restricted-paths']],
    ['app/lib/planted.js', 'export const cryptoOk = () => globalThis.crypto;\n', []],
    // The named files keep only the one name they need.
    ['app/store/db-fallback.js', "export const k = () => globalThis.localStorage.getItem('k');\n", []],
    ['app/store/db-fallback.js', 'export const t = () => document.title;\n', ['no-restricted-globals']],
    ['app/shell/planted.js', 'export const t = () => document.title;\n', []],
  ];
  for (const [file, source, expected] of cases) {
    assert.deepEqual(await ruleIdsFor(file, source), expected, `${file}: ${source}`);
  }
});

test('a folder the configuration does not place stops the lint', () => {
  assert.ok(appFeatures(root).includes('backoffice/products'));
  const cases = [
    ['app/cloudy/cloud.js', /app\/cloudy is not placed/],
    ['app/backoffice/loose.js', /app\/backoffice\/loose\.js belongs in a feature folder/],
    ['app/markup/helper.js', /app\/markup holds no modules/],
    ['app/stray.js', /app\/stray\.js is in no layer/],
  ];
  for (const [file, message] of cases) {
    const remove = plant(file, 'export const x = 1;\n');
    try {
      assert.throws(() => appFeatures(root), message, file);
    } finally {
      remove();
      fs.rmSync(path.join(root, 'app/cloudy'), { recursive: true, force: true });
    }
  }
  assert.doesNotThrow(() => appFeatures(root));
});
