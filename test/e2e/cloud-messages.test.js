// The messages box in the manager's preview, driven as a user would: a tap or
// a touch opens the full-screen view; arrow keys, mouse drags and finger
// swipes move it; Escape, Close and the back button leave it. The box stops
// while a pointer is down, while it is scrolled out of sight, while the page
// is hidden and while the full-screen view is open. A message cancelled
// offline and posted again stays with the customers.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { newPage, startHostAndBrowser, stopHostAndBrowser, until } from '../support/browser.js';
import { openAsNewOwner } from '../support/app-page.js';
import { startCloudStore } from '../support/cloud-store.js';
import { connectCloud } from '../support/cloud-page.js';

const MESSAGES = [
  { id: 'm1', title: 'Eid Mubarak', details: 'From all of us' },
  { id: 'm2', title: 'New <img src=x id=evil> biscuits', details: 'Now in stock' },
  { id: 'm3', title: 'Tea at 20% off', details: 'This week only' },
].map((m, i) => ({ ...m, status: 'live', sort_order: i + 1, audience: 'all', customer_ids: [] }));

const BOX = '#msg-preview .msg-box';
const FULL = '.msg-full';

let host;
let browser;
before(async () => {
  ({ host, browser } = await startHostAndBrowser({ env: { ZAV_TEST_LOOPBACK_CLOUD: '1' } }));
});
after(() => stopHostAndBrowser({ host, browser }));

/** A signed-in page with three live messages, the manager open and its preview showing them all. */
async function openPreview(options = {}) {
  const page = await newPage(browser, { viewport: { width: 1280, height: 800 }, ...options });
  await openAsNewOwner(page, host.url);
  await page.evaluate((items) => {
    localStorage.setItem('zav_msgs_v1_UNKNOWN', JSON.stringify({ items, pend: [] }));
  }, MESSAGES);
  await page.click('.menu-item[data-view="settings"]');
  await page.click('#so-open-messages');
  await page.check('#msg-preview-all');
  await page.locator(`${BOX} .msg-dot`).nth(2).waitFor();
  return page;
}

const shown = (page, where) => page.locator(`${where} .msg-card.is-active .msg-title`).innerText();
// The box may have rotated on by the time a step starts, so cards are named by their place.
const TITLES = MESSAGES.map((m) => m.title);
const titleAt = (i) => TITLES[((i % TITLES.length) + TITLES.length) % TITLES.length];
const placeOf = async (page, where) => Number(await page.locator(where).getAttribute('data-index'));
const STAGE = `${FULL} .msg-full-stage`;
const holds = (page) => page.locator(BOX).getAttribute('data-holds');
const barState = (page) =>
  page.locator(`${BOX} .msg-progress > span`).evaluate((el) => el.getAnimations()[0]?.playState);
const waitHolds = (page, want) =>
  until(page, ([sel, w]) => document.querySelector(sel)?.dataset.holds === w, [BOX, want]);

async function centre(page, sel) {
  const b = await page.locator(sel).boundingBox();
  return { x: Math.round(b.x + b.width / 2), y: Math.round(b.y + b.height / 2) };
}

async function mouseDrag(page, sel, dx) {
  const { x, y } = await centre(page, sel);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx, y, { steps: 6 });
  await page.mouse.up();
}

