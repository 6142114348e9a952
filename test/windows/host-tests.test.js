// The Windows build's host tests under wine64: the core's tests through the
// Win32 disk, crash points, the Windows layer, the update signature as the
// product checks it, and a RAW job through wine's spooler to a private CUPS
// queue, compared byte for byte.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { startCups } from '../support/cups.js';
import { tempDir } from '../support/paths.js';
import { startWine, WIN_BUILD } from '../support/wine.js';

const QUEUE = 'ZAV_Wine_Raw';

test('the host tests pass under wine, the product build refuses the test key, and a RAW job reaches the queue unchanged', async (t) => {
  const cups = await startCups();
  t.after(() => cups.stop());
  const sink = await cups.addRawQueue(QUEUE);
  const wine = await startWine(cups.env);
  t.after(() => wine.stop());
  const scratch = tempDir('zav-raw-');
  t.after(scratch.cleanup);

  // Every byte value, over several of the spooler's pieces.
  const job = Buffer.concat([Buffer.from([...Array(256).keys()]), randomBytes(40000)]);
  const jobFile = join(scratch.dir, 'job.bin');
  writeFileSync(jobFile, job);

  const { code, output } = await wine.run(join(WIN_BUILD, 'zav_host_tests.exe'), ['--gtest_brief=1'], {
    ZAV_TEST_RAW_PRINTER: QUEUE,
    ZAV_TEST_RAW_FILE: `Z:${jobFile.replaceAll('/', '\\')}`,
  });
  for (const line of output.split('\n')) if (/Skipped|not on this|SKIPPED/.test(line)) t.diagnostic(line.trim());
  assert.equal(code, 0, output.slice(-4000));
  // Built without the test key, as the product is: it must refuse it.
  const release = await wine.run(join(WIN_BUILD, 'zav_release_signature_tests.exe'), ['--gtest_brief=1']);
  assert.equal(release.code, 0, release.output.slice(-4000));

  const unlisted = /wine's spooler does not list/.exec(output);
  if (unlisted) {
    t.skip(`wine's spooler does not list the private queue ${QUEUE}`);
    return;
  }
  const [got] = await sink.waitForJobs(1);
  assert.equal(got.length, job.length);
  assert.ok(got.equals(job), 'the printer received other bytes than were sent');
});
