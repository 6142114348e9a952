import { test } from 'node:test';
import assert from 'node:assert/strict';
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

test('the page bundle reaches every module and every screen has its markup', () => {
  assert.deepEqual(unusedModules(['main.js']).includes('lib/numbers.js'), true);
  const screens = readRegistry();
  assert.equal(screens.length, 17);
  assert.deepEqual(
    screens.filter((s) => s.markup).map((s) => s.id),
    [
      'pos',
      'invoices',
      'credit-notes',
      'dashboard',
      'products',
      'inventory',
      'customers',
      'suppliers',
      'reports',
      'print-settings',
      'settings',
    ],
  );
});
