// A page in a real browser running the application modules that `entry`
// imports (bundled, paths from the repository root), served from 127.0.0.1.
import { createServer } from 'node:http';
import { fileURLToPath } from 'node:url';
import { build } from 'esbuild';
import { launchBrowser } from '../test/support/browser.js';

const root = fileURLToPath(new URL('../', import.meta.url));

/** `markup` goes before the script; `close()` ends the browser and the server. */
export async function openModulePage(entry, markup = '') {
  const bundle = (
    await build({
      stdin: { contents: entry, resolveDir: root },
      bundle: true,
      format: 'iife',
      write: false,
    })
  ).outputFiles[0].text;
  const server = createServer((req, res) => {
    res.setHeader('content-type', 'text/html');
    res.end(`<!doctype html>${markup}<script>${bundle.replace(/<\/script/g, '<\\/script')}</script>`);
  });
  await new Promise((r) => {
    server.listen(0, '127.0.0.1', r);
  });
  const browser = await launchBrowser();
  const page = await (await browser.newContext()).newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  return {
    page,
    async close() {
      await browser.close();
      server.close();
    },
  };
}
