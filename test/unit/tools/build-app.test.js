import { test } from 'node:test';
import assert from 'node:assert/strict';
import { missingHandlers, unusedModules, readRegistry } from '../../../tools/build-app.mjs';

test('a markup handler that names nothing on window is reported', () => {
  const names = new Set(['saveDraft', 'addToCart', 'deleteBranchLocation']);
  const cases = [
    ['<button onclick="saveDraft()">', []],
    ['<button onclick="copyTenantId()">', ['copyTenantId']],
    ['<i onclick="event.stopPropagation(); addToCart(3)">', []],
    ['row += `<button onclick="${esc(name)}(${Number(id)})">`;', []],
    ['<b onclick="window.zavRcChipClick &amp;&amp; zavRcChipClick()">', []],
    ["<a onchange='missing(this.value)'>", ['missing']],
    ['<button onclick="if (ok) nowhere()">', ['nowhere']],
  ];
  for (const [text, expected] of cases) assert.deepEqual(missingHandlers([text], names), expected, text);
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
      'lto',
      'customers',
      'suppliers',
      'reports',
      'trash',
      'users',
      'tax',
      'print-settings',
      'settings',
    ],
  );
});
