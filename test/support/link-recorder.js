// The system's URL handler for links the host opens outside the window: a
// script that writes each URL it gets to a file, so no browser starts and
// nothing leaves the machine.
import { chmodSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/**
 * A home under `dir` whose https handler is the recorder. Start the host
 * with `{ home, env }`; `recorded(n)` waits for n URLs and gives them all.
 */
export function linkRecorderHome(dir) {
  const home = join(dir, 'home');
  const calls = join(dir, 'calls');
  const none = join(dir, 'none');
  for (const d of [calls, none, join(home, '.local', 'share', 'applications'), join(home, '.config')])
    mkdirSync(d, { recursive: true });
  const recorder = join(dir, 'open-url');
  writeFileSync(
    recorder,
    `#!/bin/sh\nn=$(ls "${calls}" | wc -l)\nprintf '%s\\0' "$@" > "${calls}/$n.tmp" && mv "${calls}/$n.tmp" "${calls}/$n"\n`,
  );
  chmodSync(recorder, 0o755);
  writeFileSync(
    join(home, '.local', 'share', 'applications', 'zav-test-links.desktop'),
    `[Desktop Entry]\nType=Application\nName=Link recorder\nExec=${recorder} %u\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(home, '.config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/https=zav-test-links.desktop\n',
  );
  async function recorded(n) {
    const done = () => readdirSync(calls).filter((f) => !f.endsWith('.tmp'));
    for (let i = 0; i < 200 && done().length < n; i += 1) await sleep(50);
    return done()
      .sort((a, b) => Number(a) - Number(b))
      .map((f) => readFileSync(join(calls, f), 'utf8').split('\0')[0]);
  }
  return { home, env: { XDG_DATA_DIRS: none, XDG_CONFIG_DIRS: none, PATH: `${none}:/usr/bin:/bin` }, recorded };
}
