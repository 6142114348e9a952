// Both completions of the POS (an invoice, a credit note) have one shape:
// one at a time; prepare (checks and questions, nothing written yet), commit
// in one transaction, then print and reset. A refusal is shown by the step
// that refuses and ends the run with nothing written.
import { state } from '../store/state.js';
import { showLoader, hideLoader } from '../shell/loader.js';

/** Hands a committed document to printing; a print failure never undoes it. */
export function handToPrinter(print, what) {
  try {
    Promise.resolve(print()).catch((err) => console.error(`Printing the ${what} failed:`, err));
  } catch (err) {
    console.error(`Printing the ${what} failed:`, err);
  }
}

/**
 * Runs one completion. `busy` names the state flag that keeps a second one
 * out (others read it: live recovery waits while it is set).
 * @param {{busy: string, loader: string,
 *   prepare: () => Promise<object|undefined>,
 *   commit: (plan: object) => Promise<any>,
 *   finish: (result: any, plan: object) => any,
 *   commitFailed: (err: any, plan: object) => void,
 *   unexpected: (err: any) => void}} flow
 * @returns {Promise<any>} what `finish` returns; undefined when refused or failed
 */
export async function runPosCompletion({ busy, loader, prepare, commit, finish, commitFailed, unexpected }) {
  if (state[busy]) return undefined;
  state[busy] = true;
  showLoader(loader);
  try {
    const plan = await prepare();
    if (!plan) return undefined;
    let result;
    try {
      result = await commit(plan);
    } catch (err) {
      hideLoader();
      commitFailed(err, plan);
      return undefined;
    }
    hideLoader();
    return await finish(result, plan);
  } catch (err) {
    hideLoader();
    unexpected(err);
    return undefined;
  } finally {
    hideLoader();
    state[busy] = false;
  }
}
