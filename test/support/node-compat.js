// What the tests need from Node that Node 18 (Debian's) has in another form.
import { webcrypto } from 'node:crypto';

// The page has Web Crypto as a global, and so does Node from 19; Node 18 only
// exports it from node:crypto.
if (!globalThis.crypto) {
  Object.defineProperty(globalThis, 'crypto', { configurable: true, writable: true, value: webcrypto });
}

/**
 * Mocks the named timer functions on `timers` (`mock.timers` or `t.mock.timers`).
 * Node 20 takes an options object; Node 18 only the bare list.
 */
export function enableMockTimers(timers, apis) {
  try {
    timers.enable({ apis });
  } catch (e) {
    if (e?.code !== 'ERR_INVALID_ARG_TYPE') throw e;
    timers.enable(apis);
    if (apis.includes('setTimeout')) clearByMark('setTimeout', 'clearTimeout');
    if (apis.includes('setInterval')) clearByMark('setInterval', 'clearInterval');
  }
}

// Node 18's mocked clear functions take a queue position rather than the timer,
// and clearing null corrupts the queue; so a cleared timer is only marked, and
// does nothing when its time comes. reset() puts the real functions back.
function clearByMark(setName, clearName) {
  const set = globalThis[setName];
  globalThis[setName] = (fn, ms, ...args) => {
    const timer = { cleared: false };
    set(() => {
      if (!timer.cleared) fn(...args);
    }, ms);
    return timer;
  };
  globalThis[clearName] = (timer) => {
    if (timer) timer.cleared = true;
  };
}
