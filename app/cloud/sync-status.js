// The publishing status bar: a pill, a message line and the age of the last run.

const LOOKS = Object.freeze({
  'bound-waiting': { tone: 'warning', dot: 'dot-yellow', label: 'Waiting for App' },
  online: { tone: 'success', dot: 'dot-green', label: 'Auto-Sync Active' },
  offline: { tone: 'warning', dot: 'dot-yellow', label: 'Offline — Waiting' },
  syncing: { tone: 'accent', dot: 'dot-green dot-pulse', label: 'Syncing...' },
  error: { tone: 'danger', dot: 'dot-red', label: 'Sync Error' },
});

let lastSync = 0;

/** "12s ago", "5m ago", "3h ago". */
export function syncAge(ms) {
  const s = Math.max(0, Math.floor(ms / 1000));
  if (s < 60) return `${s}s ago`;
  if (s < 3600) return `${Math.floor(s / 60)}m ago`;
  return `${Math.floor(s / 3600)}h ago`;
}

function showAge() {
  const el = document.getElementById('so-last-sync-time');
  if (el && lastSync) el.textContent = `Last sync: ${syncAge(Date.now() - lastSync)}`;
}

export function noteSyncTime(at) {
  lastSync = at;
  showAge();
}

/** Shows `status` on the pill and `message`, when given, on the status line. */
export function updateAutoSyncUI(status, message) {
  if (typeof document === 'undefined') return;
  const look = LOOKS[status];
  const pill = document.getElementById('so-auto-sync-indicator');
  if (pill && look) {
    pill.className = `so-sync-pill tone-${look.tone}`;
    pill.dataset.status = status;
    pill.replaceChildren();
    const dot = document.createElement('span');
    dot.className = `status-dot ${look.dot}`;
    const label = document.createElement('span');
    label.textContent = look.label;
    pill.append(dot, label);
  }
  const line = document.getElementById('so-sync-status');
  if (line && message) line.textContent = message;
  showAge();
}
