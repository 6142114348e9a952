// The names this folder puts on window: the operations markup handlers,
// host callbacks (zavUpdProgress, zavUpdFail) and support at the console
// call by name. The notice and the update checks start after sign-in.
import { expose } from '../lib/expose.js';
import { on, EVENTS } from '../lib/events.js';
import { APP_VERSION } from '../lib/version.js';
import { APP_UPDATE_DATE, WHATS_NEW } from './whats-new-items.js';
import { checkForUpdateNotification, showWhatsNewModal, closeWhatsNew, markVersionSeen } from './whats-new.js';
import { zavVerNewer } from './update-offer.js';
import { zavCheckApkUpdate, startUpdateChecks } from './update-check.js';
import { zavShowApkUpdate, zavUpdSet, zavUpdProgress, zavUpdFail } from './update-dialog.js';
import { saveUpdateSource, showUpdateSource, bindUpdateSource } from './update-source.js';

expose({
  APP_VERSION,
  APP_UPDATE_DATE,
  WHATS_NEW,
  checkForUpdateNotification,
  showWhatsNewModal,
  closeWhatsNew,
  markVersionSeen,
  zavVerNewer,
  zavCheckApkUpdate,
  zavShowApkUpdate,
  zavUpdSet,
  zavUpdProgress,
  zavUpdFail,
  saveUpdateSource,
});

const once = { notice: false };

function afterSignIn() {
  if (!once.notice) {
    once.notice = true;
    checkForUpdateNotification();
  }
  showUpdateSource().catch((err) => console.error('Update address not shown:', err));
  startUpdateChecks();
}

if (typeof document !== 'undefined') {
  bindUpdateSource();
  on(EVENTS.signedIn, afterSignIn);
}
