// A group of recovery files is written all or nothing: cut off after any
// step, the next start finishes it (the commit note was written) or rolls
// it back (it was not). And the folder guard's cases.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  GUARD_EMPTY_APP,
  GUARD_FOREIGN,
  zavRcApplyGroup,
  zavRcGuardFolder,
  zavRcRecoverPending,
} from '../../../app/lib/rc-commit.js';

class Cut extends Error {}

/** A folder in memory whose `budget`-th write or delete never happens (the power went). */
function memFolder(files, budget = Infinity) {
  const f = new Map(Object.entries(files));
  let left = budget;
  const step = () => {
    if (left-- <= 0) throw new Cut('cut off');
  };
  return {
    files: f,
    atomic: false,
    arm(n) {
      left = n;
    },
    put(name, text) {
      step();
      f.set(name, text);
    },
    get: (name) => (f.has(name) ? f.get(name) : null),
    del(name) {
      step();
      f.delete(name);
    },
    list: () => [...f.keys()],
  };
}

const OLD = { 'sales_000000.json': 'old0', 'sales_000001.json': 'old1', 'sales_000002.json': 'old2' };
const NEW = { 'sales_000000.json': 'new0', 'sales_000001.json': 'new1' }; // bucket 2 emptied: deleted
const ITEMS = [
  { name: 'sales_000000.json', del: false, text: 'new0' },
  { name: 'sales_000001.json', del: false, text: 'new1' },
  { name: 'sales_000002.json', del: true },
];
const snapshot = (A) => Object.fromEntries([...A.files].sort(([a], [b]) => (a < b ? -1 : 1)));

test('cut off after each step, the group is finished or rolled back', async () => {
  const full = memFolder(OLD);
  await zavRcApplyGroup(full, ITEMS, false);
  assert.deepEqual(snapshot(full), NEW);
  // 2 copies, the note, 3 in place, 2 copies gone, the note gone: 9 steps.
  for (let done = 0; done <= 9; done += 1) {
    const A = memFolder(OLD, done);
    if (done < 9) await assert.rejects(zavRcApplyGroup(A, ITEMS, false), Cut);
    else await zavRcApplyGroup(A, ITEMS, false);
    // The note is on disk from the third step until the last.
    assert.equal(A.files.has('_commit.json'), done >= 3 && done < 9, `note after ${done} steps`);
    A.arm(Infinity);
    await zavRcRecoverPending(A, true);
    assert.deepEqual(snapshot(A), done >= 3 ? NEW : OLD, `cut after ${done} steps`);
  }
});

test('a start that is itself cut off while finishing is finished by the next', async () => {
  for (let during = 0; during < 6; during += 1) {
    const A = memFolder(OLD, 4); // the note is written, one file replaced
    await assert.rejects(zavRcApplyGroup(A, ITEMS, false), Cut);
    A.arm(during);
    await zavRcRecoverPending(A, true).catch((e) => assert.ok(e instanceof Cut));
    A.arm(Infinity);
    await zavRcRecoverPending(A, true);
    assert.deepEqual(snapshot(A), NEW, `second start cut after ${during}`);
  }
});

test('a commit note that does not parse lists nothing and goes; copies go only with sweeping', async () => {
  const A = memFolder({ ...OLD, '_commit.json': '{"items":[', 'sales_000000.json.new': 'new0' });
  assert.equal(await zavRcRecoverPending(A, false), true);
  assert.deepEqual(snapshot(A), { ...OLD, 'sales_000000.json.new': 'new0' });
  await zavRcRecoverPending(A, true);
  assert.deepEqual(snapshot(A), OLD);
});

test('direct groups and a single file in an atomic folder are written in place', async () => {
  const cases = [
    { direct: true, atomic: false, items: ITEMS },
    { direct: false, atomic: true, items: ITEMS.slice(0, 1) },
  ];
  for (const { direct, atomic, items } of cases) {
    const A = memFolder(OLD);
    A.atomic = atomic;
    const seen = [];
    const put = A.put;
    A.put = (name, text) => (seen.push(name), put(name, text));
    await zavRcApplyGroup(A, items, direct);
    assert.deepEqual(
      seen,
      items.filter((i) => !i.del).map((i) => i.name),
    );
  }
});

const MANIFEST = (dbId, state = 'ready', chunk = 500) => JSON.stringify({ app: 'ZAV', v: 1, chunk, state, dbId });

test('the folder guard', async () => {
  const core = { 'products_000000.json': '{}' };
  const onlyUsers = { 'users_000000.json': '{}' };
  const cases = [
    ['empty folder, empty app', {}, { appEmpty: true }, { fullRewrite: true }],
    ['empty app, folder with data', core, { appEmpty: true }, { refuse: GUARD_EMPTY_APP }],
    [
      'empty app, own folder with data',
      { ...core, '_manifest.json': MANIFEST('me') },
      { appEmpty: true },
      { refuse: GUARD_EMPTY_APP },
    ],
    ['empty app, folder without core files', onlyUsers, { appEmpty: true }, { fullRewrite: true }],
    ['foreign folder with data', { ...core, '_manifest.json': MANIFEST('other') }, {}, { refuse: GUARD_FOREIGN }],
    ['folder with data and no manifest', core, {}, { refuse: GUARD_FOREIGN }],
    ['damaged manifest', { ...core, '_manifest.json': '{' }, {}, { refuse: GUARD_FOREIGN }],
    [
      'foreign folder, forced',
      { ...core, '_manifest.json': MANIFEST('other') },
      { force: true },
      { fullRewrite: true },
    ],
    ['empty app, forced', core, { appEmpty: true, force: true }, { fullRewrite: true }],
    ['own and ready', { ...core, '_manifest.json': MANIFEST('me') }, {}, { fullRewrite: false }],
    ['own, still syncing', { ...core, '_manifest.json': MANIFEST('me', 'syncing') }, {}, { fullRewrite: true }],
    ['own, other chunk size', { ...core, '_manifest.json': MANIFEST('me', 'ready', 1000) }, {}, { fullRewrite: true }],
  ];
  for (const [what, files, opts, want] of cases) {
    const A = memFolder(files);
    const got = await zavRcGuardFolder(A, { appEmpty: false, dbId: 'me', force: false, ...opts });
    assert.deepEqual(got, want, what);
    assert.deepEqual(snapshot(A), Object.fromEntries(Object.entries(files).sort()), `${what}: folder untouched`);
  }
});
