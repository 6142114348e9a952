// The camera scanner's rules that need no camera: a code held in view counts
// once, and what each camera failure tells the user.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { zavRepeatFilter, cameraFailure } from '../../../app/selling/camera-scanner.js';

test('a code held in view counts once; away for more than 0.7 s and back counts again', () => {
  const fresh = zavRepeatFilter();
  const seen = [
    [0, 'A'],
    [110, 'A'],
    [220, 'A'],
    [800, 'A'],
    [905, 'B'],
    [1000, 'A'],
    [1701, 'A'],
    [1750, 'B'],
  ].map(([t, code]) => fresh(code, t));
  assert.deepEqual(seen, [true, false, false, false, true, false, true, true]);
});

test('camera failures', () => {
  const cases = [
    ['NotAllowedError', 'Camera access is off', true, 'Camera permission needed'],
    ['SecurityError', 'Camera access is off', true, 'Camera permission needed'],
    ['NotFoundError', 'No camera found', false, 'Camera unavailable'],
    ['OverconstrainedError', 'No camera found', false, 'Camera unavailable'],
    ['NotReadableError', 'Camera not available', true, 'Camera unavailable'],
    [undefined, 'Camera not available', true, 'Camera unavailable'],
  ];
  for (const [name, title, retry, line] of cases) {
    const f = cameraFailure(name ? { name } : null);
    assert.deepEqual([f.title, f.retry, f.line], [title, retry, line], String(name));
  }
  assert.equal(
    cameraFailure({ name: 'NotAllowedError' }).text,
    'Allow the camera for ZAV POS to scan barcodes. If no popup appears, open Settings > Apps > ZAV POS > Permissions > Camera.',
  );
});
