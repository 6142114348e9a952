// The animated messages manager: the list, the editor and a live preview
// drawn by the same engine the customers' app uses. Live messages are cloud
// rows; drafts and expired ones stay on this device.
import { esc } from '../lib/text.js';
import { state } from '../store/state.js';
import { getTenantId } from './cloud-request.js';
import { MSG_STYLES, colors, contrast, mount, pick } from './msg-engine.js';
import {
  EXPIRY_PRESETS,
  MSG_LIMITS,
  loadMessages,
  mergePulled,
  newMessageId,
  publishMessage,
  pullMessages,
  removeMessage,
  saveMessages,
  sweepMessages,
} from './msg-store.js';

const FIELDS = Object.freeze({ header: 40, title: 90, subtitle: 140, details: 1500, footer: 100 });
const PRESET_NAMES = Object.freeze({
  '1h': '1 hour',
  '6h': '6 hours',
  '24h': '24 hours',
  '3d': '3 days',
  '7d': '7 days',
  '30d': '30 days',
  custom: 'Custom',
  none: 'No expiry',
});
const GROUP = { live: 0, draft: 1, expired: 2 };
const ui = { root: null, data: { items: [], pend: [] }, editing: null, preview: null };
const $ = (sel) => ui.root?.querySelector(sel);

function say(text, kind = 'info') {
  const el = $('#msg-status');
  if (el) {
    el.textContent = text;
    el.dataset.kind = kind;
  }
}

function markup() {
  const input = (f, max) =>
    f === 'details'
      ? `<label for="msg-f-${f}">Message</label><textarea id="msg-f-${f}" maxlength="${max}" rows="5"></textarea>`
      : `<label for="msg-f-${f}">${f[0].toUpperCase() + f.slice(1)}</label><input id="msg-f-${f}" type="text" maxlength="${max}">`;
  const styles = ['hybrid', ...Object.keys(MSG_STYLES)]
    .map((k) => `<option value="${k}">${k === 'hybrid' ? 'Hybrid (automatic)' : esc(MSG_STYLES[k].name)}</option>`)
    .join('');
  const presets = Object.entries(PRESET_NAMES)
    .map(([k, v]) => `<option value="${k}"${k === '24h' ? ' selected' : ''}>${v}</option>`)
    .join('');
  const color = (k, label) =>
    `<label for="msg-f-${k}">${label}</label><input id="msg-f-${k}" type="text" placeholder="#RRGGBB" maxlength="7">`;
  return `<div class="msg-mgr-card" role="dialog" aria-modal="true" aria-labelledby="msg-mgr-title">
  <header class="msg-mgr-head"><h2 id="msg-mgr-title">Animated Messages</h2>
    <button type="button" id="msg-close" class="btn btn-secondary">Close</button></header>
  <div id="msg-status" class="msg-status" role="status"></div>
  <div class="msg-mgr-cols">
    <section class="msg-mgr-list"><button type="button" id="msg-new" class="btn">New message</button><div id="msg-list"></div></section>
    <section class="msg-mgr-editor">
      ${Object.entries(FIELDS)
        .map(([f, max]) => input(f, max))
        .join('')}
      <label for="msg-f-style">Style</label><select id="msg-f-style">${styles}</select>
      <div class="msg-colors">${color('bg_color', 'Background')}${color('title_color', 'Title colour')}${color('text_color', 'Text colour')}${color('accent_color', 'Accent')}</div>
      <div id="msg-contrast" class="msg-warn" hidden>⚠ Low contrast between the text and the card background. Customers may find it hard to read.</div>
      <label for="msg-f-audience">Audience</label>
      <select id="msg-f-audience"><option value="all">All customers</option><option value="selected">Selected customers</option></select>
      <div id="msg-customers" hidden><input id="msg-cust-search" type="search" placeholder="Search customers..."><div id="msg-cust-list"></div></div>
      <label for="msg-f-exp">Expiry</label><select id="msg-f-exp">${presets}</select>
      <input id="msg-f-exp-custom" type="datetime-local" hidden>
      <div id="msg-exp-line" class="msg-note"></div>
      <div class="msg-actions">
        <button type="button" id="msg-post" class="btn">Post to customers</button>
        <button type="button" id="msg-draft" class="btn btn-secondary">Save as draft</button>
        <button type="button" id="msg-cancel-live" class="btn btn-secondary">Cancel (keep as draft)</button>
        <button type="button" id="msg-delete" class="btn btn-danger">Delete</button>
        <button type="button" id="msg-up" class="btn btn-secondary" aria-label="Move up">▲</button>
        <button type="button" id="msg-down" class="btn btn-secondary" aria-label="Move down">▼</button>
      </div>
    </section>
    <section class="msg-mgr-preview"><div class="msg-phone"><div id="msg-preview" class="msg-preview"></div></div>
      <label class="msg-note"><input id="msg-preview-all" type="checkbox"> Show with the live messages</label>
      <div id="msg-preview-note" class="msg-note"></div></section>
  </div></div>`;
}

