// The dashboard's guard against ranges too wide to read: a range holding
// 60,000 invoices is refused at once, the dates go back to the last range
// shown and the figures stay; the message names the exact count.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser } from '../support/browser.js';
import { openAsNewOwner, waitToast } from '../support/app-page.js';

let host;
let browser;
before(async () => {
  ({ host, browser } = await startHostAndBrowser());
});
after(async () => {
  await stopHostAndBrowser({ host, browser });
});

describe('dashboard range guard', () => {
  test('a range of 60,000 invoices is refused and the shown figures stay', async () => {
    const page = await newPage(browser);
    await openAsNewOwner(page, host.url);
    await page.evaluate(async () => {
      const branch = window.currentBranch || 'Main Branch';
      const march = (i) => `2025-03-${String(1 + (i % 31)).padStart(2, '0')}T10:00:00.000Z`;
      for (let start = 0; start < 60000; start += 10000) {
        await window.dbTx('sales', 'readwrite', (s) => {
          for (let i = start; i < start + 10000; i += 1)
            s.add({ date: march(i), branch, paymentMethod: 'Cash', totalPayable: 1, profit: 0 });
        });
      }
      await window.dbTx('sales', 'readwrite', (s) =>
        s.add({ date: new Date().toISOString(), branch, paymentMethod: 'Cash', totalPayable: 100, profit: 20 }),
      );
    });
    await page.click('.menu-item[data-view="dashboard"]');
    await page.locator('#view-dashboard.active').waitFor();
    const net = page.locator('#dash-net-sales');
    await page.waitForFunction(() => document.getElementById('dash-net-sales').textContent.trim().endsWith('100.00'));
    const today = await page.inputValue('#dash-date-to');

    // A range that ends before it starts holds nothing and is shown; then the wide one.
    await page.fill('#dash-date-to', '2025-03-31');
    // Zero itself, not the 100.00 still shown.
    await page.waitForFunction(() =>
      /(^|[^\d,.])0\.00$/.test(document.getElementById('dash-net-sales').textContent.trim()),
    );
    const shown = await net.innerText();
    await page.fill('#dash-date-from', '2025-03-01');
    await page.locator('#zav-progress-label', { hasText: 'Date range too wide — please narrow it down.' }).waitFor();
    await waitToast(page, 'contains 60000 invoices. The limit is 50,000.');
    assert.equal(await page.inputValue('#dash-date-from'), today, 'the last range shown comes back');
    assert.equal(await page.inputValue('#dash-date-to'), '2025-03-31');
    assert.equal(await net.innerText(), shown, 'the figures stay');
    await page.close();
  });
});
