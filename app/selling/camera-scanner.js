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

// One opening of the scanner: the overlay, the camera and the frame loop.
class ScannerSession {
  constructor(o) {
    this.o = o;
    const { root, $ } = buildOverlay(o);
    this.root = root;
    this.$ = $;
    this.video = $('.scn-video');
    this.canvas = document.createElement('canvas');
    this.repeat = zavRepeatFilter();
    this.confirm = zavBcConfirmer();
    this.stream = null;
    this.detector = null;
    this.timer = null;
    this.busy = false;
    this.closed = false;
    this.count = 0;
    this.onKey = this.onKey.bind(this);
    this.onHidden = this.onHidden.bind(this);
    this.handle = { close: () => this.close(), accept: (code) => this.accept(code) };
  }

  message(text, kind) {
    const el = this.$('.scn-msg');
    el.textContent = text || '';
    el.className = `scn-msg${kind ? ' scn-' + kind : ''}`;
  }

  stopCamera() {
    clearTimeout(this.timer);
    this.timer = null;
    for (const track of this.stream?.getTracks?.() || []) track.stop();
    this.stream = null;
  }

  close() {
    if (this.closed) return;
    this.closed = true;
    this.stopCamera();
    document.removeEventListener('keydown', this.onKey, true);
    document.removeEventListener('visibilitychange', this.onHidden);
    this.root.remove();
    if (active === this.handle) active = null;
    try {
      this.o.onClose?.(this.count);
    } catch (err) {
      console.error('Scanner close handler failed:', err);
    }
  }

  onKey(e) {
    if (e.key !== 'Escape') return;
    e.preventDefault();
    e.stopPropagation();
    this.close();
  }

  onHidden() {
    if (document.visibilityState === 'hidden') this.close();
  }

  showFailure(err) {
    const f = cameraFailure(err);
    const $ = this.$;
    $('.scn-fail').hidden = false;
    $('.scn-fail-title').textContent = f.title;
    $('.scn-fail-text').textContent = f.text;
    $('.scn-retry').hidden = !f.retry;
    this.message(f.line, 'error');
  }

  async accept(code) {
    if (!this.repeat(code, performance.now())) return;
    signalSeen(this.root);
    let answer;
    try {
      answer = await this.o.onCode(code);
    } catch (err) {
      console.error('Scan handler failed:', err);
      answer = { ok: false };
    }
    if (this.closed) return;
    if (!answer || !answer.ok) {
      playSound('error');
      this.message(answer?.message || `Not found: ${code}`, 'error');
      return;
    }
    playSound('scan');
    this.count += 1;
    this.message(answer.message || `Scanned: ${code}`, 'ok');
    if (this.o.continuous) this.$('.scn-count').textContent = `${this.count} added`;
    else setTimeout(() => this.close(), SCAN_TIMING.singleCloseMs);
  }

  async examine() {
    if (this.detector) {
      try {
        const found = await this.detector.detect(this.video);
        if (found && found.length && found[0].rawValue) return found[0].rawValue;
      } catch (err) {
        console.warn('Barcode detector dropped:', err);
        this.detector = null;
      }
    }
    return builtInRead(this.video, this.canvas, this.confirm);
  }

  schedule() {
    if (this.closed) return;
    this.timer = setTimeout(() => this.tick(), this.detector ? SCAN_TIMING.detectorMs : SCAN_TIMING.builtInMs);
  }

  // A frame is read only when the picture is there and nothing else asks the user.
  frameReady() {
    const v = this.video;
    return !this.busy && v.readyState >= 2 && v.videoWidth && !this.o.paused?.() && !dialogOpen();
  }

  async tick() {
    if (this.closed) return;
    if (!this.frameReady()) {
      this.schedule();
      return;
    }
    this.busy = true;
    try {
      const code = await this.examine();
      if (code) await this.accept(code);
    } catch (err) {
      console.warn('Frame skipped:', err);
    } finally {
      this.busy = false;
    }
    this.schedule();
  }

  async start() {
    this.$('.scn-fail').hidden = true;
    this.message('Starting camera...');
    try {
      this.stream = await openCamera();
    } catch (err) {
      if (!this.closed) this.showFailure(err);
      return;
    }
    if (this.closed) {
      this.stopCamera();
      return;
    }
    this.video.srcObject = this.stream;
    this.video.play?.().catch(() => {});
    try {
      tuneTrack(this.stream.getVideoTracks?.()[0], this.$('.scn-torch'));
    } catch (err) {
      console.warn('Camera tuning failed:', err); // scanning goes on without focus or torch
    }
    this.detector = await makeDetector();
    this.message('');
    this.schedule();
  }

  bindControls() {
    const $ = this.$;
    $('.scn-close').addEventListener('click', () => this.close());
    $('.scn-done')?.addEventListener('click', () => this.close());
    $('.scn-retry').addEventListener('click', () => {
      this.stopCamera();
      this.start();
    });
    $('.scn-keyboard')?.addEventListener('click', () => {
      this.close();
      this.o.onKeyboard?.();
    });
    document.addEventListener('keydown', this.onKey, true);
    document.addEventListener('visibilitychange', this.onHidden);
  }
}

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
  const session = new ScannerSession(o);
  active = session.handle;
  session.bindControls();
  session.start();
  return session.handle;
}
