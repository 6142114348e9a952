import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { scheduleBackgroundArchive, scheduleSlimmingCheck } from '../../../app/shell/timers.js';
import { provide } from '../../../app/lib/hooks.js';
import { state } from '../../../app/store/state.js';
import { enableMockTimers } from '../../support/node-compat.js';

const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

test('background archive waits 45 s, and 60 s more while a sale is being saved', async () => {
  enableMockTimers(mock.timers, ['setTimeout']);
  try {
    const marks = [];
    provide('runAutoArchive', async () => {
      marks.push(globalThis._zavBgArchiveRunning);
    });
    state.saleInProgress = true;
    scheduleBackgroundArchive();
    mock.timers.tick(45000);
    await flush();
    assert.deepEqual(marks, []);
    state.saleInProgress = false;
    mock.timers.tick(59999);
    await flush();
    assert.deepEqual(marks, []);
    mock.timers.tick(1);
    await flush();
    assert.deepEqual(marks, [true], 'runs once, marked as the background run');
    assert.equal(globalThis._zavBgArchiveRunning, false);
    mock.timers.tick(10 * 60000);
    await flush();
    assert.equal(marks.length, 1, 'it runs once');

    globalThis._zavBgArchiveRunning = true; // a run already under way
    scheduleBackgroundArchive();
    mock.timers.tick(45000);
    await flush();
    assert.equal(marks.length, 1, 'never two at once');
  } finally {
    mock.timers.reset();
    state.saleInProgress = false;
    globalThis._zavBgArchiveRunning = false;
  }
});

test('the slimming check starts after 8 minutes, repeats every 30 and skips busy moments', async () => {
  enableMockTimers(mock.timers, ['setTimeout']);
  try {
    let checks = 0;
    provide('zavScheduleSlim', async () => {
      checks += 1;
    });
    scheduleSlimmingCheck();
    mock.timers.tick(8 * 60000 - 1);
    await flush();
    assert.equal(checks, 0);
    mock.timers.tick(1);
    await flush();
    assert.equal(checks, 1);
    state.creditNoteInProgress = true;
    mock.timers.tick(30 * 60000);
    await flush();
    assert.equal(checks, 1, 'skipped while a credit note is saved');
    state.creditNoteInProgress = false;
    mock.timers.tick(30 * 60000);
    await flush();
    assert.equal(checks, 2);
  } finally {
    mock.timers.reset();
    state.creditNoteInProgress = false;
  }
});

// Last in the file: a provided facility stays for the rest of the process.
test("the archive module's own scheduler is handed the first delay instead", () => {
  const asked = [];
  provide('zavScheduleBackgroundArchive', (ms) => asked.push(ms));
  scheduleBackgroundArchive();
  assert.deepEqual(asked, [45000]);
});
