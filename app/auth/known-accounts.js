// Whether this browser profile is known to hold accounts, so the sign-in
// card can show before the database has opened (opening years of data takes
// seconds), and the gate a sign-in pressed early waits at.

const KNOWN_KEY = 'zav_has_accounts';

/** True once a user has existed in this profile's database. */
export function accountsKnown() {
  try {
    return globalThis.localStorage?.getItem(KNOWN_KEY) === '1';
  } catch {
    return false;
  }
}

/** Notes whether the database holds any user. */
export function rememberAccounts(exist) {
  try {
    if (exist) globalThis.localStorage?.setItem(KNOWN_KEY, '1');
    else globalThis.localStorage?.removeItem(KNOWN_KEY);
  } catch {
    /* storage off: the card simply waits for the database */
  }
}

let open = () => {};
let ready = Promise.resolve(true);

/** Holds sign-in until start-up calls `signInOpen(ok)`. */
export function holdSignIn() {
  ready = new Promise((resolve) => {
    open = resolve;
  });
}

/** Lets a held sign-in go on (ok) or drops it (start-up failed). */
export function signInOpen(ok) {
  open(ok);
}

/** Resolves true once signing in can go on, false when start-up failed. */
export function signInReady() {
  return ready;
}
