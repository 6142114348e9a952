// The backup password window: shows a newly issued backup password once,
// and lets the user copy it or save it as a text file.

import { esc, fmtDateTime, localDateText } from '../lib/text.js';
import { zavAlert } from '../shell/toast.js';
import { byId } from '../shell/dom.js';
import { addEscapeCloser } from '../shell/shortcuts.js';
import { emit, EVENTS } from '../lib/events.js';

const MODAL_ID = 'backup-pass-modal';

/** The owner line by reason, as [before, name (bold), after]. */
export function backupOwnerLine(reason, name) {
  if (reason === 'admin') return ['Backup password for user: ', name, ' — hand it to them securely.'];
  if (reason === 'used')
    return ['A new backup password has been issued for ', name, '. The previous one is now expired.'];
  return ['Account: ', name, ''];
}

/** File name of the saved backup password: the local date of `now`. */
export function backupPasswordFileName(now = new Date()) {
  return `ZAV_Backup_Password_${localDateText(now)}.txt`;
}

/** The saved file's text. */
export function backupPasswordFileText(backupPassword, ownerLine, now = new Date()) {
  return [
    'ZAV ENTERPRISES - BACKUP PASSWORD',
    '='.repeat(37),
    ownerLine,
    '',
    `Backup Password: ${backupPassword}`,
    '',
    'IMPORTANT:',
    '- This password can only be used ONCE.',
    '- Store this file in a safe, private location.',
    '- Do not share it with anyone.',
    `Generated: ${fmtDateTime(now)}`,
  ].join('\n');
}

let shownOwnerLine = '';

/** Opens the window with a backup password for `ownerName`. */
export function showBackupPasswordModal(backupPassword, ownerName, reason) {
  const modal = byId(MODAL_ID);
  if (!modal) return;
  const [before, name, after] = backupOwnerLine(reason, String(ownerName ?? ''));
  shownOwnerLine = before + name + after;
  byId('backup-pass-owner').innerHTML = `${esc(before)}<b>${esc(name)}</b>${esc(after)}`;
  byId('backup-pass-value').value = backupPassword;
  byId('backup-pass-confirm').checked = false;
  modal.classList.add('open');
}

/** "Done — Continue": closes only once the user confirms having saved it. */
export function closeBackupPasswordModal() {
  const modal = byId(MODAL_ID);
  if (!modal) return;
  if (!byId('backup-pass-confirm').checked) {
    zavAlert('Please confirm that you have saved your backup password in a safe place before continuing.');
    return;
  }
  modal.classList.remove('open');
  emit(EVENTS.dialogClosed);
  // The password is not left lying in the page once the window is closed.
  byId('backup-pass-value').value = '';
  shownOwnerLine = '';
}

// Escape asks for the same confirmation as the button.
addEscapeCloser(() => {
  if (!byId(MODAL_ID)?.classList.contains('open')) return false;
  closeBackupPasswordModal();
  return true;
});

/** Copies the password to the clipboard, the older way when the clipboard refuses. */
export async function copyBackupPassword() {
  const field = byId('backup-pass-value');
  try {
    if (!navigator.clipboard || !navigator.clipboard.writeText) throw new Error('no clipboard');
    await navigator.clipboard.writeText(field.value);
    zavAlert('✅ Backup password copied to clipboard!');
  } catch {
    field.select();
    try {
      document.execCommand('copy');
    } catch {
      /* selection is left for the user */
    }
    zavAlert('✅ Backup password copied!');
  }
}

/** Saves the password with its owner line as a UTF-8 text file. */
export function downloadBackupPassword() {
  const now = new Date();
  const text = backupPasswordFileText(byId('backup-pass-value').value, shownOwnerLine, now);
  const url = URL.createObjectURL(new Blob([text], { type: 'text/plain;charset=utf-8' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = backupPasswordFileName(now);
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 5000);
}
