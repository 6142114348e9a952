// The orders in a real cloud store: the badge's count of new pending orders,
// a status write that reaches no row, and the table's filters.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { setCloudConfig, TENANT_KEY } from '../../../app/cloud/cloud-request.js';
import { countNewPending, patchOrder, statusFields } from '../../../app/selforders/so-cloud.js';
import { filterOrders } from '../../../app/selforders/so-list.js';
import { startCloudStore } from '../../support/cloud-store.js';
import { MemoryStorage } from '../store/memory-storage.js';

const TENANT = 'a+b&c';
let store;
before(async () => {
  store = await startCloudStore();
  globalThis.localStorage = new MemoryStorage();
  localStorage.setItem(TENANT_KEY, TENANT);
  setCloudConfig({ base: store.url, key: store.key });
  const rows = [
    // id, tenant, status, placed
    [1, TENANT, 'PENDING', '2026-01-01T08:00:00.000Z'],
    [2, TENANT, 'PREPARING', '2026-01-02T08:00:00.000Z'],
    [3, 'other', 'PENDING', '2026-01-02T08:00:00.000Z'],
    ...[4, 5, 6, 7, 8].map((id) => [id, TENANT, 'PENDING', `2026-01-0${id - 1}T08:00:00.000Z`]),
  ];
  for (const [id, tenant, status, at] of rows)
    await store.rows('insert into self_orders (id, tenant_id, status, created_at) values ($1, $2, $3, $4)', [
      id,
      tenant,
      status,
      at,
    ]);
});
after(() => store.close());

test('the badge counts pending orders of this tenant placed after the last look', async () => {
  const cases = [
    ['1970-01-01T00:00:00.000Z', 6],
    ['2026-01-01T08:00:00.000Z', 5], // placed at the very moment: already seen
    ['2026-01-01T07:59:59.999Z', 6],
    ['2026-01-07T08:00:00.000Z', 0],
  ];
  for (const [since, want] of cases) assert.equal(await countNewPending(since), want, since);
  await store.stop();
  await assert.rejects(countNewPending(cases[0][0]));
  await store.start();
});

test('a status write that reaches no row of this tenant fails instead of passing for done', async () => {
  await assert.rejects(patchOrder(3, statusFields('COMPLETED', 'till1')), /not found/);
  assert.equal((await store.rows('select status from self_orders where id = 3'))[0].status, 'PENDING');
  await patchOrder(2, statusFields('COMPLETED', 'till1'));
  const [row] = await store.rows('select * from self_orders where id = 2');
  assert.deepEqual([row.status, row.status_changed_by], ['COMPLETED', 'till1']);
});

test('the table filters by text, status and customer', () => {
  const orders = [
    { id: 1, order_number: 'SO-1', customer_name: 'Ali', phone: '0300 111', status: 'PENDING' },
    { id: 2, order_number: 'SO-2', customer_name: 'Bea', phone: '0311 222', status: 'COMPLETED' },
    { id: 3, order_number: 'SO-13', customer_name: 'Ali', phone: null, status: 'CANCELLED' },
  ];
  const cases = [
    [{}, [1, 2, 3]],
    [{ search: 'so-1' }, [1, 3]],
    [{ search: ' 222 ' }, [2]],
    [{ search: 'ali so-13' }, []], // one text, in the joined fields' order
    [{ search: 'so-13 ali' }, [3]],
    [{ status: 'PENDING' }, [1]],
    [{ customer: 'Ali', status: 'ALL' }, [1, 3]],
    [{ customer: 'Ali', search: '0300' }, [1]],
  ];
  for (const [filter, want] of cases)
    assert.deepEqual(
      filterOrders(orders, filter).map((o) => o.id),
      want,
      JSON.stringify(filter),
    );
});
