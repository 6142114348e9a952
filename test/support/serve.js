// Starts the real host in browser mode on a free port of 127.0.0.1.
import { spawn } from 'node:child_process';
import { userInfo } from 'node:os';
import { join } from 'node:path';
import { HOST_BIN, homeEnv, tempDir } from './paths.js';
import { stopProcess } from './process.js';
import { startWine } from './wine.js';

/**
 * `fileSizeLimit` (bytes) starts the host under RLIMIT_FSIZE with SIGXFSZ
 * ignored, so a write past it fails with EFBIG as on a full disk.
 * @param {{env?: object, home?: string, args?: string[], fileSizeLimit?: number}} [opts]
 * @returns {Promise<{url: string, port: number, home: string, proc: import('node:child_process').ChildProcess, output: () => string, stop: () => Promise<void>}>}
 */
export async function startServe(opts = {}) {
  if (process.env.ZAV_WINE_HOST === '1') return startServeUnderWine(opts);
  const owned = opts.home ? null : tempDir('zav-serve-');
  const home = opts.home || owned.dir;
  const hostArgs = ['--serve', '--port', '0', ...(opts.args || [])];
  // An ignored signal stays ignored across exec; prlimit then execs the host.
  const [cmd, argv] = opts.fileSizeLimit
    ? [
        'sh',
        ['-c', 'trap "" XFSZ; exec prlimit --fsize="$0" -- "$@"', String(opts.fileSizeLimit), HOST_BIN, ...hostArgs],
      ]
    : [HOST_BIN, hostArgs];
  const proc = spawn(cmd, argv, {
    env: homeEnv(home, opts.env),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`host did not start:\n${out}`)), 15000);
    const onData = (chunk) => {
      out += chunk;
      const m = /serving on (http:\/\/127\.0\.0\.1:\d+\/)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    proc.stdout.on('data', onData);
    proc.stderr.on('data', (c) => {
      out += c;
    });
    proc.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`host exited ${code}:\n${out}`));
    });
  });
  return {
    url,
    port: Number(new URL(url).port),
    home,
    proc,
    output: () => out,
    async stop() {
      await stopProcess(proc);
      owned?.cleanup();
    },
  };
}

/**
 * The Windows build (zav-pos.exe) in its own wine folder, for the same tests:
 * `home` is the wine user's folder, where Documents lies.
 */
async function startServeUnderWine(opts) {
  const wine = await startWine(opts.env);
  try {
    const host = await wine.serve();
    return {
      ...host,
      port: Number(new URL(host.url).port),
      home: join(wine.dir, 'drive_c', 'users', userInfo().username),
      async stop() {
        await host.stop();
        await wine.stop();
      },
    };
  } catch (e) {
    await wine.stop();
    throw e;
  }
}
