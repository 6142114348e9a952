// Live recovery starts at load and again after sign-in, and follows every
// committed write from then on.
import { on, EVENTS } from '../../lib/events.js';
import { loadDirtyMap, watchCommits } from './dirty.js';
import { zavRcChunkMode } from './rc-state.js';
import { zavRcNotify } from './scheduler.js';
import { zavRcInit } from './actions.js';
import { zavRcUpdateUI } from './status-ui.js';

let started = false;

/** Called once from the feature's index. */
export function startLiveRecovery() {
  if (started) return;
  started = true;
  loadDirtyMap();
  // Changes are marked while live recovery is off too: turned on again, it saves them.
  watchCommits(zavRcChunkMode, zavRcNotify);
  on(EVENTS.ready, zavRcInit);
  on(EVENTS.signedIn, zavRcInit);
  on(EVENTS.storageMode, zavRcUpdateUI);
}
