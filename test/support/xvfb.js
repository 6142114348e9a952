// A private X display (Xvfb) with a small window manager, for the real window.
import { spawn, execFileSync } from 'node:child_process';
import { mkdirSync, chmodSync } from 'node:fs';
import { join } from 'node:path';
import { stopProcess } from './process.js';

function has(cmd) {
  try {
    execFileSync('sh', ['-c', 'command -v "$0"', cmd], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}

/**
 * @param {{wm?: boolean}} [opts] wm: also start openbox (needed to iconify)
 * @returns {Promise<{display: string, env: object, stop: () => Promise<void>}>}
 */
export async function startXvfb(opts = {}) {
  const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const display = await new Promise((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('Xvfb did not start')), 15000);
    xvfb.stdout.on('data', (c) => {
      out += c;
      const m = /(\d+)\n/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(`:${m[1]}`);
      }
    });
    xvfb.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb exited ${code}`));
    });
  });
  const procs = [xvfb];
  const env = {
    DISPLAY: display,
    GDK_BACKEND: 'x11',
    NO_AT_BRIDGE: '1',
    WEBKIT_DISABLE_COMPOSITING_MODE: '1',
    WEBKIT_DISABLE_DMABUF_RENDERER: '1',
    LIBGL_ALWAYS_SOFTWARE: '1',
  };
  if (opts.wm && has('openbox')) {
    const wm = spawn('openbox', ['--sm-disable'], { env: { ...process.env, ...env }, stdio: 'ignore' });
    procs.unshift(wm);
    await new Promise((r) => setTimeout(r, 500));
  }
  return {
    display,
    env,
    async stop() {
      for (const p of procs) await stopProcess(p);
    },
  };
}

/** A runtime folder (0700) for a process that has none. */
export function runtimeDir(base) {
  const dir = join(base, 'run');
  mkdirSync(dir, { recursive: true });
  chmodSync(dir, 0o700);
  return dir;
}
