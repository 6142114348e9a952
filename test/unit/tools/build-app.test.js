import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { basename, dirname, join, relative } from 'node:path';
import { ROOT } from '../../support/paths.js';
import { markupHandlers, unboundActions, unusedModules, readRegistry } from '../../../tools/build-app.mjs';

test('handler attributes in markup or built by a script stop the build', () => {
  const cases = [
    ['<button data-click="saveDraft">', []],
    ['<button onclick="saveDraft()">', ['onclick="']],
    ["<a onchange='go(this.value)'>", ["onchange='"]],
    ['row += `<button onclick=\\"${esc(name)}()\\">`;', ['onclick=\\"']],
    ['<p>Click on="here"</p>', []],
  ];
  for (const [text, expected] of cases) assert.deepEqual(markupHandlers([text]), expected, text);
});

test('an operation the markup names that no bindings hold is reported', () => {
  const scripts = [
    'const CLICKS = {\n  saveDraft: () => saveDraft(),\n};',
    'bind({ addToCart: (el) => add(el.dataset.id) })',
  ];
  const cases = [
    ['<button data-click="saveDraft">', []],
    ['<i data-click="addToCart" data-id="3">', []],
    ['<form data-submit="sendForm">', ['sendForm']],
    ['<select data-change="saveDraft"><input data-input="nowhere">', ['nowhere']],
  ];
  for (const [text, expected] of cases) assert.deepEqual(unboundActions([text], scripts), expected, text);
});

test('the page bundle reaches every module and every screen folder is in the registry with its markup', () => {
  assert.deepEqual(unusedModules(['main.js']).includes('lib/numbers.js'), true);
  const app = join(ROOT, 'app');
  const folders = readdirSync(app, { recursive: true })
    .filter((f) => basename(f) === 'screen.js')
    .map((f) => dirname(f))
    .sort();
  const screens = readRegistry();
  const built = screens.filter((s) => s.markup);
  assert.deepEqual(built.map((s) => relative(app, dirname(s.markup))).sort(), folders);
  for (const s of built) assert.equal(basename(s.markup), `view-${s.id}.html`);
  assert.equal(new Set(screens.map((s) => s.id)).size, screens.length, 'each view id once');
});
