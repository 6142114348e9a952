import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import {
  zavVerNewer,
  updateKind,
  manifestUrlFor,
  installerUrl,
  offerFrom,
  readSnooze,
  snooze,
  SNOOZE_MS,
} from '../../../app/updates/update-offer.js';

describe('zavVerNewer', () => {
  const CASES = [
    ['1.1.10', '1.1.9', true],
    ['1.1.9', '1.1.10', false],
    ['1.2', '1.2.0', false],
    ['1.2.0', '1.2', false],
    ['1.2.1', '1.2', true],
    ['1.1.6', '1.1.6', false],
    ['2', '1.9.9', true],
    ['1.x.1', '1.0.0', true],
    ['1.0.1', '1.beta.1', false],
    ['1.a', '1.0', false],
    ['', '0', false],
    [undefined, '0.0.1', false],
    ['0.0.1', undefined, true],
    ['1.1.7-rc', '1.1.6', false],
  ];
  for (const [a, b, want] of CASES) {
    test(`${a} against ${b}`, () => assert.equal(zavVerNewer(a, b), want));
  }
});

describe('which host reads which manifest', () => {
  const desktop = { getPrinters: () => Promise.resolve([]) };
  const KINDS = [
    [desktop, 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'deb'],
    [desktop, 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) Edg/120', 'exe'],
    [desktop, 'Mozilla/5.0 (Linux; Android 13) Chrome/120', 'apk'],
    [null, 'Mozilla/5.0 (Linux; Android 13) Chrome/120', 'apk'],
    [{}, 'Mozilla/5.0 (X11; Linux x86_64)', null],
    [undefined, 'Mozilla/5.0 (Windows NT 10.0)', null],
  ];
  test('the host by its bridge and user agent', () => {
    for (const [storage, ua, want] of KINDS) assert.equal(updateKind(storage, ua), want, ua);
  });
  test('the manifest variant replaces only the file name version.json', () => {
    assert.equal(manifestUrlFor('https://u.example/pos/version.json', 'deb'), 'https://u.example/pos/version-deb.json');
    assert.equal(manifestUrlFor('https://u.example/version.json?x=1', 'exe'), 'https://u.example/version-exe.json?x=1');
    assert.equal(manifestUrlFor('https://u.example/version.json', 'apk'), 'https://u.example/version.json');
    assert.equal(manifestUrlFor('https://u.example/myversion.json', 'deb'), 'https://u.example/myversion.json');
  });
  test('the installer must be https on the manifest host (http only on 127.0.0.1 in tests)', () => {
    const M = 'https://u.example/pos/version-deb.json';
    const CASES = [
      ['zav-pos_1.2.0_amd64.deb', M, 'https://u.example/pos/zav-pos_1.2.0_amd64.deb'],
      ['/dl/z.deb', M, 'https://u.example/dl/z.deb'],
      ['https://u.example/z.deb', M, 'https://u.example/z.deb'],
      ['http://u.example/z.deb', M, null],
      ['https://evil.example/z.deb', M, null],
      ['https://u.example:8443/z.deb', M, null],
      ['//evil.example/z.deb', M, null],
      ['file:///tmp/z.deb', M, null],
      ['javascript:alert(1)', M, null],
      ['z.deb', 'http://127.0.0.1:9000/version-deb.json', 'http://127.0.0.1:9000/z.deb'],
      ['http://127.0.0.1:9001/z.deb', 'http://127.0.0.1:9000/version-deb.json', null],
      ['http://127.0.0.1:9000/z.deb', M, null],
    ];
    for (const [raw, base, want] of CASES) assert.equal(installerUrl(raw, base), want, `${raw} from ${base}`);
  });
});

describe('the update check stops without an offer', () => {
  const NOW = 1_700_000_000_000;
  const SHA = 'a'.repeat(64);
  const SIG = 'A'.repeat(86) + '==';
  const M_URL = 'https://u.example/version-deb.json';
  const good = { version: '1.2.0', deb: 'z.deb', sha256: SHA, sig: SIG, notes: 'Faster <b>search</b>' };
  const ctx = (extra = {}) => ({
    kind: 'deb',
    manifestUrl: M_URL,
    appVersion: '1.1.6',
    now: NOW,
    snooze: null,
    ...extra,
  });
  const CASES = [
    ['reply not OK', { ok: false, manifest: good }, ctx(), 'not-ok'],
    ['no reply', null, ctx(), 'not-ok'],
    ['no version', { ok: true, manifest: { ...good, version: '' } }, ctx(), 'no-version'],
    ['not an object', { ok: true, manifest: 'x' }, ctx(), 'no-version'],
    ['no URL for this host', { ok: true, manifest: { ...good, deb: undefined, exe: 'setup.exe' } }, ctx(), 'no-url'],
    [
      'installer elsewhere',
      { ok: true, manifest: { ...good, deb: 'https://evil.example/z.deb' } },
      ctx(),
      'foreign-url',
    ],
    ['no digest', { ok: true, manifest: { ...good, sha256: undefined } }, ctx(), 'unsigned'],
    ['no signature', { ok: true, manifest: { ...good, sig: '' } }, ctx(), 'unsigned'],
    ['not newer', { ok: true, manifest: { ...good, version: '1.1.6' } }, ctx(), 'not-newer'],
    ['same version, more parts', { ok: true, manifest: { ...good, version: '1.1.6.0' } }, ctx(), 'not-newer'],
    ['snoozed', { ok: true, manifest: good }, ctx({ snooze: { v: '1.2.0', until: NOW + 1 } }), 'snoozed'],
  ];
  for (const [name, reply, c, reason] of CASES) {
    test(name, () => assert.deepEqual(offerFrom(reply, c), { stop: reason }));
  }

  const OFFERED = [
    ['newer and not snoozed', good, ctx()],
    ['snooze ended', good, ctx({ snooze: { v: '1.2.0', until: NOW } })],
    ['another version snoozed', good, ctx({ snooze: { v: '1.1.9', until: NOW + SNOOZE_MS } })],
    ['required overrides the snooze', { ...good, required: true }, ctx({ snooze: { v: '1.2.0', until: NOW + 5 } })],
  ];
  for (const [name, manifest, c] of OFFERED) {
    test(`offered: ${name}`, () => {
      const { offer } = offerFrom({ ok: true, manifest }, c);
      assert.equal(offer.url, 'https://u.example/z.deb');
      assert.deepEqual(offer.info, {
        version: '1.2.0',
        required: manifest.required === true,
        notes: 'Faster <b>search</b>',
        sha256: SHA,
        sig: SIG,
      });
    });
  }

  test('"Later" snoozes this version for 24 hours; an unreadable snooze is none', () => {
    const bag = new Map();
    const storage = { getItem: (k) => bag.get(k) ?? null, setItem: (k, v) => bag.set(k, String(v)) };
    assert.equal(readSnooze(storage), null);
    snooze(storage, '1.2.0', NOW);
    assert.deepEqual(readSnooze(storage), { v: '1.2.0', until: NOW + 86400000 });
    bag.set('zav_apk_snooze', '{broken');
    assert.equal(readSnooze(storage), null);
  });
});
