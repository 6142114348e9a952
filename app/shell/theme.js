// Light/dark mode, the colour scheme and the sound switch, saved per machine.
import { state } from '../store/state.js';

const THEME_SCHEMES = ['blue', 'green', 'orange', 'pink', 'purple', 'red', 'teal'];
const MODE_KEY = 'zav_theme_mode';
const SCHEME_KEY = 'zav_theme_scheme';
const SOUND_KEY = 'zav_sound_enabled';

const store = () => globalThis.localStorage;
function read(key) {
  try {
    return store()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}
function write(key, value) {
  try {
    store()?.setItem(key, value);
  } catch (err) {
    console.warn('Preference not saved:', err);
  }
}

function modeRadios() {
  return [...document.querySelectorAll('input[name="theme-mode"]')];
}

function showMode(mode) {
  const dark = mode === 'dark';
  document.body.classList.toggle('dark-theme', dark);
  for (const radio of modeRadios()) radio.checked = radio.value === mode;
  const icon = document.querySelector('#theme-toggle i');
  if (icon) icon.className = dark ? 'fa-solid fa-sun' : 'fa-solid fa-moon';
}

function setMode(mode) {
  const m = mode === 'dark' ? 'dark' : 'light';
  showMode(m);
  write(MODE_KEY, m);
}

/** Applies the ticked mode radio button and saves it. */
export function applyThemeSettings() {
  const ticked = modeRadios().find((r) => r.checked);
  setMode(ticked ? ticked.value : 'light');
}

/** The header toggle: switches between light and dark. */
export function toggleTheme() {
  setMode(document.body.classList.contains('dark-theme') ? 'light' : 'dark');
}

/** Sets the colour scheme (keeping dark mode) and saves it. */
export function selectScheme(name) {
  const scheme = THEME_SCHEMES.includes(name) ? name : 'blue';
  const body = document.body;
  for (const cls of [...body.classList]) if (cls.startsWith('scheme-')) body.classList.remove(cls);
  body.classList.add('scheme-' + scheme);
  for (const swatch of document.querySelectorAll('[data-scheme]')) {
    swatch.classList.toggle('active', swatch.dataset.scheme === scheme);
  }
  write(SCHEME_KEY, scheme);
}

/** Applies the saved mode and scheme (defaults light and blue). */
export function loadSavedTheme() {
  showMode(read(MODE_KEY) === 'dark' ? 'dark' : 'light');
  selectScheme(read(SCHEME_KEY) || 'blue');
}

const soundBox = () => document.getElementById('setting-sound-enabled');

/** Saves the sound checkbox. */
export function saveSoundSetting() {
  const box = soundBox();
  if (box) state.soundEnabled = box.checked;
  write(SOUND_KEY, state.soundEnabled ? 'true' : 'false');
}

/** Sound is on unless "false" was saved. */
export function loadSoundSetting() {
  state.soundEnabled = read(SOUND_KEY) !== 'false';
  const box = soundBox();
  if (box) box.checked = state.soundEnabled;
}

export { loadSavedTheme as loadThemeSettings };
