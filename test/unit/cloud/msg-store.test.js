// The expiry sweep against a real cloud store: an expired live message leaves
// the cloud, offline its removal waits for the next sweep, and what the
// manager saves while a removal is on its way is kept.
import { after, before, beforeEach, test } from 'node:test';
import assert from 'node:assert/strict';
import { MemoryStorage } from '../store/memory-storage.js';
import { startCloudStore } from '../../support/cloud-store.js';
import { TENANT_KEY, setCloudConfig } from '../../../app/cloud/cloud-request.js';
import { loadMessages, publishMessage, saveMessages, sweepMessages } from '../../../app/cloud/msg-store.js';

const TENANT = 'msg&shop';
const PAST = '2026-01-01T00:00:00.000Z';
const live = (id, expires_at) => ({ id, status: 'live', title: id, sort_order: 1, audience: 'all', expires_at });

let store;
before(async () => {
  store = await startCloudStore();
});
after(() => store.close());
beforeEach(async () => {
  globalThis.localStorage = new MemoryStorage();
  localStorage.setItem(TENANT_KEY, TENANT);
  setCloudConfig({ base: store.url, key: store.key });
  await store.rows('delete from zav_messages');
});

const cloudIds = async () =>
  (await store.rows('select id from zav_messages where tenant_id = $1 order by id', [TENANT])).map((r) => r.id);

test('an expired live message leaves the cloud; offline its removal waits for the next sweep', async () => {
  const items = [live('gone', PAST), live('stays', null)];
  for (const m of items) await publishMessage(m);
  saveMessages({ items, pend: [] });

  await store.stop();
  assert.equal(await sweepMessages(), true);
  assert.deepEqual(loadMessages().pend, ['gone']);
  assert.deepEqual(
    loadMessages().items.map((m) => m.status),
    ['expired', 'live'],
  );
  await store.start();
  assert.deepEqual(await cloudIds(), ['gone', 'stays'], 'still in the cloud while it was away');

  assert.equal(await sweepMessages(), true);
  assert.deepEqual(await cloudIds(), ['stays']);
  assert.deepEqual(loadMessages().pend, []);
  assert.equal(await sweepMessages(), false, 'nothing left to do');
});

test('a draft saved while a removal is on its way is kept', async (t) => {
  await publishMessage(live('old', PAST));
  saveMessages({ items: [live('old', PAST)], pend: [] });
  const realFetch = globalThis.fetch;
  t.after(() => {
    globalThis.fetch = realFetch;
  });
  globalThis.fetch = async (url, init) => {
    if (init?.method === 'DELETE') {
      const now = loadMessages();
      saveMessages({ ...now, items: [...now.items, { id: 'draft', status: 'draft', title: 'Typed meanwhile' }] });
    }
    return realFetch(url, init);
  };
  await sweepMessages();
  assert.deepEqual(await cloudIds(), []);
  assert.deepEqual(
    loadMessages().items.map((m) => [m.id, m.status]),
    [
      ['old', 'expired'],
      ['draft', 'draft'],
    ],
  );
  assert.deepEqual(loadMessages().pend, []);
});
