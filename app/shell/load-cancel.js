// Abandoning slow loads. A load notes the generation when it starts and
// after each wait goes on only while zavLoadAlive says it is still current.
import { zavSearchDone } from './search-pill.js';
import { zavProgressEnsureClosed } from './progress.js';
import { zavToast } from './toast.js';

let generation = 0;

/** The current load generation (also `window._zavLoadGen`). */
export const zavLoadGeneration = () => generation;

/** Abandons every running load; `byUser` tells the user so. */
export function zavLoadCancel(byUser) {
  generation += 1;
  zavSearchDone(true);
  zavProgressEnsureClosed();
  if (byUser) zavToast('Loading cancelled', 'info', 2200);
}

/** Whether a load started at `gen` is still the current one. */
export const zavLoadAlive = (gen) => gen === generation;
