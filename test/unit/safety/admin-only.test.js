// Export and restore check the signed-in role themselves, whatever called them.
import { test, beforeEach, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshDb } from '../../support/fresh-db.js';
import { dbTx } from '../../../app/store/db.js';
import { state } from '../../../app/store/state.js';
import { exportDatabase } from '../../../app/safety/export-data.js';
import { importDatabase } from '../../../app/safety/restore.js';

const BACKUP = JSON.stringify({ products: [{ id: 1, name: 'From the file' }], _meta: { counts: { products: 1 } } });

beforeEach(async () => {
  await freshDb();
  await dbTx('products', 'readwrite', (s) => s.put({ id: 1, name: 'On the device' }));
});
afterEach(() => {
  state.currentUser = null;
  delete globalThis.ZAVStorage;
});

for (const user of [null, { id: 2, username: 'cash', role: 'cashier' }]) {
  test(`${user ? 'a cashier' : 'nobody signed in'}: no export and no restore`, async () => {
    state.currentUser = user;
    const calls = [];
    globalThis.ZAVStorage = new Proxy(
      {},
      {
        get:
          (_, name) =>
          (...args) => (calls.push(name), true),
      },
    );
    await exportDatabase();
    assert.deepEqual(calls, []);

    let fileRead = false;
    const file = new Blob([BACKUP]);
    const spy = { size: file.size, slice: (...a) => ((fileRead = true), file.slice(...a)) };
    const input = { files: [spy], value: 'backup.json' };
    await importDatabase({ target: input });
    assert.equal(fileRead, false);
    assert.equal(input.value, '');
    assert.deepEqual(await dbTx('products', 'readonly', (s) => s.getAll()), [{ id: 1, name: 'On the device' }]);
  });
}
