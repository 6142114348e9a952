// The application itself boots in the real window: the database opens with
// its fourteen stores in WebKit's IndexedDB and the sign-in screen is shown.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop } from '../support/desktop.js';
import { COLOURED_PIXELS } from '../support/emoji.js';
import { DB_NAME } from '../../app/store/db-schema.js';

let desk;
before(async () => {
  desk = await startDesktop();
});
after(() => desk?.stop());

test('boots to the sign-in screen on a real IndexedDB with every store', async () => {
  await desk.waitFor('return window.zavBoot && window.zavBoot.phase === "signed-out"');
  const seen = await desk.eval(`
    const db = await new Promise((ok, bad) => { const r = indexedDB.open(${JSON.stringify(DB_NAME)}); r.onsuccess = () => ok(r.result); r.onerror = bad; });
    const out = { version: db.version, stores: db.objectStoreNames.length, mode: window.storageMode,
      signIn: window.zavBoot.signInShown };
    db.close();
    return out;`);
  assert.deepEqual(seen, { version: 18, stores: 16, mode: 'indexeddb', signIn: true });
});

test('the message symbols are drawn in colour in the window', async () => {
  await desk.waitFor('return window.zavBoot && window.zavBoot.phase === "signed-out"');
  const counts = await desk.eval(COLOURED_PIXELS);
  assert.ok(
    counts.every((n) => n > 20),
    `coloured pixels per symbol: ${counts}`,
  );
});
