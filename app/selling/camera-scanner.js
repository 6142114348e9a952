// The camera scanner: a full-screen overlay with the live picture that reads
// barcodes and hands each accepted code to its caller (the POS in continuous
// mode, the product form in single-scan mode). The platform's detector is
// used where there is one; every frame it cannot read goes through the
// built-in decoder, the only one in the desktop window.

import { playSound } from '../shell/sound.js';
import { zavDecodeBarcode, zavBcConfirmer, zavBcFrameSize } from '../lib/barcode/decoder.js';

const DETECTOR_FORMATS = ['ean_13', 'ean_8', 'upc_a', 'upc_e', 'code_128', 'code_39', 'code_93', 'itf', 'codabar'];
const SCAN_TIMING = Object.freeze({
  detectorMs: 90,
  builtInMs: 110,
  repeatMs: 700,
  singleCloseMs: 350,
  vibrateMs: 40,
});

/**
 * Why the camera did not start, as the failure panel says it.
 * @returns {{title: string, text: string, retry: boolean, line: string}}
 */
export function cameraFailure(err) {
  const name = err && err.name;
  if (name === 'NotAllowedError' || name === 'SecurityError') {
    return {
      title: 'Camera access is off',
      text: 'Allow the camera for ZAV POS to scan barcodes. If no popup appears, open Settings > Apps > ZAV POS > Permissions > Camera.',
      retry: true,
      line: 'Camera permission needed',
    };
  }
  if (name === 'NotFoundError' || name === 'OverconstrainedError') {
    return {
      title: 'No camera found',
      text: 'This device has no usable camera. You can type the barcode or use a barcode scanner instead.',
      retry: false,
      line: 'Camera unavailable',
    };
  }
  return {
    title: 'Camera not available',
    text: 'The camera could not be started. Close other apps that use the camera and try again.',
    retry: true,
    line: 'Camera unavailable',
  };
}

/**
 * Ignores a code seen again within `ms` of its last sighting, so a code held
 * in view counts once. Times are passed in.
 * @returns {(code: string, now: number) => boolean} true when the code is new
 */
export function zavRepeatFilter(ms = SCAN_TIMING.repeatMs) {
  const last = new Map();
  return (code, now) => {
    const prev = last.get(code);
    last.set(code, now);
    return prev === undefined || now - prev > ms;
  };
}

function overlayHtml(o) {
  return `<div class="scn-top"><div class="scn-title"></div><button type="button" class="scn-close" aria-label="Close">&times;</button></div>
<div class="scn-stage"><video class="scn-video" playsinline muted></video>
  <div class="scn-frame"><div class="scn-laser"></div></div>
  <div class="scn-fail" hidden><div class="scn-fail-title"></div><div class="scn-fail-text"></div>
    <button type="button" class="btn scn-retry" hidden>Allow camera</button></div></div>
<div class="scn-hint"></div>
<div class="scn-msg" role="status" aria-live="polite"></div>
<div class="scn-count"></div>
<div class="scn-actions">
  <button type="button" class="btn btn-secondary scn-torch" hidden><i class="fa-solid fa-lightbulb"></i> Torch</button>
  ${o.keyboardLabel ? '<button type="button" class="btn btn-secondary scn-keyboard"></button>' : ''}
  ${o.continuous ? '<button type="button" class="btn scn-done">Done</button>' : ''}
</div>`;
}

// The overlay with its texts, added to the page; `$` finds its parts.
function buildOverlay(o) {
  const root = document.createElement('div');
  root.id = 'zav-scanner';
  root.className = 'zav-scanner';
  root.setAttribute('role', 'dialog');
  root.setAttribute('aria-modal', 'true');
  root.innerHTML = overlayHtml(o);
  document.body.appendChild(root);
  const $ = (sel) => root.querySelector(sel);
  $('.scn-title').textContent = o.title || 'Scan barcode';
  $('.scn-hint').textContent = o.hint || '';
  if (o.keyboardLabel) $('.scn-keyboard').textContent = o.keyboardLabel;
  return { root, $ };
}

// The platform's detector for the formats it reads of ours, or null.
async function makeDetector() {
  const Detector = globalThis.BarcodeDetector;
  if (typeof Detector !== 'function') return null;
  try {
    const supported =
      typeof Detector.getSupportedFormats === 'function' ? await Detector.getSupportedFormats() : DETECTOR_FORMATS;
    const formats = DETECTOR_FORMATS.filter((f) => supported.includes(f));
    return formats.length ? new Detector({ formats }) : null;
  } catch (err) {
    console.warn('Barcode detector unavailable:', err);
    return null;
  }
}

// The back camera's stream; rejects with the platform's error.
function openCamera() {
  if (!navigator.mediaDevices?.getUserMedia)
    return Promise.reject(Object.assign(new Error('no media devices'), { name: 'NotSupportedError' }));
  return navigator.mediaDevices.getUserMedia({
    audio: false,
    video: { facingMode: { ideal: 'environment' }, width: { ideal: 1280 }, height: { ideal: 720 } },
  });
}

// Continuous focus where the camera has it; the torch button where it has a torch.
function tuneTrack(track, torchButton) {
  const caps = track?.getCapabilities?.() || {};
  if (Array.isArray(caps.focusMode) && caps.focusMode.includes('continuous')) {
    track.applyConstraints({ advanced: [{ focusMode: 'continuous' }] }).catch(() => {});
  }
  if (!caps.torch) return;
  let on = false;
  torchButton.hidden = false;
  torchButton.onclick = () => {
    on = !on;
    track.applyConstraints({ advanced: [{ torch: on }] }).catch(() => {});
    torchButton.classList.toggle('active', on);
  };
}

