// In the real window (WebKit, where reads through an index cost most): the
// dashboard's figures read by key range equal those of the date index, and
// stay right after a restore that numbers the invoices out of date order;
// the register's first page is the newest fifty either way.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { createOwnerInWindow, startDesktop } from '../support/desktop.js';
import { ORDERED, SHUFFLED, RANGE, grossOf } from '../support/key-order-shop.js';

let desk;
before(async () => {
  desk = await startDesktop();
  await createOwnerInWindow(desk);
});
after(() => desk?.stop());

const restore = (invoices) =>
  desk.eval(`const list = ${JSON.stringify(invoices)};
    await dbTx('sales', 'readwrite', (s) => s.clear());
    await dbTx('sales', 'readwrite', (s) => list.forEach((r) => s.put(r)));
    return true;`);

async function grossShown() {
  await desk.eval(`document.getElementById('dash-date-from').value = ${JSON.stringify(RANGE.from)};
    document.getElementById('dash-date-to').value = ${JSON.stringify(RANGE.to)};
    document.getElementById('dash-apply').click(); return true;`);
  await desk.waitFor('return !document.getElementById("view-dashboard").hasAttribute("aria-busy")');
  return desk.eval(`return Number(document.getElementById('dash-gross-sales').textContent.replace(/[^\\d.-]/g, ''));`);
}

test('the dashboard by key range and through the index shows the same figures', async () => {
  await restore(ORDERED);
  await desk.waitFor('return zavKeysFollowDates("sales")');
  await desk.eval('document.querySelector(\'.menu-item[data-view="dashboard"]\').click(); return true;');
  await desk.waitFor('return document.getElementById("view-dashboard").classList.contains("active")');
  assert.equal(await grossShown(), grossOf(ORDERED));

  await restore(SHUFFLED);
  assert.equal(await desk.eval('return zavKeysFollowDates("sales")'), false);
  assert.equal(await grossShown(), grossOf(SHUFFLED));
});

// The old first page: newest first, the higher number first on the same time.
const newestFifty = (invoices) =>
  invoices
    .slice()
    .sort((a, b) => (a.date < b.date ? 1 : a.date > b.date ? -1 : b.id - a.id))
    .slice(0, 50)
    .map((s) => s.id);

const shownIds = () =>
  desk.eval(
    'return [...document.querySelectorAll("#table-invoice-history tbody tr[data-invoice]")].map((tr) => Number(tr.dataset.invoice));',
  );

test('the register shows the newest fifty invoices, then their count', async () => {
  await desk.eval('document.querySelector(\'.menu-item[data-view="invoices"]\').click(); return true;');
  // Numbered out of date order (as the last restore left them), then in it.
  for (const [invoices, ordered] of [
    [SHUFFLED, false],
    [ORDERED, true],
  ]) {
    if (ordered) {
      await restore(ORDERED);
      await desk.waitFor('return zavKeysFollowDates("sales")');
      await desk.eval('document.getElementById("inv-filter-btn").click(); return true;');
    }
    const want = newestFifty(invoices);
    await desk.waitFor(
      `return document.getElementById("invoice-pagination-controls").textContent.includes("Page 1 of 3 | 120 record(s)")
        && document.querySelector("#table-invoice-history tbody tr[data-invoice]")?.dataset.invoice === "${want[0]}"`,
    );
    assert.deepEqual(await shownIds(), want, ordered ? 'numbered in date order' : 'numbered out of order');
  }
});
