// The export's host path against a stand-in ZAVStorage that records its
// calls, and the choice dialog's notes.
import { test, describe, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../support/fresh-db.js';
import { dbTx } from '../../../app/store/db.js';
import { zavRcExportOnce, zavRcWriteStreamed } from '../../../app/safety/export.js';
import { choiceNotes } from '../../../app/safety/pick-stores.js';

function fakeHost(answers = {}) {
  const calls = [];
  const parts = [];
  const answer = (name, fallback) => (name in answers ? answers[name] : fallback);
  const host = {
    calls,
    text: () => parts.join(''),
    writeRecoveryFile: () => true,
    chooseRecoveryFolder: () => (calls.push('chooseRecoveryFolder'), true),
    exportBegin: (n) => (calls.push('exportBegin ' + n), answer('exportBegin', true)),
    exportAppend: (p) => (calls.push('exportAppend'), parts.push(p), answer('exportAppend', true)),
    exportEnd: () => (calls.push('exportEnd'), answer('exportEnd', true)),
    exportAbort: () => (calls.push('exportAbort'), true),
  };
  globalThis.ZAVStorage = host;
  return host;
}

beforeEach(async () => {
  await freshDb();
  await dbTx('products', 'readwrite', (s) => s.put({ id: 1, name: 'Tea' }));
});
afterEach(() => delete globalThis.ZAVStorage);

describe('export through the host', () => {
  test('begin, appends, end: the dated file, whole', async () => {
    const host = fakeHost();
    const result = await zavRcExportOnce();
    const name = `ZAV_ENTERPRISES_BACKUP_${new Date().toISOString().slice(0, 10)}.json`;
    // The name and the records written, for the clean-up's check of the file.
    assert.deepEqual([result.where, result.name], ['the recovery folder', name]);
    assert.deepEqual([result.counts.products, result.counts.sales], [1, 0]);
    assert.deepEqual(host.calls, [`exportBegin ${name}`, 'exportAppend', 'exportEnd']);
    assert.deepEqual(JSON.parse(host.text()).products, [{ id: 1, name: 'Tea' }]);
  });

  const FAILURES = [
    ['a refused append', { exportAppend: false }, 'Bridge chunk write failed', ['exportAppend', 'exportAbort']],
    ['a refused end', { exportEnd: false }, 'Bridge finalize failed', ['exportAppend', 'exportEnd', 'exportAbort']],
  ];
  for (const [name, answers, message, tail] of FAILURES) {
    test(`${name} fails the export and aborts the stream`, async () => {
      const host = fakeHost(answers);
      await assert.rejects(zavRcExportOnce(), { message });
      assert.deepEqual(host.calls.slice(1), tail);
      assert.equal(host.calls.includes('chooseRecoveryFolder'), false);
    });
  }

  test('a host without a folder opens its chooser and asks for another try', async () => {
    const host = fakeHost({ exportBegin: false });
    assert.deepEqual(await zavRcExportOnce(), { needFolder: true });
    assert.deepEqual(host.calls.slice(1), ['chooseRecoveryFolder']);
  });

  test('Cancel stops the export and aborts the stream', async () => {
    const host = fakeHost();
    await assert.rejects(zavRcExportOnce(null, { signal: { aborted: true } }), { name: 'AbortError' });
    assert.deepEqual(host.calls.slice(1), ['exportAbort']);
  });

  test('a host with only the whole-file call gets the text in one piece', async () => {
    let written = null;
    globalThis.ZAVStorage = { writeRecoveryFile: (t) => ((written = t), 'nope') };
    await assert.rejects(zavRcWriteStreamed(), { message: 'Bridge write returned: nope' });
    assert.equal(JSON.parse(written)._meta.counts.products, 1);
  });
});

describe('choice dialog notes', () => {
  const LINKED = /^⚠ Invoices, credit notes and stock logs/;
  const CASES = [
    [['products', 'sales'], ['products', 'sales'], false, []],
    [
      ['products', 'sales', 'credit_notes'],
      ['products', 'credit_notes'],
      false,
      [LINKED, /^Invoice numbering will continue/, /^Credit notes will keep their invoice number/],
    ],
    [['products', 'sales'], ['products'], true, [/^Invoice numbering will continue/]],
    [['sales', 'credit_notes'], ['sales'], false, [/^Credit note numbering will continue/]],
  ];
  for (const [inFile, ticked, wipe, want] of CASES) {
    test(`${ticked.join('+')} of ${inFile.join('+')}${wipe ? ', wipe' : ''}`, () => {
      const notes = choiceNotes(new Set(ticked), new Set(inFile), wipe);
      assert.equal(notes.length, want.length, notes.join('\n'));
      want.forEach((re, i) => assert.match(notes[i], re));
    });
  }
});
