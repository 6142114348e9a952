// A private wine folder for the Windows build's programs: made fresh, booted
// once, and removed with its wineserver when the test is done. Its default
// browser is a recorder: a URL the program opens is written down, and no
// real browser ever starts from a test.
import { execFile, spawn } from 'node:child_process';
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import { setTimeout as delay } from 'node:timers/promises';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { ROOT, tempDir } from './paths.js';
import { stopProcess } from './process.js';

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
  // wine's winebrowser starts the first program of this list with the URL.
  const recorder = join(dir, 'browser.sh');
  const openedFile = join(dir, 'opened.txt');
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${openedFile}'\n`);
  chmodSync(recorder, 0o755);
  await run(WINE, ['reg', 'add', 'HKCU\\Software\\Wine\\WineBrowser', '/v', 'Browsers', '/d', recorder, '/f'], {
    env: wineEnv,
  });
  const opened = () => (existsSync(openedFile) ? readFileSync(openedFile, 'utf8').split('\n').filter(Boolean) : []);

  /** zav-pos.exe with `args`, once it says where it serves. */
  async function launch(args, extraEnv) {
    const proc = spawn(WINE, [join(WIN_BUILD, 'zav-pos.exe'), ...args], {
      env: { ...wineEnv, ...extraEnv },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    const url = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`zav-pos.exe did not start:\n${out}`)), 30000);
      proc.stdout.on('data', (chunk) => {
        out += chunk;
        const m = /serving on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
        if (m) {
          clearTimeout(timer);
          resolve(m[1]);
        }
      });
      proc.stderr.on('data', (c) => {
        out += c;
      });
      proc.on('exit', (code) => {
        clearTimeout(timer);
        reject(new Error(`zav-pos.exe exited ${code}:\n${out}`));
      });
    });
    return { url, proc, output: () => out, stop: () => stopProcess(proc) };
  }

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
    /**
     * Runs a Windows program to its end without waiting for the programs it
     * starts (they would keep its output open); its exit code.
     */
    runLeaving(exe, args = [], extraEnv = {}) {
      const proc = spawn(WINE, [exe, ...args], { env: { ...wineEnv, ...extraEnv }, stdio: 'ignore' });
      return new Promise((resolve, reject) => {
        proc.once('error', reject);
        proc.once('exit', resolve);
      });
    },
    /**
     * zav-pos.exe --serve on a free port, as serve.js starts the Linux host.
     * @returns {Promise<{url: string, output: () => string, stop: () => Promise<void>}>}
     */
    serve: (extraEnv = {}) => launch(['--serve', '--port', '0'], extraEnv),
    /** zav-pos.exe as the Start-menu entry starts it, on a free port. */
    desktop: (extraEnv = {}) => launch(['--port', '0'], extraEnv),
    /** The URLs opened in the default browser so far. */
    opened,
    /** Waits until `n` URLs have been opened; they are returned. */
    async waitForOpened(n) {
      for (let waited = 0; opened().length < n; waited += 50) {
        if (waited > 30000) throw new Error(`${n} pages were to be opened, not ${opened().length}`);
        await delay(50);
      }
      return opened();
    },
    /** Waits until every program of this wine folder has ended. */
    wait: () => run(WINESERVER, ['-w'], { env: wineEnv }),
    async stop() {
      await run(WINESERVER, ['-k'], { env: wineEnv }).catch(() => {});
      cleanup();
    },
  };
}
