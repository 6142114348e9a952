// The backup password copy against a real cloud store: changes made offline
// wait in the queue and go out once it is back, the newest only; a removal
// made offline goes out and is not undone; an entry leaves the queue only
// when the cloud confirmed that very entry.
import { after, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import '../../support/node-compat.js';
import { freshStore, seed } from '../auth/helpers.js';
import { startCloudStore } from '../../support/cloud-store.js';
import { dbTx } from '../../../app/store/db.js';
import { TENANT_KEY, setCloudConfig } from '../../../app/cloud/cloud-request.js';
import {
  BP_KEYS,
  fingerprint,
  zavBpFlush,
  zavBpPush,
  zavBpRemove,
  zavBpSyncAll,
} from '../../../app/cloud/backup-copy.js';

const TENANT = 'shop&co';
const net = { onLine: true };
Object.defineProperty(globalThis, 'navigator', { configurable: true, value: net });

let store;
before(async () => {
  store = await startCloudStore();
});
after(() => store.close());
beforeEach(async () => {
  await freshStore();
  localStorage.setItem(TENANT_KEY, TENANT);
  setCloudConfig({ base: store.url, key: store.key });
  await store.rows('delete from backup_passwords');
  store.requests.length = 0;
  if (!net.onLine) await goOnline();
});

async function goOffline() {
  net.onLine = false;
  await store.stop();
}
async function goOnline() {
  await store.start();
  net.onLine = true;
}

const map = (key) => JSON.parse(localStorage.getItem(key) || '{}');
const calls = (name) => store.requests.filter((r) => r.path === `/rest/v1/rpc/${name}`);
const cloudCopy = async (username) =>
  (await store.rows('select * from backup_passwords where tenant_id = $1 and username = $2', [TENANT, username]))[0];
const ana = { id: 1, username: 'ana', name: 'Ana', role: 'admin', password: 'x', backupPassword: 'ZAV-AAAA-1111' };

test('a password changed twice while offline is sent once, with the newer value', async () => {
  await goOffline();
  await zavBpPush('ana', 'ZAV-OLD1-1111', 'Ana', 'admin');
  await zavBpPush('ana', 'ZAV-NEW2-2222', 'Ana', 'admin');
  assert.equal(map(BP_KEYS.queue).ana.b, 'ZAV-NEW2-2222');
  await goOnline();
  await zavBpFlush();
  assert.deepEqual(
    calls('sync_backup_password').map((r) => r.body),
    [
      {
        p_tenant_id: TENANT,
        p_username: 'ana',
        p_display_name: 'Ana',
        p_role: 'admin',
        p_backup_password: 'ZAV-NEW2-2222',
      },
    ],
  );
  assert.equal((await cloudCopy('ana')).backup_password, 'ZAV-NEW2-2222');
  assert.deepEqual(map(BP_KEYS.queue), {});
  assert.equal(map(BP_KEYS.synced).ana, await fingerprint('ZAV-NEW2-2222'));
});

test('an account deleted while offline is removed once back online and not queued again', async () => {
  await seed('users', [ana]);
  await zavBpSyncAll();
  assert.equal((await cloudCopy('ana')).backup_password, ana.backupPassword);

  await goOffline();
  await dbTx('users', 'readwrite', (s) => s.delete(1));
  await zavBpRemove('ana');
  assert.deepEqual(map(BP_KEYS.queue), { ana: { u: 'ana', d: true } });
  assert.equal(map(BP_KEYS.synced).ana, undefined);

  await goOnline();
  await zavBpSyncAll();
  assert.equal(await cloudCopy('ana'), undefined, 'the cloud copy is gone');
  assert.deepEqual(calls('delete_backup_password').at(-1).body, { p_tenant_id: TENANT, p_username: 'ana' });
  assert.deepEqual(map(BP_KEYS.queue), {});
  const sent = store.requests.length;
  await zavBpSyncAll();
  assert.equal(store.requests.length, sent, 'the next pass sends nothing');
  assert.deepEqual(map(BP_KEYS.queue), {});
});

test('without a tenant id nothing is sent and only changed accounts join the queue', async () => {
  localStorage.removeItem(TENANT_KEY);
  await seed('users', [ana, { ...ana, id: 2, username: 'bo', backupPassword: '' }]);
  await zavBpSyncAll();
  await zavBpSyncAll();
  assert.deepEqual(Object.keys(map(BP_KEYS.queue)), ['ana'], 'an account without a backup password stays out');
  assert.equal(store.requests.length, 0);
  localStorage.setItem(TENANT_KEY, TENANT);
  await zavBpSyncAll();
  assert.deepEqual(map(BP_KEYS.queue), {});
  assert.equal(calls('sync_backup_password').length, 1);
});

test('an entry leaves the queue only once the cloud confirms it', async (t) => {
  const procedure = (body) =>
    store.rows(`create or replace function sync_backup_password(p_tenant_id text, p_username text,
      p_display_name text, p_role text, p_backup_password text) returns json language sql as $$ ${body} $$`);
  const confirming = `insert into backup_passwords (tenant_id, username, backup_password)
      values (p_tenant_id, p_username, p_backup_password) on conflict (tenant_id, username)
      do update set backup_password = excluded.backup_password; select json_build_object('ok', true);`;
  t.after(() => procedure(confirming));
  const refusals = [
    ['the store is away', null],
    ['the procedure fails', "select json_build_object('ok', 1 / 0 = 1);"],
    ['the answer is not ok', "select json_build_object('ok', false);"],
    ['the answer is empty', 'select null::json;'],
  ];
  for (const [what, body] of refusals) {
    if (body) await procedure(body);
    else await store.stop();
    await zavBpPush('ana', 'ZAV-KEEP-0001', 'Ana', 'admin');
    assert.equal(map(BP_KEYS.queue).ana?.b, 'ZAV-KEEP-0001', what);
    assert.equal(map(BP_KEYS.synced).ana, undefined, what);
    if (!body) await store.start();
  }
  await procedure(confirming);

  // A newer password queued while the older one is on its way stays queued.
  const realFetch = globalThis.fetch;
  t.after(() => {
    globalThis.fetch = realFetch;
  });
  globalThis.fetch = async (...args) => {
    const res = await realFetch(...args);
    if (String(args[0]).endsWith('/rpc/sync_backup_password') && map(BP_KEYS.queue).ana?.b === 'ZAV-KEEP-0001') {
      await zavBpPush('ana', 'ZAV-NEWR-0002', 'Ana', 'admin');
    }
    return res;
  };
  await zavBpFlush();
  assert.equal((await cloudCopy('ana')).backup_password, 'ZAV-KEEP-0001');
  assert.equal(map(BP_KEYS.queue).ana.b, 'ZAV-NEWR-0002', 'the newer entry is still queued');
  await zavBpFlush();
  assert.equal((await cloudCopy('ana')).backup_password, 'ZAV-NEWR-0002');
  assert.deepEqual(map(BP_KEYS.queue), {});
  assert.equal(map(BP_KEYS.synced).ana, await fingerprint('ZAV-NEWR-0002'));
});
