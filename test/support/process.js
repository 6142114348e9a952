// Ending the processes a test started.

/** Sends `signal` to a child that is still running and resolves once it has exited. */
export async function stopProcess(proc, signal = 'SIGTERM') {
  if (proc.exitCode !== null || proc.signalCode !== null) return;
  const gone = new Promise((r) => proc.once('exit', r));
  proc.kill(signal);
  await gone;
}
