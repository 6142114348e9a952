// The host's recovery folder on disk, read the way a restore would.
import { existsSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

/** The recovery folder of a host whose home is `home` (no folder chosen). */
export const recoveryDir = (home) => join(home, 'Documents', 'ZAV_Backup', 'ZAV_Recovery');

/** File names in the folder, without the host's own temporary files. */
export const folderNames = (dir) => (existsSync(dir) ? readdirSync(dir).filter((n) => !n.endsWith('.tmp')) : []);

/** A parsed JSON file of the folder, or null when it is missing. */
export function folderJson(dir, name) {
  const path = join(dir, name);
  return existsSync(path) ? JSON.parse(readFileSync(path, 'utf8')) : null;
}

/** The folder as the application's folder access object sees it, for checks run from Node. */
export function folderAdapter(dir) {
  return {
    atomic: false,
    put(name, text) {
      writeFileSync(join(dir, name + '.tmp'), text);
      renameSync(join(dir, name + '.tmp'), join(dir, name));
    },
    get: (name) => (existsSync(join(dir, name)) ? readFileSync(join(dir, name), 'utf8') : null),
    del: (name) => rmSync(join(dir, name), { force: true }),
    list: () => folderNames(dir),
  };
}

/** Polls `fn()` (in Node) until it is truthy; resolves with its value. */
export async function eventually(fn, timeout = 15000, what = String(fn), everyMs = 25) {
  const end = Date.now() + timeout;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, everyMs));
  }
}
