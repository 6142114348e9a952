// The health strip: four indicators read off the live recovery chip, the
// backup chip, the storage status and the last-backup line, redrawn
// whenever one of those changes.
import { byId } from '../../shell/dom.js';

export const HEALTH_COLOURS = Object.freeze({
  grey: '#94A3B8',
  success: '#10B981',
  warning: '#F59E0B',
  danger: '#EF4444',
});

const DAYS = /\((\d+) day/;

/** The "Last export" indicator from the last-backup line. */
export function lastExportValue(line) {
  const text = String(line || '').trim();
  const m = DAYS.exec(text);
  if (m) {
    const days = Number(m[1]);
    return {
      value: days === 0 ? 'Today' : days + ' day(s) ago',
      colour: days > 2 ? HEALTH_COLOURS.danger : HEALTH_COLOURS.success,
    };
  }
  return { value: /never/i.test(text) ? 'Never' : text, colour: HEALTH_COLOURS.danger };
}

/**
 * The four indicators, in order, from what the page shows.
 * @param {{rcText: string, rcColour: string, bkText: string, bkColour: string, dbText: string,
 *   fallback: boolean, exportLine: string}} seen
 */
export function healthValues(seen) {
  const rc = String(seen.rcText || '').trim();
  return [
    {
      key: 'recovery',
      value: !rc || rc === 'Recovery' ? 'Checking...' : rc,
      colour: seen.rcColour || HEALTH_COLOURS.grey,
    },
    { key: 'backup', value: String(seen.bkText || '').trim(), colour: seen.bkColour || HEALTH_COLOURS.grey },
    {
      key: 'database',
      value: String(seen.dbText || '').trim(),
      colour: seen.fallback ? HEALTH_COLOURS.warning : HEALTH_COLOURS.success,
    },
    { key: 'export', ...lastExportValue(seen.exportLine) },
  ];
}

const WATCHED = ['zav-rc-chip', 'zav-bk-chip', 'storage-status-header', 'storage-status-text', 'last-backup-info'];

const chipColour = (el) => el?.style.getPropertyValue('--chip-state').trim() || '';

function seenNow() {
  const rc = byId('zav-rc-chip');
  const bk = byId('zav-bk-chip');
  return {
    rcText: rc?.querySelector('.chip-label')?.textContent || '',
    rcColour: chipColour(rc),
    bkText: bk?.hidden ? '' : bk?.querySelector('.chip-label')?.textContent || '',
    bkColour: chipColour(bk),
    dbText: byId('storage-status-text')?.textContent || '',
    fallback: !!byId('storage-status-header')?.classList.contains('is-fallback'),
    exportLine: byId('last-backup-info')?.textContent || '',
  };
}

/** Redraws the strip from what the page shows now. */
export function drawHealth() {
  const strip = byId('sto-health');
  if (!strip) return;
  for (const ind of healthValues(seenNow())) {
    const el = strip.querySelector(`[data-sto-ind="${ind.key}"]`);
    if (!el) continue;
    const value = ind.value || 'Checking...';
    el.querySelector('.sto-value').textContent = value;
    el.querySelector('.sto-value').style.color = ind.colour;
    el.querySelector('.sto-dot').style.background = ind.colour;
    el.dataset.colour = ind.colour;
  }
}

let observer = null;

/** Watches the four sources from start-up on. */
export function startHealthStrip() {
  if (observer || typeof MutationObserver !== 'function') return;
  observer = new MutationObserver(drawHealth);
  for (const id of WATCHED) {
    const el = byId(id);
    if (el) {
      observer.observe(el, {
        childList: true,
        subtree: true,
        characterData: true,
        attributes: true,
        attributeFilter: ['style', 'class', 'hidden'],
      });
    }
  }
  drawHealth();
}
