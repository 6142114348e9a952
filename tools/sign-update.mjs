// Signs an update package and writes its manifest: the SHA-256 and the
// Ed25519 signature (base64) the host checks before it installs anything.
//
//   node tools/sign-update.mjs SECRET_KEY.pem PACKAGE [NOTES] > version-deb.json
//
// The release secret key is kept by the maintainers, never in this
// repository; the host of a product build trusts only its public half.
import { createHash, createPrivateKey, sign } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { fileURLToPath } from 'node:url';

/** { sha256, sig } of `bytes` signed with the PEM (PKCS#8) Ed25519 key `keyPem`. */
export function signUpdate(keyPem, bytes) {
  const key = createPrivateKey(keyPem);
  if (key.asymmetricKeyType !== 'ed25519') throw new Error('the signing key must be an Ed25519 key');
  return {
    sha256: createHash('sha256').update(bytes).digest('hex'),
    sig: sign(null, bytes, key).toString('base64'),
  };
}

/** The Linux host's manifest for `file` (the package name as its relative URL). */
export function debManifest({ version, file, bytes, keyPem, notes, required }) {
  const out = { version, deb: basename(file), ...signUpdate(keyPem, bytes) };
  if (notes) out.notes = notes;
  if (required) out.required = true;
  return out;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [keyFile, file, notes] = process.argv.slice(2);
  if (!keyFile || !file) {
    console.error('usage: node tools/sign-update.mjs SECRET_KEY.pem PACKAGE [NOTES]');
    process.exit(2);
  }
  const version = JSON.parse(readFileSync(new URL('../package.json', import.meta.url), 'utf8')).version;
  const manifest = debManifest({ version, file, bytes: readFileSync(file), keyPem: readFileSync(keyFile), notes });
  process.stdout.write(JSON.stringify(manifest, null, 2) + '\n');
}
