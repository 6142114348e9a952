// The update address setting (an administrator's), on its Settings card.
// Saving it also lets the page reach that address: the host keeps its origin
// for the page's connection policy, which counts from the next page load.
import { isAdminUser } from '../store/current-user.js';
import { zavToast } from '../shell/toast.js';
import { APP_VERSION } from '../lib/version.js';
import { updateSettingsRecord } from '../backoffice/settings/index.js';
import { updateManifestSetting } from './update-check.js';

const IDS = Object.freeze({
  input: 'setting-update-manifest-url',
  save: 'settings-update-save',
  version: 'settings-update-version',
});

/**
 * The origin of an update address, or null when it is none the page may use:
 * https, or http on 127.0.0.1 (the host takes that only from tests).
 */
export function updateAddressOrigin(text) {
  try {
    const u = new URL(text);
    if (u.username || u.password) return null;
    if (u.protocol === 'https:' || (u.protocol === 'http:' && u.hostname === '127.0.0.1')) return u.origin;
  } catch {
    /* not a URL */
  }
  return null;
}

/** Saves the address typed on the card; reloads the page when the page must reach a new origin. */
export async function saveUpdateSource() {
  if (!isAdminUser()) return zavToast('Only an administrator can change the update address.', 'error');
  const input = document.getElementById(IDS.input);
  const url = String(input?.value ?? '').trim();
  const origin = url ? updateAddressOrigin(url) : '';
  if (origin === null)
    return zavToast('Enter an https address, for example https://updates.example.com/version.json', 'error');
  const before = await updateManifestSetting();
  const bridge = window.ZAVStorage;
  if (typeof bridge?.setConnectOrigin === 'function' && !bridge.setConnectOrigin('updates', origin)) {
    return zavToast('The update address could not be saved. Check the address and try again.', 'error');
  }
  await updateSettingsRecord((rec) => {
    rec.updateManifestUrl = url;
  }, 'update address');
  const reload = (before ? updateAddressOrigin(before) : '') !== origin;
  zavToast(reload ? 'Update address saved. The page reloads to use it.' : 'Update address saved.', 'success');
  if (reload) setTimeout(() => location.reload(), 1200);
  return undefined;
}

/** Fills the card from the stored setting. */
export async function showUpdateSource() {
  const input = document.getElementById(IDS.input);
  if (input) input.value = await updateManifestSetting();
  const version = document.getElementById(IDS.version);
  if (version) version.textContent = `This is ZAV POS ${APP_VERSION}.`;
}

/** Wires the card's button; the card is part of the Settings markup. */
export function bindUpdateSource() {
  document.getElementById(IDS.save)?.addEventListener('click', () => {
    saveUpdateSource().catch((err) => {
      console.error('Update address not saved:', err);
      zavToast('The update address could not be saved.', 'error');
    });
  });
}
