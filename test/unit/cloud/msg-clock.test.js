// The carousel's clock: a move every 10 s unless something holds it; each
// hold lifts on its own and the card keeps the time it had already run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { enableMockTimers } from '../../support/node-compat.js';
import { rotationClock } from '../../../app/cloud/msg-clock.js';

function setup(t) {
  enableMockTimers(t.mock.timers, ['setTimeout']);
  let clockNow = 0;
  const ticks = [];
  const runs = [];
  const clock = rotationClock({
    ms: 10000,
    onTick: () => ticks.push(clockNow),
    onRun: (r) => runs.push(r),
    now: () => clockNow,
  });
  const wait = (ms) => {
    clockNow += ms;
    t.mock.timers.tick(ms);
  };
  return { clock, ticks, runs, wait };
}

test('steps and the moves they give', async (t) => {
  const cases = [
    ['one card never moves', (c, w) => (c.enable(false), c.restart(), w(30000)), []],
    ['two cards move every 10 s', (c, w) => (c.enable(true), c.restart(), w(9999), w(1), w(10000)), [10000, 20000]],
    [
      'a hold keeps the time already run',
      (c, w) => (c.enable(true), c.restart(), w(4000), c.hold('view', true), w(60000), c.hold('view', false), w(6000)),
      [70000],
    ],
    [
      'lifting the pointer does not lift the full-screen view',
      (c, w) => {
        c.enable(true);
        c.restart();
        c.hold('full', true);
        c.hold('pointer', true);
        c.hold('pointer', false);
        w(30000);
        c.hold('full', false);
        w(10000);
      },
      [40000],
    ],
    [
      'a new card starts its full time',
      (c, w) => (c.enable(true), c.restart(), w(8000), c.restart(), w(9999), w(1)),
      [18000],
    ],
    ['destroyed, it stays still', (c, w) => (c.enable(true), c.restart(), c.destroy(), w(30000)), []],
  ];
  for (const [name, steps, want] of cases) {
    await t.test(name, (tt) => {
      const { clock, ticks, wait } = setup(tt);
      steps(clock, wait);
      assert.deepEqual(ticks, want);
    });
  }
});

test('it reports whether it runs, and why not', (t) => {
  const { clock, runs } = setup(t);
  clock.enable(true);
  clock.hold('page', true);
  clock.hold('caller', true);
  assert.deepEqual(clock.reasons(), ['page', 'caller']);
  clock.hold('page', false);
  assert.equal(clock.held('caller'), true);
  clock.hold('caller', false);
  assert.deepEqual(runs, [true, false, false, false, true]);
});
