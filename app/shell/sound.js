// The sound engine: short synthesised tones, one audio context per page.
import { state } from '../store/state.js';

// tone(frequency, start s, length s, volume, wave, pan); sweep(from, to, start, length, volume, wave)
const tone = (f, at, len, vol, wave = 'sine', pan = 0) => ({ f, at, len, vol, wave, pan });
const sweep = (f, to, at, len, vol, wave = 'sine') => ({ f, to, at, len, vol, wave, pan: 0 });
const four = (freqs, len) => [0, 0.1, 0.2, 0.3].map((at, i) => tone(freqs[i], at, len, [0.18, 0.16, 0.18, 0.16][i]));

/** Every sound by type; anything else plays DEFAULT_SOUND. */
const SOUNDS = {
  'cash-sale': four([2200, 2200, 2200, 2200], 0.07),
  'credit-sale': [0, 0.11, 0.22, 0.33].map((at, i) => tone(1300, at, 0.08, [0.18, 0.16, 0.18, 0.16][i])),
  'credit-note': four([1800, 1500, 1200, 900], 0.07),
  success: [
    tone(880, 0, 0.1, 0.14, 'sine', -0.1),
    tone(1108.73, 0.09, 0.12, 0.15, 'sine', 0.1),
    tone(1318.51, 0.18, 0.28, 0.16),
  ],
  error: [
    tone(311.13, 0, 0.15, 0.08, 'sawtooth'),
    tone(233.08, 0.1, 0.2, 0.09, 'sawtooth'),
    tone(185.0, 0.22, 0.3, 0.05, 'square'),
    sweep(300, 120, 0, 0.35, 0.04, 'sawtooth'),
  ],
  warning: [
    tone(739.99, 0, 0.12, 0.16, 'triangle', -0.2),
    tone(739.99, 0.15, 0.12, 0.14, 'triangle', 0.2),
    tone(880, 0.32, 0.25, 0.15),
    tone(880, 0.32, 0.25, 0.05, 'triangle'),
  ],
  critical: [
    tone(987.77, 0, 0.1, 0.07, 'square'),
    tone(830.61, 0.12, 0.1, 0.08, 'square'),
    tone(659.25, 0.24, 0.22, 0.09, 'square'),
    sweep(600, 200, 0.24, 0.3, 0.04, 'sawtooth'),
  ],
  scan: [sweep(2200, 3800, 0, 0.06, 0.12), tone(3800, 0.06, 0.05, 0.08)],
  print: [sweep(800, 1200, 0, 0.08, 0.06), sweep(1200, 1600, 0.1, 0.08, 0.05), tone(2000, 0.2, 0.06, 0.04)],
  lowstock: [tone(587.33, 0, 0.12, 0.12), tone(493.88, 0.15, 0.2, 0.1)],
  notification: [tone(1567.98, 0, 0.08, 0.1), tone(2093.0, 0.1, 0.2, 0.12)],
  login: [
    tone(659.25, 0, 0.1, 0.12, 'sine', -0.2),
    tone(830.61, 0.08, 0.1, 0.13),
    tone(987.77, 0.16, 0.1, 0.14, 'sine', 0.2),
    tone(1318.51, 0.24, 0.3, 0.15),
  ],
  delete: [tone(700, 0, 0.08, 0.1, 'triangle'), tone(500, 0.08, 0.12, 0.09, 'triangle')],
};
const DEFAULT_SOUND = [tone(660, 0, 0.12, 0.1)];

let ctx = null;

function audio() {
  if (!ctx) {
    const Ctor = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Ctor) throw new Error('Web Audio is not available');
    ctx = new Ctor();
  }
  if (ctx.state === 'suspended') ctx.resume().catch(() => {});
  return ctx;
}

function play(ac, note, base) {
  const t0 = base + note.at;
  const end = t0 + note.len;
  const osc = ac.createOscillator();
  const gain = ac.createGain();
  osc.type = note.wave;
  osc.frequency.setValueAtTime(note.f, t0);
  if (note.to) osc.frequency.exponentialRampToValueAtTime(note.to, end);
  gain.gain.setValueAtTime(0, t0);
  gain.gain.linearRampToValueAtTime(note.vol, t0 + (note.to ? 0.02 : 0.015));
  gain.gain.exponentialRampToValueAtTime(0.001, end);
  osc.connect(gain);
  let out = gain;
  if (note.pan && typeof ac.createStereoPanner === 'function') {
    const pan = ac.createStereoPanner();
    pan.pan.setValueAtTime(note.pan, t0);
    gain.connect(pan);
    out = pan;
  }
  out.connect(ac.destination);
  osc.start(t0);
  osc.stop(end + 0.05);
}

/** Plays a sound of the table; nothing while sound is off. */
export function playSound(type) {
  if (!state.soundEnabled) return;
  try {
    const ac = audio();
    const base = ac.currentTime + 0.01;
    for (const note of SOUNDS[type] || DEFAULT_SOUND) play(ac, note, base);
  } catch (err) {
    console.error('Audio error:', err);
  }
}

export const playBeep = (type) => playSound(type);
