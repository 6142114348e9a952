import { test, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { freshStore, seed, readAll } from '../../auth/helpers.js';
import { state } from '../../../../app/store/state.js';
import { addNamed, deleteNamed } from '../../../../app/backoffice/settings/named-list.js';
import { pickBranch } from '../../../../app/backoffice/settings/branches.js';
import { businessTitleOf, loadBusinessNames } from '../../../../app/backoffice/settings/business-names.js';
import { loadSettingsFromDB } from '../../../../app/backoffice/settings/settings-view.js';

beforeEach(async () => {
  await freshStore();
  state.currentBusinessTitle = 'ZAV ENTERPRISES';
  state.currentBranch = 'Main Branch';
});

test('names are added trimmed, an empty one is not added, and the last one stays', async () => {
  for (const blank of ['', '   ', null]) assert.equal(await addNamed('branches', blank), null);
  const id = await addNamed('branches', '  Harbour Road ');
  assert.deepEqual(await readAll('branches'), [{ id, name: 'Harbour Road' }]);
  assert.equal(await deleteNamed('branches', id), false, 'the only branch is kept');
  const second = await addNamed('branches', 'Hill Street');
  assert.equal(await deleteNamed('branches', 999), false, 'unknown key');
  assert.equal(await deleteNamed('branches', second), true);
  assert.deepEqual(
    (await readAll('branches')).map((b) => b.name),
    ['Harbour Road'],
  );
});

test('the current branch: the one chosen while it exists, else the first', () => {
  const two = [
    { id: 1, name: 'Main Branch' },
    { id: 2, name: 'Harbour Road' },
  ];
  const cases = [
    [two, null, 'Main Branch'],
    [two, 'Harbour Road', 'Harbour Road'],
    [two, 'Closed Branch', 'Main Branch'],
    [[{ id: 3, name: 'Hill Street' }], null, 'Hill Street'],
    [[], null, 'Main Branch'],
  ];
  for (const [branches, chosen, want] of cases) assert.equal(pickBranch(branches, chosen), want, String(chosen));
});

test('the business title: the settings name, else the first business name, else the default', async () => {
  const names = [
    { id: 1, name: 'First Name' },
    { id: 2, name: 'Second Name' },
  ];
  const cases = [
    [{ businessName: 'From Settings' }, names, 'From Settings'],
    [{ businessName: '' }, names, 'First Name'],
    [null, names, 'First Name'],
    [null, [], 'ZAV ENTERPRISES'],
  ];
  for (const [settings, list, want] of cases) assert.equal(businessTitleOf(settings, list), want);

  // Start-up order: business names first, then the settings record wins.
  await seed('business_names', names);
  await seed('settings', [{ id: 1, businessName: 'From Settings' }]);
  await loadBusinessNames();
  assert.equal(state.currentBusinessTitle, 'First Name');
  await loadSettingsFromDB();
  assert.equal(state.currentBusinessTitle, 'From Settings');
});
