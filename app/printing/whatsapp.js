// Opening WhatsApp's click-to-chat link with a prepared text and no
// recipient: the user picks the chat. A phone number never goes into the link.

import { esc } from '../lib/text.js';
import { whatsAppUrl } from '../lib/share-texts.js';
import { byId } from '../shell/dom.js';
import { openModal, closeModal } from '../shell/modal.js';

const HOST_KEY = 'zav_whatsapp_host';
const DEFAULT_WHATSAPP_HOST = 'https://wa.me';

/** The link's host: the saved setting when it is an https address, else wa.me. */
function whatsAppHost() {
  try {
    const saved = globalThis.localStorage?.getItem(HOST_KEY);
    if (saved && new URL(saved).protocol === 'https:') return new URL(saved).origin;
  } catch {
    /* a broken setting falls back */
  }
  return DEFAULT_WHATSAPP_HOST;
}

/** Opens the link in a new window; a blocked pop-up gets a button instead. */
export function openWhatsAppLink(text) {
  const url = whatsAppUrl(String(text ?? ''), whatsAppHost());
  let win = null;
  try {
    win = window.open(url, '_blank');
  } catch (err) {
    console.warn('WhatsApp window not opened:', err);
  }
  if (win) return true;
  openModal(`<div class="bo-form" id="whatsapp-blocked"><h3>Open WhatsApp</h3>
    <p>Your browser blocked the automatic WhatsApp popup. Tap the button below:</p>
    <div class="bo-form-actions"><button type="button" class="btn btn-secondary" id="wa-close">Close</button>
    <a class="btn" id="wa-open" href="${esc(url)}" target="_blank" rel="noopener noreferrer">Open WhatsApp</a></div></div>`);
  byId('wa-close')?.addEventListener('click', () => closeModal());
  byId('wa-open')?.addEventListener('click', () => closeModal());
  return false;
}
