// Stored passwords. The `password` field of a user holds
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>"
// made with the platform's Web Crypto. A value without that prefix is a clear
// password from an older version or an old backup file: it is compared as it
// is, and the caller rewrites it hashed once it has matched.

export const HASH_SCHEME = 'pbkdf2-sha256';
// The current recommendation for PBKDF2-HMAC-SHA-256; older hashes keep
// the count they were made with.
const HASH_ITERATIONS = 600000;
const SALT_BYTES = 16;
const HASH_BITS = 256;

function subtle() {
  const s = globalThis.crypto && globalThis.crypto.subtle;
  if (!s) throw new Error('Web Crypto is not available');
  return s;
}

function toBase64(bytes) {
  let bin = '';
  for (const b of bytes) bin += String.fromCharCode(b);
  return btoa(bin);
}

function fromBase64(text) {
  const bin = atob(text);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

async function derive(password, salt, iterations) {
  const key = await subtle().importKey('raw', new TextEncoder().encode(String(password)), 'PBKDF2', false, [
    'deriveBits',
  ]);
  const bits = await subtle().deriveBits({ name: 'PBKDF2', hash: 'SHA-256', salt, iterations }, key, HASH_BITS);
  return new Uint8Array(bits);
}

/** True when `stored` is in the hashed form (else it is a legacy clear value). */
export function isHashedPassword(stored) {
  return typeof stored === 'string' && stored.startsWith(`${HASH_SCHEME}$`);
}

/** The stored form of `password`, with a fresh random salt. */
export async function hashPassword(password, iterations = HASH_ITERATIONS) {
  const salt = globalThis.crypto.getRandomValues(new Uint8Array(SALT_BYTES));
  const hash = await derive(password, salt, iterations);
  return `${HASH_SCHEME}$${iterations}$${toBase64(salt)}$${toBase64(hash)}`;
}

// Compares without stopping at the first difference.
function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  let diff = 0;
  for (let i = 0; i < a.length; i++) diff |= a[i] ^ b[i];
  return diff === 0;
}

/**
 * Checks `password` against a stored value.
 * @returns {Promise<{ok:boolean, legacy:boolean}>} `legacy` is true for a
 *   clear stored value, which the caller should rewrite hashed when `ok`.
 */
export async function verifyPassword(password, stored) {
  if (typeof stored !== 'string' || stored === '') return { ok: false, legacy: false };
  if (!isHashedPassword(stored)) return { ok: String(password) === stored, legacy: true };
  const parts = stored.split('$');
  const iterations = Number(parts[1]);
  if (parts.length !== 4 || !Number.isInteger(iterations) || iterations < 1) {
    return { ok: false, legacy: false };
  }
  try {
    const expected = fromBase64(parts[3]);
    const actual = await derive(password, fromBase64(parts[2]), iterations);
    return { ok: sameBytes(actual, expected), legacy: false };
  } catch {
    return { ok: false, legacy: false };
  }
}
