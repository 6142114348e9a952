// The live recovery display: the header chip and the card's status, details
// and buttons, and the chip's click.
import { switchView } from '../../shell/views.js';
import { zavToast } from '../../shell/toast.js';
import { KEYS, rcDisabled, rcState, rcSupported } from './rc-state.js';
import { readKey } from '../web-storage.js';
import { onStatusChange } from './scheduler.js';
import { zavRcConnect } from './actions.js';

const GREY = '#94A3B8';
const LOOK = {
  inactive: { colour: GREY, chip: 'Not configured', text: 'Not configured' },
  active: { colour: '#10B981', chip: 'Active', text: 'Active' },
  pending: { colour: '#F59E0B', chip: 'Pending', text: 'Pending…' },
  writing: { colour: '#0EA5E9', chip: 'Saving…', text: 'Saving…' },
  failed: { colour: '#EF4444', chip: 'Failed', text: 'Failed' },
};

const STORAGE_VIEW = 'system-storage';

const el = (id) => globalThis.document?.getElementById(id) || null;

function setText(id, text) {
  const node = el(id);
  if (node) node.textContent = text;
}

function disable(ids, off) {
  for (const id of ids) {
    const node = el(id);
    if (node) node.disabled = off;
  }
}

function paint(chipText, colour, text, showMeta) {
  const chip = el('zav-rc-chip');
  if (chip) {
    const label = chip.querySelector('.chip-label');
    if (label) label.textContent = chipText;
    // The status colour marks the chip's dot; its words stay in the readable text colour.
    chip.style.setProperty('--chip-state', colour);
    chip.hidden = !rcSupported();
  }
  const dot = el('zav-rc-dot');
  if (dot) dot.style.background = colour;
  setText('zav-rc-status-text', text);
  const meta = el('zav-rc-meta');
  if (meta) meta.hidden = !showMeta;
}

function paintToggle() {
  const btn = el('zav-rc-toggle-btn');
  if (!btn) return;
  const off = rcDisabled();
  btn.textContent = off ? 'Turn Live Recovery On' : 'Turn Live Recovery Off';
  btn.classList.toggle('set-rc-success', off);
  btn.classList.toggle('set-rc-danger', !off);
}

function lastSavedText() {
  const saved = rcState.lastSaved || (readKey(KEYS.lastSaved) && new Date(readKey(KEYS.lastSaved)));
  return saved && !Number.isNaN(saved.getTime()) ? 'Last saved: ' + saved.toLocaleString() : 'Never saved';
}

/** Shows the state of live recovery on the chip and the card. */
export function zavRcUpdateUI() {
  paintToggle();
  if (rcDisabled()) {
    paint('Recovery: Off', GREY, 'Turned off - no automatic recovery saves', false);
    disable(['zav-rc-save-now-btn', 'zav-rc-verify-btn', 'zav-rc-connect-btn'], true);
    return;
  }
  if (!rcSupported()) {
    paint('Recovery: N/A', GREY, 'Not supported on this device/browser', false);
    disable(['zav-rc-save-now-btn', 'zav-rc-verify-btn'], true);
    return;
  }
  const look = LOOK[rcState.status] || LOOK.inactive;
  const saved = lastSavedText();
  const showMeta = saved !== 'Never saved' || rcState.pending;
  paint(look.chip, look.colour, look.text + (rcState.status === 'writing' ? rcState.progress : ''), showMeta);
  setText('zav-rc-last-saved', saved);
  setText('zav-rc-pending-label', rcState.pending ? '⏳ Changes waiting' : '✓ Up to date');
  const idle = rcState.status === 'inactive' || rcState.status === 'writing';
  disable(['zav-rc-save-now-btn', 'zav-rc-verify-btn'], idle);
  disable(['zav-rc-connect-btn'], false);
}

onStatusChange(zavRcUpdateUI);

/** The header chip: the storage screen, or the folder choice when nothing is saving. */
export function zavRcChipClick() {
  if (rcDisabled()) {
    switchView(STORAGE_VIEW);
    return;
  }
  if (!rcSupported()) {
    zavToast(
      'Live Recovery is not available on this device/browser.\n• Desktop: Use Chrome or Edge\n• Android APK: Requires ZAVStorage native bridge',
      'warning',
      9000,
    );
    return;
  }
  if (rcState.status === 'inactive' || rcState.status === 'failed') zavRcConnect();
  else switchView(STORAGE_VIEW);
}
