// One daily backup attempt against a desktop host's backup folder kept in
// memory: the file it writes, one file a day however often the timer asks,
// a refusal while another backup or restore runs, and a failed write that
// keeps the day's earlier file and gives the busy flag back.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../support/fresh-db.js';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { safetyFlags } from '../../../app/safety/busy.js';
import { zavBkAuto, zavBkToday } from '../../../app/safety/folder-backup/auto.js';

// The host's routes over a Map of file name -> text; a stream replaces the
// file only when it ends.
function memoryHost({ failAppendAt = Infinity } = {}) {
  const files = new Map([['notes.txt', 'mine']]);
  let open = null;
  let appends = 0;
  return {
    files,
    begins: 0,
    chooseBackupFolder: () => true,
    backupFolderName: () => 'Shop Backups',
    backupBegin(name) {
      this.begins += 1;
      open = { name, text: '' };
      return true;
    },
    backupAppend(piece) {
      appends += 1;
      if (!open || appends >= failAppendAt) return false;
      open.text += piece;
      return true;
    },
    backupEnd() {
      if (!open) return false;
      files.set(open.name, open.text);
      open = null;
      return true;
    },
    backupAbort() {
      open = null;
    },
    backupList: () => [...files.keys()],
    backupRemove: (name) => files.delete(name) || true,
  };
}

function memoryStorage() {
  const m = new Map();
  return { getItem: (k) => m.get(k) ?? null, setItem: (k, v) => m.set(k, String(v)), removeItem: (k) => m.delete(k) };
}

beforeEach(async () => {
  await freshDb();
  await dbTx('users', 'readwrite', (s) =>
    s.put({ id: 1, username: 'owner', role: 'admin', password: 'pbkdf2-sha256$1$x$y', backupPassword: 'ZAV-1' }),
  );
  await dbTx('customers', 'readwrite', (s) => {
    for (let id = 1; id <= 650; id += 1) s.put({ id, name: 'Shop ' + id, balance: id });
  });
  globalThis.localStorage = memoryStorage();
  safetyFlags._zavBkBusy = false;
});
afterEach(() => {
  delete globalThis.ZAVStorage;
  delete globalThis.localStorage;
  safetyFlags._zavBkBusy = false;
});

const todayFile = () => `ZAV_AUTO_BACKUP_${zavBkToday()}.json`;

test('the file holds every store, accounts without secrets, and the short meta; once a day', async () => {
  const host = (globalThis.ZAVStorage = memoryHost());
  assert.equal(await zavBkAuto(false), true);
  const file = JSON.parse(host.files.get(todayFile()));
  assert.equal(file.customers.length, 650);
  assert.deepEqual(Object.keys(file.users[0]).sort(), ['id', 'role', 'username']);
  assert.deepEqual(Object.keys(file._meta).sort(), ['app', 'counts', 'createdAt', 'version']);
  assert.equal(file._meta.counts.customers, 650);
  assert.equal(host.files.get('notes.txt'), 'mine');
  assert.equal(globalThis.localStorage.getItem('zav_autobk_last_day'), zavBkToday());

  assert.equal(await zavBkAuto(false), false, 'a second automatic check the same day');
  assert.equal(host.begins, 1);
  assert.equal(await zavBkAuto(true), true, 'asked for, it writes again');
  assert.equal(host.begins, 2);
});

test('while a backup, restore or clean-up runs nothing is written and the flag stays theirs', async () => {
  const host = (globalThis.ZAVStorage = memoryHost());
  safetyFlags._zavBkBusy = true;
  assert.equal(await zavBkAuto(true), false);
  assert.equal(host.begins, 0);
  assert.equal(safetyFlags._zavBkBusy, true);
});

test('without the normal database it offers Export instead and writes nothing', async () => {
  const host = (globalThis.ZAVStorage = memoryHost());
  state.storageMode = 'localstorage';
  try {
    assert.equal(await zavBkAuto(true), false);
  } finally {
    state.storageMode = 'indexeddb';
  }
  assert.equal(host.begins, 0);
});

test('a failed write keeps the earlier file of the day, stores the error and frees the flag', async () => {
  const host = (globalThis.ZAVStorage = memoryHost({ failAppendAt: 5 }));
  host.files.set(todayFile(), 'earlier');
  assert.equal(await zavBkAuto(true), false);
  assert.equal(host.files.get(todayFile()), 'earlier');
  assert.equal(safetyFlags._zavBkBusy, false);
  assert.match(globalThis.localStorage.getItem('zav_autobk_err'), /disk full/);
  assert.equal(globalThis.localStorage.getItem('zav_autobk_last_day'), null);
});
