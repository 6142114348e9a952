// Extension points: operations that a later feature supplies and that an
// existing one calls when present (credit note completion, the archive and
// slimming jobs, their texts and rules). The later feature calls `provide`;
// until then a caller finds nothing and does without.

/** The names that may be provided. */
export const EXTENSION_POINTS = Object.freeze([
  'completeCreditNote',
  'runAutoArchive',
  'zavScheduleBackgroundArchive',
  'zavScheduleSlim',
  'zavSlimMsg',
  'zavGetArchiveMonths',
  'shareInvoiceWhatsApp',
  'createCreditNoteFromInvoice',
  'zavSelfOrdersCached',
]);

const provided = new Map();

/** Registers `fn` as the extension point `name`. */
export function provide(name, fn) {
  if (!EXTENSION_POINTS.includes(name)) throw new Error(`no extension point ${name}`);
  if (typeof fn !== 'function') throw new TypeError(`extension ${name} must be a function`);
  provided.set(name, fn);
}

/** The operation provided for `name`, or null. */
export function facility(name) {
  return provided.get(name) || null;
}

/** Calls the provided operation when there is one; returns its result or undefined. */
export function callFacility(name, ...args) {
  const fn = facility(name);
  return fn ? fn(...args) : undefined;
}
