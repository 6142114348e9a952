// A write the web view refused for lack of space. Chromium says so with a
// QuotaExceededError; WebKit at its limit aborts the transaction with no
// error object at all. Both become one error that callers can tell apart
// from any other failure, so that nothing is lost silently.

const FULL_TEXT = 'Not enough storage space: nothing was saved.';

/** True for the platform's quota error (any layer of `cause`). */
export function isQuotaError(err) {
  for (let e = err, depth = 0; e && depth < 4; e = e.cause, depth += 1) {
    if (e.name === 'QuotaExceededError' || e.code === 22 || e.code === 'DISK_FULL') return true;
  }
  return false;
}

/** The error for a refused write; `cause` is what the platform gave, if anything. */
export function storageFullError(cause) {
  const err = new Error(FULL_TEXT, cause ? { cause } : undefined);
  err.name = 'ZavStorageFullError';
  err.code = 'DISK_FULL';
  return err;
}

/** True when `err` means the data store had no room for a write. */
export const isStorageFull = (err) => Boolean(err) && (err.code === 'DISK_FULL' || isQuotaError(err));

// The fault hook: armed from a test (or support, at the console), the next
// multi-store commit loses its transaction the way WebKit does at its
// limit. Nothing in the application arms it.
let armed = null;

/** Arms a one-shot fault for the next commit: "full" (abort with no error object) or null. */
export function zavDbFault(kind) {
  armed = kind === 'full' ? kind : null;
  return armed;
}

/** Takes the armed fault, if any (one shot). */
export function takeDbFault() {
  const kind = armed;
  armed = null;
  return kind;
}

const noCause = (e) => !e || e.name === 'AbortError';

/**
 * Watches a readwrite transaction for being lost: aborted with no error
 * object, not through `abort()` below. A request failing with AbortError
 * that we did not cause shows it too, before the abort event comes.
 */
export function watchTx(tx) {
  let ours = false;
  let lost = false;
  let cause = null;
  tx.addEventListener('abort', () => {
    if (!ours && noCause(tx.error)) lost = true;
  });
  const abort = () => {
    if (ours) return;
    ours = true;
    try {
      tx.abort();
    } catch {
      /* already finished */
    }
  };
  return {
    abort,
    /** Aborts for `err`, a write made beside the caller's that failed: the commit then fails with it. */
    fail(err) {
      cause = cause || err;
      abort();
    },
    /** Notes a failure of the work before the transaction is aborted. */
    saw(err) {
      if (!ours && err && err.name === 'AbortError') lost = true;
    },
    // What a failed commit rejects with: the space error when it was one.
    failure(err) {
      if (cause) return isQuotaError(cause) ? storageFullError(cause) : cause;
      if (isQuotaError(err)) return storageFullError(err);
      if (isQuotaError(tx.error)) return storageFullError(tx.error);
      if (lost && noCause(tx.error)) return storageFullError();
      return err;
    },
  };
}