const sorted = (items) =>
  [...items].sort(
    (a, b) => (GROUP[a.status] ?? 3) - (GROUP[b.status] ?? 3) || (a.sort_order || 0) - (b.sort_order || 0),
  );

function drawList() {
  const list = $('#msg-list');
  if (!list) return;
  const items = sorted(ui.data.items);
  if (!items.length) {
    list.innerHTML = '<p class="msg-note">No messages yet. Press "New message" to write one.</p>';
    return;
  }
  list.innerHTML = items
    .map(
      (m) =>
        `<button type="button" class="msg-item${ui.editing?.id === m.id ? ' is-current' : ''}" data-msg-id="${esc(m.id)}">` +
        `<span class="msg-item-status msg-st-${esc(m.status)}">${esc(m.status)}</span> ${esc(m.title || m.details || '(untitled)')}</button>`,
    )
    .join('');
}

function expiryOf(m, now = Date.now()) {
  if (m.exp_preset === 'none') return { at: null };
  if (m.exp_preset === 'custom') {
    const t = Date.parse(m.exp_custom || '');
    return Number.isFinite(t) ? { at: new Date(t).toISOString() } : { bad: true };
  }
  return { at: new Date(now + (EXPIRY_PRESETS[m.exp_preset] ?? EXPIRY_PRESETS['24h'])).toISOString() };
}

function readForm() {
  const m = { ...ui.editing };
  for (const f of Object.keys(FIELDS)) m[f] = String($(`#msg-f-${f}`).value ?? '').slice(0, FIELDS[f]);
  for (const k of ['bg_color', 'title_color', 'text_color', 'accent_color']) m[k] = $(`#msg-f-${k}`).value.trim();
  m.style = $('#msg-f-style').value;
  m.audience = $('#msg-f-audience').value;
  m.customer_ids = [...ui.root.querySelectorAll('#msg-cust-list input:checked')].map((i) => Number(i.value));
  m.exp_preset = $('#msg-f-exp').value;
  m.exp_custom = $('#msg-f-exp-custom').value;
  return m;
}

function fillForm(m) {
  for (const f of Object.keys(FIELDS)) $(`#msg-f-${f}`).value = m[f] || '';
  for (const k of ['bg_color', 'title_color', 'text_color', 'accent_color']) $(`#msg-f-${k}`).value = m[k] || '';
  $('#msg-f-style').value = m.style || 'hybrid';
  $('#msg-f-audience').value = m.audience === 'selected' ? 'selected' : 'all';
  $('#msg-f-exp').value = m.exp_preset || '24h';
  $('#msg-f-exp-custom').value = m.exp_custom || '';
  drawCustomers();
  refresh();
}

function drawCustomers() {
  const box = $('#msg-customers');
  const selected = $('#msg-f-audience').value === 'selected';
  box.hidden = !selected;
  if (!selected) return;
  const q = $('#msg-cust-search').value.trim().toLowerCase();
  const chosen = new Set((ui.editing?.customer_ids || []).map(Number));
  const matches = (state.customersList || [])
    .filter(
      (c) =>
        chosen.has(Number(c.id)) ||
        !q ||
        String(c.name || '')
          .toLowerCase()
          .includes(q),
    )
    .slice(0, 150);
  $('#msg-cust-list').innerHTML = matches
    .map(
      (c) =>
        `<label class="msg-cust"><input type="checkbox" value="${Number(c.id)}"${chosen.has(Number(c.id)) ? ' checked' : ''}> ${esc(c.name)}</label>`,
    )
    .join('');
}

