// A local update source: an HTTP server on 127.0.0.1 that serves the Linux
// host's manifest and the package it names, with the tests' signing key.
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { ROOT } from './paths.js';
import { signUpdate } from '../../tools/sign-update.mjs';

const TEST_KEY = readFileSync(join(ROOT, 'test', 'support', 'update-key', 'test-signing-key.pem'));
// A key no build trusts, for a package signed by somebody else.
const STRANGER_KEY = readFileSync(join(ROOT, 'test', 'support', 'update-key', 'stranger-key.pem'));

/** Package bytes of `size` (above the host's 500000-byte floor unless told), distinct per `tag`. */
export function packageBytes(tag, size = 600000) {
  const head = Buffer.from(`!<arch>\ndebian-binary   zav-pos test package ${tag}\n`);
  return Buffer.concat([head, Buffer.alloc(size - head.length, tag.charCodeAt(0))]);
}

/** sha256 and sig of `bytes`; `{ stranger: true }` signs with the untrusted key. */
export const signed = (bytes, { stranger = false } = {}) => signUpdate(stranger ? STRANGER_KEY : TEST_KEY, bytes);

/**
 * Starts the server. `set({ manifest, files })` changes what it serves:
 * the manifest at /pos/version-deb.json and files by path. `requests`
 * lists every path asked for.
 */
export async function startUpdateServer() {
  let manifest = null;
  let files = {};
  const requests = [];
  const server = createServer((req, res) => {
    const path = req.url.split('?')[0];
    requests.push(req.url);
    // The page reads the manifest across origins, as from a real update host.
    res.setHeader('Access-Control-Allow-Origin', '*');
    if (path === '/pos/version-deb.json' && manifest) {
      res.setHeader('Content-Type', 'application/json');
      return res.end(JSON.stringify(manifest));
    }
    const body = files[path];
    if (!body) {
      res.statusCode = 404;
      return res.end('not found');
    }
    res.setHeader('Content-Length', body.length);
    // In pieces, so the host sees the download grow.
    let at = 0;
    const step = () => {
      if (at >= body.length) return res.end();
      const piece = body.subarray(at, at + 65536);
      at += piece.length;
      if (res.write(piece)) setImmediate(step);
      else res.once('drain', step);
    };
    return step();
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return {
    origin,
    manifestUrl: `${origin}/pos/version.json`,
    requests,
    set(next) {
      if ('manifest' in next) manifest = next.manifest;
      if (next.files) files = next.files;
    },
    stop: () => new Promise((r) => server.close(r)),
  };
}
