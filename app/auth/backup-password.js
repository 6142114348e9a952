// One-time backup passwords: "ZAV-XXXX-XXXX-XXXX" from 32 characters that
// cannot be misread (no I, O, 0 or 1).

export const BACKUP_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
export const BACKUP_PASSWORD_PATTERN = /^ZAV-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$/;

/**
 * A new backup password, or null when the platform has no cryptographic
 * random source: a password drawn from an ordinary generator could be
 * guessed, so none is issued and the caller tells the user.
 */
export function generateBackupPassword() {
  const c = globalThis.crypto;
  if (!c || typeof c.getRandomValues !== 'function') return null;
  const bytes = c.getRandomValues(new Uint8Array(12));
  // 256 is a multiple of 32, so byte mod 32 is uniform.
  const chars = Array.from(bytes, (b) => BACKUP_ALPHABET[b % 32]).join('');
  return `ZAV-${chars.slice(0, 4)}-${chars.slice(4, 8)}-${chars.slice(8, 12)}`;
}

/** What the user typed, as backup passwords are compared. */
export function normalizeBackupInput(typed) {
  return String(typed ?? '')
    .trim()
    .toUpperCase();
}

/** True when `typed` is the user's current backup password. */
export function matchesBackupPassword(user, typed) {
  const current = user && user.backupPassword;
  if (!current) return false;
  const t = normalizeBackupInput(typed);
  return t !== '' && t === String(current);
}

/** Message when no backup password could be issued. */
export const NO_BACKUP_PASSWORD_MESSAGE =
  '⚠️ No backup password could be issued: this browser offers no secure random source.\n' +
  'Your account works as usual; sign in again from an up-to-date browser to receive one.';