function refresh() {
  const m = readForm();
  ui.editing = { ...ui.editing, customer_ids: m.customer_ids };
  $('#msg-f-exp-custom').hidden = m.exp_preset !== 'custom';
  const exp = expiryOf(m);
  $('#msg-exp-line').textContent = exp.bad
    ? 'Pick a valid date and time.'
    : exp.at
      ? `Will expire on ${new Date(exp.at).toLocaleString()} and then be removed automatically.`
      : 'No expiry: stays until you cancel or delete it.';
  const [bg, title, text] = colors(m, pick(m));
  $('#msg-contrast').hidden = Math.min(contrast(title, bg), contrast(text, bg)) >= 3;
  const hasText = Boolean(m.title || m.details || m.header || m.subtitle);
  const others = $('#msg-preview-all').checked
    ? sorted(ui.data.items).filter((x) => x.status === 'live' && x.id !== m.id)
    : [];
  const shown = [...others, ...(hasText ? [m] : [])];
  ui.preview?.set(shown);
  $('#msg-preview-note').textContent = !shown.length
    ? 'Nothing to preview yet. Start typing a title or message.'
    : shown.length > 1
      ? `Customers will see ${shown.length} messages in this one box, 10 seconds each. `
      : '';
}

function validate(m, posting) {
  if (!m.title && !m.details) return 'Add a title or message details first.';
  if (m.audience === 'selected' && !m.customer_ids.length)
    return 'Select at least one customer, or choose All customers.';
  const exp = expiryOf(m);
  if (exp.bad) return 'Choose a valid expiry date and time.';
  if (!posting) return '';
  if (exp.at && Date.parse(exp.at) - Date.now() < 30000) return 'Expiry must be in the future.';
  if (getTenantId() === 'UNKNOWN') return 'Connect Self Orders first (this business has no cloud ID yet).';
  const live = ui.data.items.filter((x) => x.status === 'live' && x.id !== m.id).length;
  if (live >= MSG_LIMITS.live) return 'Maximum 10 live messages. Cancel or delete one first.';
  return '';
}

function keep(m) {
  const i = ui.data.items.findIndex((x) => x.id === m.id);
  if (i >= 0) ui.data.items[i] = m;
  else ui.data.items.push(m);
  saveMessages(ui.data);
  ui.editing = m;
  drawList();
}

async function post() {
  const m = readForm();
  const problem = validate(m, true);
  if (problem) return say(problem, 'error');
  const wasLive = m.status === 'live';
  m.expires_at = expiryOf(m).at;
  if (!wasLive)
    m.sort_order = Math.max(0, ...ui.data.items.filter((x) => x.status === 'live').map((x) => x.sort_order || 0)) + 1;
  try {
    await publishMessage(m);
  } catch (err) {
    return say(`Could not post: ${err?.message || err}`, 'error');
  }
  // Live again: a removal still waiting from an earlier cancel must not take it down.
  ui.data.pend = ui.data.pend.filter((id) => id !== m.id);
  keep({ ...m, status: 'live' });
  return say(wasLive ? 'Live message updated for customers.' : 'Posted! Customers will see it now.', 'success');
}

// A live message leaves the cloud; offline its removal waits in `pend`.
async function takeDown(m) {
  try {
    await removeMessage(m.id);
    return true;
  } catch {
    if (!ui.data.pend.includes(m.id)) ui.data.pend.push(m.id);
    return false;
  }
}

async function saveDraft() {
  const m = readForm();
  const problem = validate(m, false);
  if (problem) return say(problem, 'error');
  if (m.status === 'live') await takeDown(m);
  const gone = m.expires_at && Date.parse(m.expires_at) <= Date.now();
  keep({ ...m, status: gone ? 'expired' : 'draft' });
  return say('Saved as draft.', 'success');
}

async function cancelOrDelete(remove) {
  const m = ui.editing;
  if (!m || !ui.data.items.some((x) => x.id === m.id)) return say('Choose a message first.', 'error');
  const removed = m.status === 'live' ? await takeDown(m) : true;
  if (remove) {
    ui.data.items = ui.data.items.filter((x) => x.id !== m.id);
    saveMessages(ui.data);
    ui.editing = null;
    startNew();
  } else keep({ ...m, status: 'draft' });
  if (!removed) return say('Offline: it will be removed from customers as soon as you are online.', 'warning');
  return say(
    remove ? 'Message deleted.' : 'Message cancelled and removed from customers (kept as a draft).',
    'success',
  );
}

