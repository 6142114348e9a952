// The index document's content policy is enforced here (no bypass): signing
// up and a sale through the screens run without a single refusal, the page
// carries no handler attribute, and script the build did not hash does not run.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser, until } from '../support/browser.js';
import { allRecords, sendSignUp } from '../support/app-page.js';
import { TEA } from '../support/catalog.js';

let host;
let browser;
before(async () => ({ host, browser } = await startHostAndBrowser()));
after(() => stopHostAndBrowser({ host, browser }));

// Every refusal the page meets, as the page itself hears it.
const RECORD_VIOLATIONS = () => {
  window.zavPolicyViolations = [];
  document.addEventListener('securitypolicyviolation', (e) => {
    window.zavPolicyViolations.push(`${e.violatedDirective} ${e.blockedURI} ${e.sample}`);
  });
};

test('signing up and a sale break no policy rule; the page has no handler attributes', async () => {
  const page = await newPage(browser, { bypassCSP: false });
  await page.addInitScript(RECORD_VIOLATIONS);
  await page.goto(host.url);
  await sendSignUp(page);
  await page.check('#backup-pass-confirm');
  await page.click('#backup-pass-modal .auth-primary');
  await until(page, () => window.zavBoot.phase === 'signed-in');

  await page.evaluate(async (tea) => {
    await window.dbTx('products', 'readwrite', (s) => s.put(tea));
    await window.renderPOS();
  }, TEA);
  await page.fill('#pos-search', TEA.barcode);
  await page.press('#pos-search', 'Enter');
  await until(page, () => window.cart.length === 1);
  await page.click('#btn-complete-sale');
  await until(page, () => window.cart.length === 0);
  assert.equal((await allRecords(page, 'sales')).length, 1);

  // The page's controls are bound by its script: no handler attribute is left to allow.
  assert.equal(
    await page.evaluate(
      () =>
        [...document.querySelectorAll('*')].filter((el) => [...el.attributes].some((a) => /^on/i.test(a.name))).length,
    ),
    0,
  );
  assert.deepEqual(await page.evaluate(() => window.zavPolicyViolations), []);
  assert.deepEqual(
    page.errors.filter((e) => /Content Security Policy|Refused to/i.test(e)),
    [],
  );

  // The policy does hold: a handler the build never saw is refused.
  await page.evaluate(() => {
    const b = document.createElement('button');
    b.id = 'unhashed';
    b.setAttribute('onclick', 'window.zavRan = true');
    document.body.appendChild(b);
  });
  await page.click('#unhashed', { force: true });
  await until(page, () => window.zavPolicyViolations.length > 0);
  assert.equal(await page.evaluate(() => window.zavRan), undefined);
  await page.context().close();
});
