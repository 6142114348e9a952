// The full-screen loader shown while the page starts or a job runs.
import { byId } from './dom.js';

/** Shows the loader with `text` (default "Loading..."). */
export function showLoader(text) {
  const loader = byId('loader');
  if (!loader) return;
  const label = byId('loader-text');
  if (label) label.textContent = text || 'Loading...';
  loader.classList.add('show');
  loader.setAttribute('aria-hidden', 'false');
}

export function hideLoader() {
  const loader = byId('loader');
  if (!loader) return;
  loader.classList.remove('show');
  loader.setAttribute('aria-hidden', 'true');
}