async function move(step) {
  const live = sorted(ui.data.items).filter((x) => x.status === 'live');
  const i = live.findIndex((x) => x.id === ui.editing?.id);
  const other = live[i + step];
  if (i < 0 || !other) return;
  const a = { ...live[i] };
  const b = { ...other };
  if (a.sort_order === b.sort_order) a.sort_order = b.sort_order + step;
  else [a.sort_order, b.sort_order] = [b.sort_order, a.sort_order];
  try {
    await publishMessage(a);
    await publishMessage(b);
  } catch (err) {
    return say(`Could not reorder: ${err?.message || err}`, 'error');
  }
  keep(b);
  keep(a);
  return undefined;
}

function startNew() {
  ui.editing = { id: newMessageId(), status: 'draft', created_at: new Date().toISOString(), customer_ids: [] };
  fillForm(ui.editing);
  drawList();
}

// The list is busy until the cloud's rows and the sweep are in.
async function loadList() {
  const list = $('#msg-list');
  list.setAttribute('aria-busy', 'true');
  try {
    await pullAndSweep();
  } finally {
    list.setAttribute('aria-busy', 'false');
  }
}

async function pullAndSweep() {
  ui.data = loadMessages();
  drawList();
  if (getTenantId() === 'UNKNOWN') return say('Self Orders is not connected for this business yet.', 'warning');
  if (!navigator.onLine) return undefined;
  try {
    ui.data = mergePulled(ui.data, await pullMessages());
    saveMessages(ui.data);
    if (await sweepMessages()) ui.data = loadMessages();
  } catch {
    say('Showing saved messages (could not reach the cloud).', 'warning');
  }
  drawList();
  return undefined;
}

function bind() {
  const report = (err) => say(String(err?.message || err), 'error');
  const clicks = {
    'msg-close': () => zavMsgCloseManager(),
    'msg-new': () => startNew(),
    'msg-post': () => post().catch(report),
    'msg-draft': () => saveDraft().catch(report),
    'msg-cancel-live': () => cancelOrDelete(false).catch(report),
    'msg-delete': () => cancelOrDelete(true).catch(report),
    'msg-up': () => move(-1).catch(report),
    'msg-down': () => move(1).catch(report),
  };
  ui.root.addEventListener('click', (e) => {
    const btn = e.target.closest('button');
    if (btn?.dataset.msgId) {
      const m = ui.data.items.find((x) => x.id === btn.dataset.msgId);
      if (m) {
        ui.editing = { ...m };
        fillForm(ui.editing);
        drawList();
      }
      return;
    }
    clicks[btn?.id]?.();
  });
  ui.root.addEventListener('input', (e) => {
    if (e.target.id === 'msg-cust-search') drawCustomers();
    else refresh();
  });
  ui.root.addEventListener('change', (e) => {
    if (e.target.id === 'msg-f-audience') drawCustomers();
    refresh();
  });
  ui.root.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') zavMsgCloseManager();
  });
}

/** Opens the manager window. */
export async function zavMsgOpenManager() {
  if (ui.root) return;
  ui.root = document.createElement('div');
  ui.root.id = 'zav-msg-manager';
  ui.root.className = 'msg-mgr';
  ui.root.innerHTML = markup();
  document.body.append(ui.root);
  ui.preview = mount($('#msg-preview'));
  bind();
  startNew();
  await loadList();
}

/** Closes the manager window. */
export function zavMsgCloseManager() {
  ui.preview?.destroy();
  ui.root?.remove();
  ui.root = null;
  ui.preview = null;
}

const sweeper = { on: false };

/** The expiry sweep, while the application is open. */
export function startMessageSweep() {
  if (sweeper.on) return;
  sweeper.on = true;
  const pass = () =>
    sweepMessages()
      .then((changed) => {
        if (changed && ui.root) {
          ui.data = loadMessages();
          drawList();
        }
      })
      .catch((err) => console.warn('Message sweep failed:', err));
  setTimeout(pass, MSG_LIMITS.sweepFirstMs);
  setInterval(pass, MSG_LIMITS.sweepMs);
}
