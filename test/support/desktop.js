// The real desktop window under Xvfb, driven through its test-only control
// socket (present only when the host is started with --test-control).
import { spawn, execFileSync } from 'node:child_process';
import { createConnection } from 'node:net';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { HOST_BIN, homeEnv, tempDir } from './paths.js';
import { stopProcess } from './process.js';
import { runtimeDir, startXvfb } from './xvfb.js';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function connect(path) {
  for (let i = 0; i < 200; i++) {
    if (existsSync(path)) {
      try {
        return await new Promise((resolve, reject) => {
          const s = createConnection(path, () => resolve(s));
          s.once('error', reject);
        });
      } catch {
        /* not listening yet */
      }
    }
    await sleep(100);
  }
  throw new Error('the window did not open its control socket');
}

/**
 * Starts Xvfb and the window. `eval(body)` runs an async function body in
 * the page and returns its JSON value; `cmd(name)` asks the window.
 * `bin` runs another build of the host (a benchmark's earlier one).
 */
export async function startDesktop(opts = {}) {
  const x = opts.x || (await startXvfb({ wm: opts.wm }));
  const owned = opts.home ? null : tempDir('zav-desk-');
  const home = opts.home || owned.dir;
  const env = homeEnv(home, { ...x.env, XDG_RUNTIME_DIR: runtimeDir(home), ...opts.env });
  const control = join(home, 'control.sock');
  let out = '';
  const bin = opts.bin || HOST_BIN;
  const proc = spawn(bin, ['--test-control', control], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  proc.stdout.on('data', (c) => {
    out += c;
  });
  proc.stderr.on('data', (c) => {
    out += c;
  });
  const sock = await connect(control);
  let buf = '';
  let next = 1;
  const waiting = new Map();
  sock.on('data', (c) => {
    buf += c;
    let nl;
    while ((nl = buf.indexOf('\n')) >= 0) {
      const msg = JSON.parse(buf.slice(0, nl));
      buf = buf.slice(nl + 1);
      waiting.get(msg.id)?.(msg);
      waiting.delete(msg.id);
    }
  });
  const ask = (req) =>
    new Promise((resolve, reject) => {
      const id = next++;
      waiting.set(id, (msg) => (msg.ok ? resolve(msg.value) : reject(new Error(msg.error))));
      sock.write(JSON.stringify({ id, ...req }) + '\n');
    });
  const desk = {
    home,
    env,
    proc,
    output: () => out,
    // The page keeps the promise alive until it settles: WebKit holds it only
    // weakly and would drop a pending one.
    eval: (script) =>
      ask({
        script: `const p = (async () => { ${script}\n })();
        const keep = window.__zavTestKeep || (window.__zavTestKeep = new Set());
        keep.add(p); p.then(() => keep.delete(p), () => keep.delete(p));
        return p;`,
      }),
    cmd: (cmd) => ask({ cmd }),
    /** Polls `script` until it returns a truthy value. */
    async waitFor(script, ms = 20000) {
      const end = Date.now() + ms;
      for (;;) {
        try {
          const v = await desk.eval(script);
          if (v) return v;
        } catch (e) {
          if (Date.now() > end) throw e;
        }
        if (Date.now() > end) throw new Error(`timed out waiting for: ${script}\n${out}`);
        await sleep(150);
      }
    },
    /**
     * Real key presses through the X server into the focused window (xdotool):
     * `type` the text `delayMs` apart, or press one named key ("Return", "F9").
     */
    keys(args) {
      const xenv = { ...process.env, DISPLAY: x.display };
      const win = execFileSync('xdotool', ['search', '--sync', '--onlyvisible', '--name', '^ZAV POS$'], { env: xenv })
        .toString()
        .trim()
        .split('\n')[0];
      execFileSync('xdotool', ['windowfocus', '--sync', win], { env: xenv });
      execFileSync('xdotool', args, { env: xenv });
    },
    type: (text, delayMs = 5) => desk.keys(['type', '--delay', String(delayMs), text]),
    key: (name) => desk.keys(['key', name]),
    /** Runs the host again with the same folders; resolves with its exit code. */
    second(args = []) {
      return new Promise((resolve) => {
        const p = spawn(bin, args, { env, stdio: 'ignore' });
        p.on('exit', (code) => resolve(code));
      });
    },
    async stop() {
      sock.destroy();
      await stopProcess(proc);
      if (!opts.x) await x.stop();
      owned?.cleanup();
    },
  };
  return desk;
}

/** Waits until the window shows the first run's sign-up form. */
export const signUpShown = (desk) =>
  desk.waitFor(
    'return window.zavBoot && window.zavBoot.phase === "signed-out" && !!document.getElementById("create-username")',
  );

/**
 * Creates the first run's owner account in the window and closes the backup
 * password window; resolves once the owner is signed in. The what's-new
 * notice counts as seen unless `showWhatsNew` is set.
 */
export async function createOwnerInWindow(desk, { showWhatsNew = false } = {}) {
  await signUpShown(desk);
  // The once-per-version notice would cover the screens the tests drive;
  // the tests of the notice ask for it.
  await desk.eval(`
    if (${!showWhatsNew} && window.APP_VERSION) localStorage.setItem('zav_seen_app_version', window.APP_VERSION);
    const set = (id, v) => { const el = document.getElementById(id); el.value = v; el.dispatchEvent(new Event('input', { bubbles: true })); };
    set('create-username', 'owner'); set('create-password', 'owner-pass'); set('create-confirm-password', 'owner-pass');
    document.getElementById('create-username').form.requestSubmit();`);
  await desk.waitFor('return !!document.querySelector("#backup-pass-modal.open")');
  await desk.eval(`document.getElementById('backup-pass-confirm').click();
    document.querySelector('#backup-pass-modal .auth-primary').click();`);
  await desk.waitFor(
    'return window.zavBoot.phase === "signed-in" && window.currentUser && window.currentUser.username === "owner" && !document.querySelector("#backup-pass-modal.open")',
  );
}
