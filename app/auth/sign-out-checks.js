// What must be said before a sign-out. A feature above this layer (selling:
// an open cart) registers a check; the sign-out question lists what the
// checks report, and a confirmed sign-out lets each one tidy up first.

const checks = [];

/**
 * Registers `check()`, which returns null when nothing stands in the way,
 * else {note, beforeSignOut}: the line added to the question and what runs
 * once the user has confirmed.
 */
export function addSignOutCheck(check) {
  if (typeof check !== 'function') throw new TypeError('a sign-out check must be a function');
  checks.push(check);
}

/** What the registered checks report now; a failing check is only logged. */
export function signOutFindings() {
  const out = [];
  for (const check of checks) {
    try {
      const found = check();
      if (found && found.note) out.push(found);
    } catch (err) {
      console.error('Sign-out check failed:', err);
    }
  }
  return out;
}
