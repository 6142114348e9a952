// What an update manifest offers this host, as pure decisions: the version
// comparison, which manifest variant and installer field this host reads,
// and every reason the check stops without an offer. No DOM, no network.

/** Web Storage key of the "Later" snooze: JSON { v, until }. */
export const SNOOZE_KEY = 'zav_apk_snooze';
export const SNOOZE_MS = 24 * 60 * 60 * 1000;

/**
 * True when version `a` is newer than `b`: dotted whole numbers compared
 * from the left; a part that is no number, or is missing, counts 0.
 */
export function zavVerNewer(a, b) {
  const parts = (v) => String(v ?? '').split('.');
  const num = (p) => (/^\d+$/.test(p) ? Number(p) : 0);
  const pa = parts(a);
  const pb = parts(b);
  for (let i = 0; i < Math.max(pa.length, pb.length); i += 1) {
    const x = num(pa[i] ?? '');
    const y = num(pb[i] ?? '');
    if (x !== y) return x > y;
  }
  return false;
}

/**
 * The installer this host takes: "exe" for the Windows desktop host, "deb"
 * for the Linux one (both offer ZAVStorage.getPrinters), "apk" on Android;
 * null anywhere else, where no check runs.
 */
export function updateKind(storage, userAgent) {
  const ua = String(userAgent || '');
  if (/Android/.test(ua)) return 'apk';
  if (!storage || typeof storage.getPrinters !== 'function') return null;
  return /Windows/.test(ua) ? 'exe' : 'deb';
}

/** The manifest URL this host reads: "version.json" becomes "version-exe.json" or "version-deb.json". */
export function manifestUrlFor(url, kind) {
  if (kind !== 'exe' && kind !== 'deb') return url;
  const u = new URL(url);
  u.pathname = u.pathname.replace(/(^|\/)version\.json$/, `$1version-${kind}.json`);
  return u.href;
}

const isLoopbackHttp = (u) => u.protocol === 'http:' && u.hostname === '127.0.0.1';

/**
 * The installer URL resolved against the manifest's, or null unless it is
 * https (http only where the manifest itself is on 127.0.0.1, as in tests)
 * and on the manifest's own host: the manifest may not send the download
 * anywhere else.
 */
export function installerUrl(raw, manifestUrl) {
  try {
    const base = new URL(manifestUrl);
    const u = new URL(String(raw), base);
    const schemeOk = u.protocol === 'https:' || (isLoopbackHttp(u) && isLoopbackHttp(base));
    return schemeOk && u.host === base.host ? u.href : null;
  } catch {
    return null;
  }
}

const SHA256_HEX = /^[0-9a-fA-F]{64}$/;
const SIGNATURE = /^[A-Za-z0-9+/]{86}==$/;

/**
 * Decides the check's outcome from the manifest reply. `ctx`: kind,
 * manifestUrl, appVersion, now (ms) and snooze (the stored { v, until } or
 * null). Returns { offer: { info, url } } or { stop: reason }.
 */
export function offerFrom(reply, ctx) {
  if (!reply || !reply.ok) return { stop: 'not-ok' };
  const m = reply.manifest;
  if (!m || typeof m !== 'object' || typeof m.version !== 'string' || !m.version.trim()) return { stop: 'no-version' };
  const raw = m[ctx.kind];
  if (typeof raw !== 'string' || !raw.trim()) return { stop: 'no-url' };
  const url = installerUrl(raw.trim(), ctx.manifestUrl);
  if (!url) return { stop: 'foreign-url' };
  const desktop = ctx.kind === 'exe' || ctx.kind === 'deb';
  // The desktop hosts install nothing unverified; an offer they must refuse helps nobody.
  if (desktop && (!SHA256_HEX.test(String(m.sha256 ?? '')) || !SIGNATURE.test(String(m.sig ?? '')))) {
    return { stop: 'unsigned' };
  }
  if (!zavVerNewer(m.version, ctx.appVersion)) return { stop: 'not-newer' };
  const required = m.required === true;
  const snooze = ctx.snooze;
  if (!required && snooze && snooze.v === m.version && Number(snooze.until) > ctx.now) return { stop: 'snoozed' };
  const info = { version: m.version, required };
  if (typeof m.notes === 'string' && m.notes.trim()) info.notes = m.notes;
  if (desktop) Object.assign(info, { sha256: m.sha256, sig: m.sig });
  return { offer: { info, url } };
}

/** The stored snooze, or null when there is none or it is unreadable. */
export function readSnooze(storage) {
  try {
    const v = JSON.parse(storage.getItem(SNOOZE_KEY));
    return v && typeof v === 'object' ? v : null;
  } catch {
    return null;
  }
}

/** "Later": this version is not offered again for 24 hours. */
export function snooze(storage, version, now) {
  try {
    storage.setItem(SNOOZE_KEY, JSON.stringify({ v: version, until: now + SNOOZE_MS }));
  } catch {
    /* storage full or refused: the offer simply comes back sooner */
  }
}
