// The secret that ties a window's session to its user record: 256 random
// bits kept in session storage, their SHA-256 kept on the record with the
// time of sign-in. No DOM here.

/** A session holds for one working day at most. */
export const SESSION_MAX_AGE_MS = 16 * 60 * 60 * 1000;
/** Sessions a user may have open at once (tabs, windows); the oldest go first. */
export const MAX_SESSIONS = 8;
const SECRET_BYTES = 32;

const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');

/** A fresh secret from the platform's cryptographic random source. */
export function newSessionSecret() {
  return hex(globalThis.crypto.getRandomValues(new Uint8Array(SECRET_BYTES)));
}

/** SHA-256 of the secret, in hex. */
export async function sessionSecretHash(secret) {
  const digest = await globalThis.crypto.subtle.digest('SHA-256', new TextEncoder().encode(String(secret)));
  return hex(new Uint8Array(digest));
}

// A time from the record counts only while it lies in the last working day
// (a clock set back must not stretch a session).
function isLive(entry, now) {
  if (!entry || typeof entry.hash !== 'string' || !Number.isFinite(entry.at)) return false;
  const age = now - entry.at;
  return age >= 0 && age < SESSION_MAX_AGE_MS;
}

/** The stored sessions that still hold at `now`. */
export function liveSessions(list, now) {
  return Array.isArray(list) ? list.filter((e) => isLive(e, now)) : [];
}

/** `list` with a new session added, keeping the newest MAX_SESSIONS. */
export function addSession(list, hash, now) {
  return [...liveSessions(list, now), { hash, at: now }].slice(-MAX_SESSIONS);
}

/** Whether `hash` is a stored session that still holds at `now`. */
export function sessionIsValid(list, hash, now) {
  return typeof hash === 'string' && liveSessions(list, now).some((e) => e.hash === hash);
}
