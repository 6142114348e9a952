// The data-safety locks. `_zavBkBusy` is held by restore (and the folder
// backup, clean-up and folder restore) for their whole run. The host has
// one export stream slot, so every streamed export, manual or live file,
// runs through `withExportSlot`: a second one waits until the first ends.

export const safetyFlags = { _zavBkBusy: false };

let running = null;

/** Whether a streamed export holds the slot now. */
export const zavExportRunning = () => running !== null;

/** Runs `fn` once no other export holds the slot; resolves with its result. */
export async function withExportSlot(fn) {
  while (running) await running.catch(() => {});
  const run = Promise.resolve().then(fn);
  running = run;
  try {
    return await run;
  } finally {
    if (running === run) running = null;
  }
}
