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

/**
 * A new element: `props` "class" and "text" set the class name and the
 * text (never markup), others are set as properties; then the children.
 */
export function el(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  for (const [k, v] of Object.entries(props)) {
    if (k === 'class') node.className = v;
    else if (k === 'text') node.textContent = v;
    else node[k] = v;
  }
  for (const c of children) node.append(c);
  return node;
}
