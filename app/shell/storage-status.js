// The storage indicator in the header and on the System Storage screen.
import { state } from '../store/state.js';

/** Shows whether the page runs on IndexedDB or on the local storage fallback. */
export function updateStorageStatusUI() {
  if (typeof document === 'undefined') return;
  const fallback = state.storageMode === 'localstorage';
  const header = document.getElementById('storage-status-header');
  if (header) {
    header.classList.toggle('is-fallback', fallback);
    header.innerHTML = '';
    const dot = document.createElement('span');
    dot.className = 'status-dot ' + (fallback ? 'dot-yellow' : 'dot-green');
    const label = document.createElement('span');
    label.className = 'status-label';
    label.textContent = fallback ? 'LocalStorage' : 'Local Database';
    header.append(dot, label);
  }
  const text = document.getElementById('storage-status-text');
  if (text) text.textContent = fallback ? 'LocalStorage Fallback Active' : 'Local Database Active';
}
