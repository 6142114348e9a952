// The daily backup's header chip and the status line of its card.
import { byId } from '../../shell/dom.js';

/** Web Storage keys of the daily backup. */
export const BK_KEYS = Object.freeze({
  lastDay: 'zav_autobk_last_day',
  lastIso: 'zav_autobk_last_iso',
  error: 'zav_autobk_err',
});

const LOOK = {
  ok: { colour: '#10B981', chip: 'Backed up', line: 'Last automatic backup completed' },
  run: { colour: '#0EA5E9', chip: 'Backing up...', line: 'Backup is running' },
  pending: { colour: '#F59E0B', chip: 'Backup due', line: 'Backup will run shortly' },
  setup: { colour: '#F59E0B', chip: 'Backup: set up', line: 'Click to choose a backup folder' },
  resume: { colour: '#EF4444', chip: 'Backup: click to resume', line: "Click once to allow today's backup" },
  manual: {
    colour: '#F59E0B',
    chip: 'Backup: manual',
    line: 'This browser cannot auto-backup. Click to export now (use Chrome or Edge on a computer for automatic backup)',
  },
  error: { colour: '#EF4444', chip: 'Backup failed', line: 'Click to choose the backup folder again' },
};

/** "14:05" of an ISO time, or ''. */
export function hoursMinutes(iso) {
  const at = iso ? new Date(iso) : null;
  if (!at || Number.isNaN(at.getTime())) return '';
  return at.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });
}

/** Shows `state` (a key of the table) on the chip and the card; `detail` is the time or the error. */
export function zavBkSetUI(state, detail = '') {
  const look = LOOK[state] || LOOK.setup;
  const chip = byId('zav-bk-chip');
  if (chip) {
    const label = chip.querySelector('.chip-label');
    if (label) label.textContent = look.chip + (state === 'ok' && detail ? ' ' + detail : '');
    chip.style.setProperty('--chip-state', look.colour);
    chip.dataset.state = state;
    chip.hidden = false;
  }
  const line = byId('zav-bk-status');
  if (line) {
    let text = look.line;
    if (state === 'ok' && detail) text += ' (' + detail + ')';
    if (state === 'error' && detail) text += ' - ' + detail;
    line.textContent = text;
    line.style.color = look.colour;
    line.dataset.state = state;
  }
}
