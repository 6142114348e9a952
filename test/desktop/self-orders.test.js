// The desktop window takes a self order from the cloud store on 127.0.0.1:
// Print & Process makes its invoice, the window prints it to the chosen CUPS
// queue without a dialog, and the order is marked "PREPARING".
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';
import { startCloudStore } from '../support/cloud-store.js';
import { startCups } from '../support/cups.js';
import { connectCloudInWindow } from '../support/cloud-page.js';

const TENANT = 'desk-orders';
let store;
let cups;
let office;
let desk;
before(async () => {
  store = await startCloudStore();
  await store.bind(TENANT);
  await store.rows(
    `insert into self_orders (id, tenant_id, order_number, customer_name, subtotal, status)
     values (51, $1, 'SO-51', 'Desk <b>Guest</b>', 130, 'PENDING')`,
    [TENANT],
  );
  await store.rows(
    `insert into self_order_items (order_id, product_id, product_name, qty_cartons, qty_pieces, line_total)
     values (51, 9, 'Rice', 1, 13, 130)`,
  );
  cups = await startCups();
  office = await cups.addRawQueue('Office');
  desk = await startDesktop({ wm: true, env: { ...cups.env, ZAV_TEST_LOOPBACK_CLOUD: '1' } });
  await createOwnerInWindow(desk);
});
after(async () => {
  await desk?.stop();
  await cups?.stop();
  await store?.close();
});

test('Print & Process in the window: one invoice, one job on the printer, the order preparing', async () => {
  await desk.eval(`
    await window.dbTx('products', 'readwrite', (s) => s.put({ id: 9, name: 'Rice', piecesPerCarton: 10, basePricePiece: 10, stock: 40 }));
    ZAVStorage.setPrinter('Office');
    localStorage.setItem('zav_print_settings', JSON.stringify({ paperSize: 'A4' }));`);
  await connectCloudInWindow(desk, store, TENANT);
  await desk.eval(`document.querySelector('.menu-item[data-view="self-orders"]').click();`);
  await desk.waitFor(`return !!document.querySelector('#table-self-orders tr[data-id="51"] [data-so-act="print"]')`);
  const shown = await desk.eval(`return document.querySelector('#table-self-orders tr[data-id="51"]').innerText`);
  assert.ok(shown.includes('Desk <b>Guest</b>'));
  await desk.eval(`document.querySelector('#table-self-orders tr[data-id="51"] [data-so-act="print"]').click();`);
  await desk.waitFor(`return !!document.querySelector('#table-self-orders tr[data-id="51"][data-status="PREPARING"]')`);
  const [job] = await office.waitForJobs(1, 60000);
  assert.equal(job.subarray(0, 5).toString(), '%PDF-');
  const sales = await desk.eval(
    `return (await window.dbTx('sales', 'readonly', (s) => s.getAll())).map((s) => [s.selfOrderId, s.totalPayable])`,
  );
  assert.deepEqual(sales, [[51, 130]]);
  const [row] = await store.rows('select status, pos_invoice_number from self_orders where id = 51');
  assert.deepEqual(row, { status: 'PREPARING', pos_invoice_number: 'ZAV-1' });
  assert.equal(await desk.eval(`return (await window.dbTx('products', 'readonly', (s) => s.get(9))).stock`), 27);
});
