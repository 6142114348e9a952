// Requests against a real cloud store: the header order, the Prefer forms,
// the tenant id encoded in every filter, and the connection check.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startCloudStore } from '../../support/cloud-store.js';
import * as cloud from '../../../app/cloud/cloud-request.js';

const memory = new Map();
globalThis.localStorage = {
  getItem: (k) => (memory.has(k) ? memory.get(k) : null),
  setItem: (k, v) => memory.set(k, String(v)),
  removeItem: (k) => memory.delete(k),
};

let store;
before(async () => {
  store = await startCloudStore();
});
after(() => store.close());

test('headers come in their order with the key', () => {
  cloud.setCloudConfig({ base: store.url, key: store.key });
  assert.deepEqual(Object.entries(cloud.soHeaders()), [
    ['Content-Type', 'application/json'],
    ['apikey', store.key],
    ['Authorization', `Bearer ${store.key}`],
    ['Prefer', 'return=representation'],
  ]);
});

test('the base URL: https, or http on 127.0.0.1 only', () => {
  const cases = [
    ['https://store.example.com', 'https://store.example.com'],
    ['https://store.example.com/', 'https://store.example.com'],
    ['http://127.0.0.1:5000', 'http://127.0.0.1:5000'],
    ['http://store.example.com', null],
    ['http://localhost:5000', null],
    ['https://user:pw@store.example.com', null],
    ['javascript:alert(1)', null],
    ['store.example.com', null],
  ];
  for (const [text, want] of cases) assert.equal(cloud.cloudBaseOrigin(text), want, text);
});

test('a tenant id with "&" and "+" is encoded; the connection check reads real rows', async () => {
  cloud.setCloudConfig({ base: store.url, key: store.key });
  const tenant = 'shop&co+1';
  memory.delete(cloud.TENANT_KEY);
  const before = store.requests.length;
  assert.equal(await cloud.isTenantBound(true), false, 'no tenant id: not connected');
  assert.equal(store.requests.length, before, 'and no request sent');
  memory.set(cloud.TENANT_KEY, tenant);
  await store.bind('shop');
  assert.equal(await cloud.isTenantBound(true), false, 'another tenant bound: not connected');
  assert.match(store.requests.at(-1).query, /tenant_id=eq\.shop%26co%2B1&select=tenant_id&limit=1/);
  await store.bind(tenant);
  assert.equal(await cloud.isTenantBound(false), false, 'the cached answer holds until forced');
  assert.equal(await cloud.isTenantBound(true), true);
  cloud.setCloudConfig({ base: store.url, key: 'wrong-key' });
  assert.equal(await cloud.isTenantBound(true), false, 'a 401 reads as not connected');
});

test('soFetch fails on an unsuccessful status; the procedure answers', async () => {
  cloud.setCloudConfig({ base: store.url, key: store.key });
  memory.set(cloud.TENANT_KEY, 't1');
  await assert.rejects(cloud.soFetch('nope_table'), /Supabase error 404/);
  const rows = await cloud.soFetch('products_cloud', 'POST', [{ id: 3, tenant_id: 't1', name: 'Jam' }]);
  assert.equal(rows[0].name, 'Jam');
  const params = {
    p_tenant_id: 't1',
    p_username: 'ana',
    p_display_name: 'Ana',
    p_role: 'admin',
    p_backup_password: 'B1',
  };
  assert.deepEqual(await cloud.zavSupaRPC('sync_backup_password', params), { ok: true });
  assert.equal(store.requests.at(-1).prefer, '', 'a procedure call sends no Prefer');
  await assert.rejects(cloud.zavSupaRPC('no_such', {}), /no procedure/);
  cloud.setCloudConfig({ base: '', key: store.key });
  await assert.rejects(cloud.soFetch('products_cloud'), /not configured/);
});
