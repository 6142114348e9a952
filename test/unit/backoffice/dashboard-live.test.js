// The dashboard after writes made elsewhere: a hidden dashboard is only
// marked stale, a shown one redraws once per burst, its own writes and
// writes to stores it does not read change nothing.
import { afterEach, beforeEach, describe, mock, test } from 'node:test';
import assert from 'node:assert/strict';
import { dashboardRefresher, REDRAW_DELAY_MS } from '../../../app/backoffice/dashboard/live.js';

describe('dashboard redraw after writes', () => {
  let showing;
  let redraws;
  let live;
  beforeEach(() => {
    mock.timers.enable({ apis: ['setTimeout'] });
    showing = false;
    redraws = 0;
    live = dashboardRefresher({ isShowing: () => showing });
    live.redrawWith(() => {
      redraws++;
      live.markFresh();
    });
  });
  afterEach(() => mock.timers.reset());
  const settle = () => mock.timers.tick(REDRAW_DELAY_MS);

  test('a shown dashboard redraws once for a burst of writes, after the burst', () => {
    showing = true;
    live.noteWrite(['sales', 'products']);
    mock.timers.tick(REDRAW_DELAY_MS - 1);
    live.noteWrite(['customers']);
    live.noteWrite(['inventory_logs']);
    mock.timers.tick(REDRAW_DELAY_MS - 1);
    assert.equal(redraws, 0, 'not while writes keep coming');
    mock.timers.tick(1);
    assert.equal(redraws, 1);
    settle();
    assert.equal(redraws, 1);
  });

  test('a hidden dashboard is marked stale and redraws when it comes into sight', () => {
    live.noteWrite(['credit_notes']);
    settle();
    assert.deepEqual([redraws, live.isStale()], [0, true]);
    showing = true;
    live.wake();
    settle();
    assert.deepEqual([redraws, live.isStale()], [1, false]);
    live.wake();
    settle();
    assert.equal(redraws, 1, 'nothing changed since');
  });

  test('a load started meanwhile makes a pending redraw needless', () => {
    showing = true;
    live.noteWrite(['sales']);
    live.markFresh();
    settle();
    assert.equal(redraws, 0);
  });

  test('hidden again before the delay: no redraw, still stale', () => {
    showing = true;
    live.noteWrite(['sales']);
    showing = false;
    settle();
    assert.deepEqual([redraws, live.isStale()], [0, true]);
  });

  const ignored = [
    ['stores the dashboard does not read', () => live.noteWrite(['drafts', 'users', 'settings'])],
    ['its own writes', () => live.own(() => live.noteWrite(['products']))],
  ];
  for (const [what, write] of ignored) {
    test(`${what} change nothing`, () => {
      showing = true;
      write();
      settle();
      assert.deepEqual([redraws, live.isStale()], [0, false]);
      live.noteWrite(['products']);
      settle();
      assert.equal(redraws, 1, 'a later write still counts');
    });
  }
});