// One frame through the built-in decoder: the code once confirmed, else null.
function builtInRead(video, canvas, confirm) {
  const size = zavBcFrameSize(video.videoWidth, video.videoHeight);
  canvas.width = size.width;
  canvas.height = size.height;
  const ctx = canvas.getContext('2d', { willReadFrequently: true });
  ctx.drawImage(video, 0, 0, size.width, size.height);
  const read = zavDecodeBarcode(ctx.getImageData(0, 0, size.width, size.height));
  return read && confirm(read, performance.now()) ? read.text : null;
}

// The flash and the buzz of a code seen.
function signalSeen(root) {
  root.classList.remove('flash');
  void root.offsetWidth; // restart the flash animation
  root.classList.add('flash');
  try {
    navigator.vibrate?.(SCAN_TIMING.vibrateMs);
  } catch {
    /* no vibration */
  }
}

const dialogOpen = () => Boolean(document.querySelector('#red-warning-modal.show'));

let active = null;

/**
 * Opens the scanner.
 * @param {{title?: string, hint?: string, continuous?: boolean, keyboardLabel?: string,
 *   onKeyboard?: () => void, paused?: () => boolean,
 *   onCode: (code: string) => ({ok: boolean, message?: string}|Promise<{ok: boolean, message?: string}>),
 *   onClose?: (accepted: number) => void}} o
 * @returns {{close: () => void}}
 */
export function zavOpenScanner(o) {
  active?.close();
  const { root, $ } = buildOverlay(o);
  const video = $('.scn-video');
  const canvas = document.createElement('canvas');
  const repeat = zavRepeatFilter();
  const confirm = zavBcConfirmer();
  let stream = null;
  let detector = null;
  let timer = null;
  let busy = false;
  let closed = false;
  let count = 0;

  const message = (text, kind) => {
    const el = $('.scn-msg');
    el.textContent = text || '';
    el.className = `scn-msg${kind ? ' scn-' + kind : ''}`;
  };

  function stopCamera() {
    clearTimeout(timer);
    timer = null;
    for (const track of stream?.getTracks?.() || []) track.stop();
    stream = null;
  }

  function close() {
    if (closed) return;
    closed = true;
    stopCamera();
    document.removeEventListener('keydown', onKey, true);
    document.removeEventListener('visibilitychange', onHidden);
    root.remove();
    if (active === handle) active = null;
    try {
      o.onClose?.(count);
    } catch (err) {
      console.error('Scanner close handler failed:', err);
    }
  }

  function onKey(e) {
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      close();
    }
  }
  function onHidden() {
    if (document.visibilityState === 'hidden') close();
  }

  function showFailure(err) {
    const f = cameraFailure(err);
    $('.scn-fail').hidden = false;
    $('.scn-fail-title').textContent = f.title;
    $('.scn-fail-text').textContent = f.text;
    $('.scn-retry').hidden = !f.retry;
    message(f.line, 'error');
  }

  async function accept(code) {
    if (!repeat(code, performance.now())) return;
    signalSeen(root);
    let answer;
    try {
      answer = await o.onCode(code);
    } catch (err) {
      console.error('Scan handler failed:', err);
      answer = { ok: false };
    }
    if (closed) return;
    if (!answer || !answer.ok) {
      playSound('error');
      message(answer?.message || `Not found: ${code}`, 'error');
      return;
    }
    playSound('scan');
    count += 1;
    message(answer.message || `Scanned: ${code}`, 'ok');
    if (o.continuous) $('.scn-count').textContent = `${count} added`;
    else setTimeout(close, SCAN_TIMING.singleCloseMs);
  }

  async function examine() {
    if (detector) {
      try {
        const found = await detector.detect(video);
        if (found && found.length && found[0].rawValue) return found[0].rawValue;
      } catch (err) {
        console.warn('Barcode detector dropped:', err);
        detector = null;
      }
    }
    return builtInRead(video, canvas, confirm);
  }

  function schedule() {
    if (closed) return;
    timer = setTimeout(tick, detector ? SCAN_TIMING.detectorMs : SCAN_TIMING.builtInMs);
  }

  async function tick() {
    if (closed) return;
    if (busy || video.readyState < 2 || !video.videoWidth || o.paused?.() || dialogOpen()) {
      schedule();
      return;
    }
    busy = true;
    try {
      const code = await examine();
      if (code) await accept(code);
    } catch (err) {
      console.warn('Frame skipped:', err);
    } finally {
      busy = false;
    }
    schedule();
  }

  async function start() {
    $('.scn-fail').hidden = true;
    message('Starting camera...');
    try {
      stream = await openCamera();
    } catch (err) {
      if (!closed) showFailure(err);
      return;
    }
    if (closed) {
      stopCamera();
      return;
    }
    video.srcObject = stream;
    video.play?.().catch(() => {});
    try {
      tuneTrack(stream.getVideoTracks?.()[0], $('.scn-torch'));
    } catch (err) {
      console.warn('Camera tuning failed:', err); // scanning goes on without focus or torch
    }
    detector = await makeDetector();
    message('');
    schedule();
  }

  $('.scn-close').addEventListener('click', close);
  $('.scn-done')?.addEventListener('click', close);
  $('.scn-retry').addEventListener('click', () => {
    stopCamera();
    start();
  });
  $('.scn-keyboard')?.addEventListener('click', () => {
    close();
    o.onKeyboard?.();
  });
  document.addEventListener('keydown', onKey, true);
  document.addEventListener('visibilitychange', onHidden);

  const handle = { close, accept };
  active = handle;
  start();
  return handle;
}
