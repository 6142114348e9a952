// Controls name what they do in their markup: data-click, data-change,
// data-input or data-submit holds the name of an operation; the screen's bindings map
// those names to functions. The shell's one delegated listener per kind hands
// each event to the screens until one takes it.

/**
 * A bindings handler for `kind` events inside `scope` (a selector): runs the
 * entry of `actions` that the control's data-<kind> names, with (control,
 * event). Returns true when it took the event.
 * @param {'click'|'change'|'input'|'submit'} kind
 * @param {string} scope
 * @param {Record<string, (el: Element, event: Event) => any>} actions
 */
export function actionHandler(kind, scope, actions) {
  const attr = `data-${kind}`;
  return (event) => {
    const el = event.target?.closest?.(`[${attr}]`);
    if (!el || !el.closest(scope)) return false;
    const name = el.getAttribute(attr);
    if (!Object.hasOwn(actions, name)) return false;
    if (kind === 'submit') event.preventDefault();
    const report = (err) => console.error(`${name} failed:`, err);
    try {
      const out = actions[name](el, event);
      if (out && typeof out.catch === 'function') out.catch(report);
    } catch (err) {
      report(err);
    }
    return true;
  };
}

/** One handler from several: the first that takes the event ends it. */
export const firstOf =
  (...handlers) =>
  (event) =>
    handlers.some((handle) => handle(event));
