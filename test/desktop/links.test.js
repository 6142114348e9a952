// Links out of the real window go to the system's URL handler (a recorder
// here), one address as one argument; the window itself stays on its page.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { startDesktop } from '../support/desktop.js';
import { linkRecorderHome } from '../support/link-recorder.js';
import { tempDir } from '../support/paths.js';

let desk;
let links;
const scratch = tempDir('zav-desk-links-');
before(async () => {
  links = linkRecorderHome(scratch.dir);
  desk = await startDesktop({ home: links.home, env: links.env });
  await desk.waitFor('return location.href === "zav://localhost/index.html" && document.readyState === "complete"');
});
after(async () => {
  await desk?.stop();
  scratch.cleanup();
});

test('WhatsApp sharing in the window hands its link to the system browser', async () => {
  const opened = await desk.eval(`return window.openWhatsAppLink('Invoice ZAV-7 & thanks')`);
  assert.equal(opened, true);
  const [link] = await links.recorded(1);
  const url = new URL(link);
  assert.equal(url.origin + url.pathname, 'https://wa.me/');
  assert.deepEqual([...url.searchParams.entries()], [['text', 'Invoice ZAV-7 & thanks']]);
  assert.equal(await desk.eval('return location.href'), 'zav://localhost/index.html');
});