// Playwright has no finger swipe; the browser's own touch input does it. The
// session stays open: closing it would switch the page's touch support off.
const sessions = new WeakMap();
async function fingerSwipe(page, sel, dx) {
  const { x, y } = await centre(page, sel);
  if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
  const cdp = sessions.get(page);
  const at = (px) => ({ touchPoints: [{ x: px, y }] });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', ...at(x) });
  for (let i = 1; i <= 6; i++)
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', ...at(x + (dx * i) / 6) });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

test('a tap opens the full-screen view at its card; keys and drags move it; Escape, Close and back leave it', async () => {
  const page = await openPreview();
  await page.click(`${BOX} .msg-card.is-active`);
  await page.locator(FULL).waitFor();
  const start = await placeOf(page, STAGE);
  assert.equal(start, await placeOf(page, BOX), 'it opens at the tapped card, and the box waits there');
  assert.equal(await page.locator(`${FULL} .msg-card`).count(), 3, 'with every message');
  assert.equal(await page.locator('#evil').count(), 0, 'titles stay text');

  // Round past the last card to the first, and back.
  const moves = [
    ['ArrowRight', 1],
    ['ArrowRight', 2],
    ['ArrowRight', 3],
    ['ArrowLeft', 2],
  ];
  for (const [key, place] of moves) {
    await page.keyboard.press(key);
    assert.equal(await shown(page, FULL), titleAt(start + place), key);
  }

  // Past 15 % of the width a drag moves one card; up to it the card stays.
  const limit = Math.floor((await page.locator(STAGE).evaluate((el) => el.clientWidth)) * 0.15);
  const drags = [
    [-limit, 2],
    [-(limit + 2), 3],
    [limit, 3],
    [limit + 2, 2],
  ];
  for (const [dx, place] of drags) {
    await mouseDrag(page, STAGE, dx);
    assert.equal(await shown(page, FULL), titleAt(start + place), `drag ${dx}`);
  }

  await page.keyboard.press('Escape');
  await page.locator(FULL).waitFor({ state: 'detached' });
  assert.equal(await page.locator('#zav-msg-manager').count(), 1, 'Escape leaves only the full-screen view');
  assert.equal(await shown(page, BOX), titleAt(start + 2), 'the box goes on from the card last seen');

  await page.click(`${BOX} .msg-card.is-active`);
  await page.click(`${FULL} .msg-full-close`);
  await page.locator(FULL).waitFor({ state: 'detached' });

  await page.click(`${BOX} .msg-card.is-active`);
  await page.locator(FULL).waitFor();
  await page.goBack();
  await page.locator(FULL).waitFor({ state: 'detached' });
  assert.equal(await page.locator('#zav-msg-manager').count(), 1, 'back closes the view, not the application');

  // The view's history entry goes when it is left by a key too, so a later back is not a dead press.
  await page.click(`${BOX} .msg-card.is-active`);
  assert.ok(await page.evaluate(() => history.state?.zavMsgFull));
  await page.keyboard.press('Escape');
  await until(page, () => !history.state?.zavMsgFull);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a finger tap opens the view; swipes move the box and the view', async () => {
  const page = await openPreview({ hasTouch: true });
  const width = await page.locator(BOX).evaluate((el) => el.clientWidth);
  const before = await placeOf(page, BOX);
  await fingerSwipe(page, BOX, -width * 0.3);
  assert.equal(await shown(page, BOX), titleAt(before + 1), 'a swipe left moves the box on');
  await waitHolds(page, '');

  const { x, y } = await centre(page, BOX);
  await page.touchscreen.tap(x, y);
  await page.locator(FULL).waitFor();
  const start = await placeOf(page, STAGE);
  assert.equal(start, await placeOf(page, BOX));
  const stageWidth = await page.locator(STAGE).evaluate((el) => el.clientWidth);
  await fingerSwipe(page, STAGE, stageWidth * 0.05);
  assert.equal(await shown(page, FULL), titleAt(start), 'a short swipe does not move');
  await fingerSwipe(page, STAGE, stageWidth * 0.3);
  assert.equal(await shown(page, FULL), titleAt(start - 1), 'a swipe right goes back one card');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('the box stops while held, out of sight, in a hidden page or under the full-screen view', async () => {
  const page = await openPreview({ viewport: { width: 1280, height: 360 } });
  await waitHolds(page, '');
  assert.equal(await barState(page), 'running');

  // A press that is neither a tap nor a drag holds the box until shortly after release.
  const { x, y } = await centre(page, BOX);
  await page.mouse.move(x, y);
  await page.mouse.down();
  const held = await placeOf(page, BOX);
  assert.equal(await holds(page), 'pointer');
  assert.equal(await barState(page), 'paused');
  await page.mouse.move(x + 30, y, { steps: 3 });
  await page.mouse.up();
  assert.equal(await placeOf(page, BOX), held, 'a short move is no drag');
  await waitHolds(page, '');
  assert.equal(await page.locator(FULL).count(), 0, 'nor a tap');

  await page.click(`${BOX} .msg-card.is-active`);
  await page.locator(FULL).waitFor();
  await waitHolds(page, 'full');
  assert.equal(await barState(page), 'paused');
  await page.keyboard.press('Escape');
  await waitHolds(page, '');

  // Scrolled out of sight in the manager, then back.
  await page.locator('#msg-down').scrollIntoViewIfNeeded();
  await waitHolds(page, 'view');
  assert.equal(await barState(page), 'paused');
  assert.equal(await page.locator(BOX).evaluate((el) => el.classList.contains('is-still')), true);
  await page.locator(BOX).scrollIntoViewIfNeeded();
  await waitHolds(page, '');

  // Headless chromium never hides a page, so the test plays the browser's part.
  const setHidden = (hidden) =>
    page.evaluate((h) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  await setHidden(true);
  await waitHolds(page, 'page');
  await setHidden(false);
  await waitHolds(page, '');
  assert.equal(await barState(page), 'running');

  // Under reduced motion only the progress bar moves.
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const running = await page
    .locator(`${BOX} .msg-card.is-active`)
    .evaluate((el) => el.getAnimations({ subtree: true }).length);
  assert.equal(running, 0);
  assert.equal(await barState(page), 'running');
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('a message cancelled offline and posted again stays with the customers', async (t) => {
  const store = await startCloudStore();
  t.after(() => store.close());
  const tenant = 'bakery';
  await store.bind(tenant);
  const page = await newPage(browser);
  await openAsNewOwner(page, host.url);
  await connectCloud(page, store, tenant);
  const status = (text) => page.locator('#msg-status', { hasText: text }).waitFor();
  const cloudRows = () => store.rows('select title from zav_messages where tenant_id = $1', [tenant]);
  await page.click('.menu-item[data-view="settings"]');
  await page.click('#so-open-messages');
  await page.fill('#msg-f-title', 'Fresh bread at 7');
  await page.click('#msg-post');
  await status('Posted! Customers will see it now.');

  await page.context().setOffline(true);
  await store.stop();
  await page.click('#msg-cancel-live');
  await status('Offline: it will be removed from customers as soon as you are online.');
  await store.start();
  await page.context().setOffline(false);
  await page.click('#msg-post');
  await status('Posted! Customers will see it now.');

  // Opening the manager sweeps the waiting removals.
  await page.click('#msg-close');
  await page.click('#so-open-messages');
  await page.locator('#msg-list[aria-busy="false"]').waitFor();
  await page.locator('#msg-list .msg-st-live').waitFor();
  assert.deepEqual(await cloudRows(), [{ title: 'Fresh bread at 7' }]);
  assert.deepEqual(await page.evaluate((k) => JSON.parse(localStorage.getItem(k)).pend, `zav_msgs_v1_${tenant}`), []);
  await page.context().close();
});
