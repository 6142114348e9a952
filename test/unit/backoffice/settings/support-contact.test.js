import { test } from 'node:test';
import assert from 'node:assert/strict';
import { normalizeSupportContact } from '../../../../app/backoffice/settings/support-contact.js';
import { supportChatUrl } from '../../../../app/printing/qr.js';

test('the support number is kept as typed when it can be a full international number', () => {
  const cases = [
    ['', ''],
    ['   ', ''],
    [' +92 300 1234567 ', '+92 300 1234567', 'https://wa.me/923001234567'],
    ['(92) 300-123.4567', '(92) 300-123.4567', 'https://wa.me/923001234567'],
    ['0300 1234567', null], // a local number: no country code
    ['0092 300 1234567', null],
    ['9230012', null], // too short for any full number
    ['+1234567890123456', null], // longer than any phone number
    ['call 0300 1234567', null],
    ['+92 300 1234567; rm -rf /', null],
  ];
  for (const [typed, kept, url] of cases) {
    assert.equal(normalizeSupportContact(typed), kept, typed);
    if (url) assert.equal(supportChatUrl(kept), url);
  }
});
