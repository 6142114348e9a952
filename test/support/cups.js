// A private CUPS daemon for tests: its own folders, a Unix socket, and raw
// queues pointing at sockets on 127.0.0.1 that record each job's bytes.
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:net';
import { chmodSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { tempDir } from './paths.js';
import { stopProcess } from './process.js';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const asRoot = process.getuid?.() === 0;

/** A listener on 127.0.0.1 that keeps every connection's bytes as one job. */
async function startSink() {
  const jobs = [];
  const waiters = [];
  const server = createServer((s) => {
    const parts = [];
    s.on('data', (c) => parts.push(c));
    s.on('end', () => {
      jobs.push(Buffer.concat(parts));
      waiters.splice(0).forEach((w) => w());
    });
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  return {
    port: server.address().port,
    jobs,
    async waitForJobs(n, ms = 20000) {
      const end = Date.now() + ms;
      while (jobs.length < n) {
        if (Date.now() > end) throw new Error(`expected ${n} print jobs, got ${jobs.length}`);
        await Promise.race([new Promise((r) => waiters.push(r)), sleep(200)]);
      }
      return jobs;
    },
    close: () => new Promise((r) => server.close(r)),
  };
}

export async function startCups() {
  const { dir, cleanup } = tempDir('zav-cups-');
  for (const d of ['cache', 'spool', 'spool/tmp', 'state', 'log', 'ppd', 'ssl'])
    mkdirSync(join(dir, d), { recursive: true });
  const sock = join(dir, 'cups.sock');
  writeFileSync(
    join(dir, 'cupsd.conf'),
    [
      `Listen ${sock}`,
      'Browsing Off',
      'DefaultAuthType None',
      'WebInterface No',
      'LogLevel warn',
      '<Location />',
      '  Order allow,deny',
      '  Allow all',
      '</Location>',
      '<Policy default>',
      '  <Limit All>',
      '    Order deny,allow',
      '    Allow all',
      '  </Limit>',
      '</Policy>',
      '',
    ].join('\n'),
  );
  writeFileSync(
    join(dir, 'cups-files.conf'),
    [
      `ServerRoot ${dir}`,
      `StateDir ${join(dir, 'state')}`,
      `CacheDir ${join(dir, 'cache')}`,
      `RequestRoot ${join(dir, 'spool')}`,
      `TempDir ${join(dir, 'spool/tmp')}`,
      `AccessLog ${join(dir, 'log/access_log')}`,
      `ErrorLog ${join(dir, 'log/error_log')}`,
      `PageLog ${join(dir, 'log/page_log')}`,
      'ServerBin /usr/lib/cups',
      'DataDir /usr/share/cups',
      ...(asRoot ? ['User lp', 'Group lp'] : []),
      'FileDevice No',
      '',
    ].join('\n'),
  );
  if (asRoot) execFileSync('chown', ['-R', 'lp:lp', dir]);
  chmodSync(dir, 0o755);
  const daemon = spawn('/usr/sbin/cupsd', ['-f', '-c', join(dir, 'cupsd.conf'), '-s', join(dir, 'cups-files.conf')], {
    stdio: 'ignore',
  });
  const env = { CUPS_SERVER: sock };
  const run = (cmd, args) =>
    execFileSync(cmd, args, { env: { ...process.env, ...env }, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  for (let i = 0; ; i++) {
    if (existsSync(sock)) {
      try {
        run('lpstat', ['-r']);
        break;
      } catch {
        /* not ready */
      }
    }
    if (i > 100) throw new Error('cupsd did not start');
    await sleep(100);
  }
  const sinks = [];
  return {
    dir,
    env,
    /** A raw queue whose jobs arrive at a local socket. */
    async addRawQueue(name) {
      const sink = await startSink();
      sinks.push(sink);
      run('lpadmin', ['-p', name, '-E', '-v', `socket://127.0.0.1:${sink.port}`, '-m', 'raw']);
      return sink;
    },
    setDefault: (name) => run('lpadmin', ['-d', name]),
    /** The completed and pending jobs as `lpstat -W all -o` lines. */
    jobs: () => run('lpstat', ['-W', 'all', '-o']).split('\n').filter(Boolean),
    async stop() {
      for (const s of sinks) await s.close();
      await stopProcess(daemon);
      cleanup();
    },
  };
}
