import { test, mock } from 'node:test';
import assert from 'node:assert/strict';
import { playSound } from '../../../app/shell/sound.js';
import { state } from '../../../app/store/state.js';

// A recording stand-in for the page's audio context.
class FakeAudio {
  constructor() {
    this.currentTime = 2;
    this.state = 'running';
    this.notes = [];
    FakeAudio.instances.push(this);
  }

  param(log) {
    return {
      setValueAtTime: (v, t) => log.push(['set', v, t]),
      linearRampToValueAtTime: (v, t) => log.push(['lin', v, t]),
      exponentialRampToValueAtTime: (v, t) => log.push(['exp', v, t]),
    };
  }

  createOscillator() {
    const note = { freq: [], gain: [], pan: 0 };
    this.notes.push(note);
    return {
      set type(w) {
        note.wave = w;
      },
      frequency: this.param(note.freq),
      connect() {},
      start: (t) => {
        note.start = t;
      },
      stop: (t) => {
        note.stop = t;
      },
    };
  }

  createGain() {
    return { gain: this.param(this.notes.at(-1).gain), connect() {} };
  }

  createStereoPanner() {
    const note = this.notes.at(-1);
    return {
      pan: {
        setValueAtTime: (v) => {
          note.pan = v;
        },
      },
      connect() {},
    };
  }

  get destination() {
    return {};
  }
}
FakeAudio.instances = [];

const r = (x) => Math.round(x * 1e6) / 1e6;
const steps = (log) => log.map(([kind, v, t]) => [kind, v, r(t)]);

test('tones and sweeps follow their envelopes in one context; nothing plays with sound off', () => {
  globalThis.AudioContext = FakeAudio;
  state.soundEnabled = true;
  playSound('scan');
  playSound('success');
  playSound('no-such-sound');
  state.soundEnabled = false;
  playSound('error');
  state.soundEnabled = true;

  assert.equal(FakeAudio.instances.length, 1);
  const notes = FakeAudio.instances[0].notes;
  const t0 = 2.01; // a little after "now"
  const cases = [
    // scan: sweep 2200→3800 at 0 for 0.06 s, volume 0.12 (20 ms rise)
    [
      notes[0],
      'sine',
      0,
      [
        ['set', 2200, t0],
        ['exp', 3800, t0 + 0.06],
      ],
      [
        ['set', 0, t0],
        ['lin', 0.12, t0 + 0.02],
        ['exp', 0.001, t0 + 0.06],
      ],
      t0 + 0.11,
    ],
    // scan: 3800 at 0.06 for 0.05 s, volume 0.08 (15 ms rise)
    [
      notes[1],
      'sine',
      0,
      [['set', 3800, t0 + 0.06]],
      [
        ['set', 0, t0 + 0.06],
        ['lin', 0.08, t0 + 0.075],
        ['exp', 0.001, t0 + 0.11],
      ],
      t0 + 0.16,
    ],
    // success: 880 at 0 for 0.10 s, volume 0.14, panned left
    [
      notes[2],
      'sine',
      -0.1,
      [['set', 880, t0]],
      [
        ['set', 0, t0],
        ['lin', 0.14, t0 + 0.015],
        ['exp', 0.001, t0 + 0.1],
      ],
      t0 + 0.15,
    ],
    // any other type: 660 at 0 for 0.12 s, volume 0.10
    [
      notes[5],
      'sine',
      0,
      [['set', 660, t0]],
      [
        ['set', 0, t0],
        ['lin', 0.1, t0 + 0.015],
        ['exp', 0.001, t0 + 0.12],
      ],
      t0 + 0.17,
    ],
  ];
  for (const [note, wave, pan, freq, gain, stop] of cases) {
    assert.deepEqual(
      [note.wave, note.pan, steps(note.freq), steps(note.gain), r(note.stop)],
      [wave, pan, steps(freq), steps(gain), r(stop)],
    );
  }
  assert.equal(notes.length, 6, 'scan 2 + success 3 + default 1; nothing while off');
});

test('an audio failure is written to the console and play goes on', () => {
  globalThis.AudioContext = FakeAudio;
  const errors = mock.method(console, 'error', () => {});
  const broken = mock.method(FakeAudio.prototype, 'createOscillator', () => {
    throw new Error('device lost');
  });
  try {
    state.soundEnabled = true;
    assert.doesNotThrow(() => playSound('warning'));
    assert.equal(errors.mock.calls[0].arguments[0], 'Audio error:');
  } finally {
    broken.mock.restore();
    errors.mock.restore();
  }
});
