// Live recovery's state in this page life and its keys in Web Storage.
import { state } from '../../store/state.js';
import { readKey } from '../web-storage.js';

export const ZAV_RC_DEBOUNCE_MS = 2500;
export const ZAV_RC_RETRY_MS = 15000;
export const ZAV_RC_MAX_GAP_MS = 300000;
export const ZAV_RC_FILENAME = 'ZAV_Live_Recovery.json';
export const BUSY_WAIT_MS = 20000;

export const KEYS = Object.freeze({
  dbId: 'zav_rc_dbid',
  dirty: 'zav_rc_dirty_v1',
  lastSaved: 'zav_rc_last_saved',
  disabled: 'zav_rc_disabled',
});

/** What live recovery is doing; `status` is "inactive", "active", "pending", "writing" or "failed". */
export const rcState = {
  status: 'inactive',
  lastSaved: null,
  pending: false,
  writing: false,
  bridge: false,
  progress: '',
  dirtySeq: 0,
  folderChecked: false,
  pendingHandled: false,
  syncing: false,
  blocked: false,
  blockMessage: '',
  force: false,
  failCount: 0,
  lastEnd: 0,
  lastDuration: 0,
  timer: null,
  retryTimer: null,
  notSetUpShown: false,
  guardShown: false,
  // A folder restore stopped part-way: the folder holds the only whole copy until the reload.
  halted: false,
};

export const rcDisabled = () => readKey(KEYS.disabled) === '1';

function randomBase36(n) {
  const bytes = new Uint8Array(n);
  globalThis.crypto.getRandomValues(bytes);
  return [...bytes].map((b) => (b % 36).toString(36)).join('');
}

/** This database's identity, made on first use. */
export function rcDbId() {
  try {
    const ls = globalThis.localStorage;
    let id = ls.getItem(KEYS.dbId);
    if (!id) {
      id = 'db' + Date.now().toString(36) + randomBase36(6);
      ls.setItem(KEYS.dbId, id);
    }
    return id;
  } catch {
    return 'db-nolocal';
  }
}

const host = () => globalThis.ZAVStorage;
const hostHas = (...names) => names.every((n) => typeof host()?.[n] === 'function');

/** The small-file mode: the database is open and the host offers named recovery files. */
export function zavRcChunkMode() {
  return state.storageMode === 'indexeddb' && !!state.db && hostHas('writeRecoveryFile', 'rcPut');
}

/** Some form of live recovery works here (the small files, or the one file through the host). */
export const rcSupported = () => zavRcChunkMode() || hostHas('writeRecoveryFile');

/** Forgets what was learnt about the folder: a new folder is checked afresh. */
export function resetFolderFlags() {
  Object.assign(rcState, {
    folderChecked: false,
    pendingHandled: false,
    syncing: false,
    blocked: false,
    blockMessage: '',
    force: false,
  });
}
