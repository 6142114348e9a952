// Small DOM helpers of the shell. Nothing here runs at import.

export const byId = (id) => (typeof document === 'undefined' ? null : document.getElementById(id));

/** The page's alert (a toast once the toast module is loaded); silent under Node. */
export function say(message) {
  const alertFn = globalThis.alert;
  if (typeof alertFn === 'function') alertFn(message);
}

/** Resolves after the browser has painted (60 ms at most, e.g. in a background tab). */
export function afterPaint() {
  return new Promise((resolve) => {
    let done = false;
    const go = () => {
      if (!done) {
        done = true;
        resolve();
      }
    };
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(go, 0));
    setTimeout(go, 60);
  });
}
