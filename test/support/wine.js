// A private wine folder for the Windows build's programs: made fresh, booted
// once, and removed with its wineserver when the test is done.
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { ROOT, tempDir } from './paths.js';

const run = promisify(execFile);
// Debian's wine64 keeps its programs off the PATH unless wine comes too.
export const WINE = existsSync('/usr/bin/wine64') ? '/usr/bin/wine64' : '/usr/lib/wine/wine64';
const WINESERVER = existsSync('/usr/bin/wineserver') ? '/usr/bin/wineserver' : '/usr/lib/wine/wineserver';
export const WIN_BUILD = join(ROOT, 'build', 'windows');

/**
 * `env` reaches wine itself too (CUPS_SERVER: wine's spooler lists that
 * daemon's queues from the boot on).
 * @param {object} [env]
 */
export async function startWine(env = {}) {
  const { dir, cleanup } = tempDir('zav-wine-');
  const wineEnv = {
    ...process.env,
    ...env,
    WINEPREFIX: dir,
    WINEDEBUG: '-all',
    // No .NET or Gecko installer prompts in a fresh folder.
    WINEDLLOVERRIDES: 'mscoree,mshtml=',
  };
  await run(WINE, ['wineboot', '-i'], { env: wineEnv });
  return {
    dir,
    env: wineEnv,
    /** Runs a Windows program to its end; its exit code and output. */
    async run(exe, args = [], extraEnv = {}) {
      try {
        const { stdout, stderr } = await run(WINE, [exe, ...args], {
          env: { ...wineEnv, ...extraEnv },
          maxBuffer: 64 * 1024 * 1024,
        });
        return { code: 0, output: stdout + stderr };
      } catch (e) {
        if (typeof e.code !== 'number') throw e;
        return { code: e.code, output: `${e.stdout}${e.stderr}` };
      }
    },
    async stop() {
      await run(WINESERVER, ['-k'], { env: wineEnv }).catch(() => {});
      cleanup();
    },
  };
}
