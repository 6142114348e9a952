// Builds the application's asset set into build/app: the index document with
// its styles and the bundled application script inlined, the bridge script,
// and the libraries copied from node_modules. The host embeds exactly these
// files (see host/assets).
import { build } from 'esbuild';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync, copyFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const out = process.argv[2] || join(root, 'build', 'app');
const nm = (p) => join(root, 'node_modules', p);

// Path key -> source file, for every asset that is copied unchanged.
export const COPIED = {
  '/zav-bridge.js': join(root, 'app', 'zav-bridge.js'),
  '/libs/qrcode.min.js': nm('qrcodejs/qrcode.min.js'),
  '/libs/supabase.js': nm('@supabase/supabase-js/dist/umd/supabase.js'),
  '/libs/FileSaver.min.js': nm('file-saver/dist/FileSaver.min.js'),
  '/libs/html2canvas.min.js': nm('html2canvas/dist/html2canvas.min.js'),
  '/libs/fa/css/all.min.css': nm('@fortawesome/fontawesome-free/css/all.min.css'),
  '/libs/fa/webfonts/fa-solid-900.woff2': nm('@fortawesome/fontawesome-free/webfonts/fa-solid-900.woff2'),
  '/libs/fa/webfonts/fa-regular-400.woff2': nm('@fortawesome/fontawesome-free/webfonts/fa-regular-400.woff2'),
  '/libs/fa/webfonts/fa-brands-400.woff2': nm('@fortawesome/fontawesome-free/webfonts/fa-brands-400.woff2'),
};

function put(key, data) {
  const file = join(out, key);
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, data);
}

// Every module of the subsystem folders is imported, in a fixed order, ahead
// of main.js, so each one's window names exist before start-up runs.
export const SUBSYSTEMS = ['core', 'selling', 'backoffice', 'safety', 'printing', 'selforders', 'updates'];

function listModules() {
  const mods = [];
  const walk = (dir) => {
    if (!existsSync(dir)) return;
    for (const e of readdirSync(dir, { withFileTypes: true }).sort((a, b) => (a.name < b.name ? -1 : 1))) {
      const p = join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (e.name.endsWith('.js')) mods.push(p);
    }
  };
  for (const s of SUBSYSTEMS) walk(join(root, 'app', s));
  return mods;
}

async function bundleScript() {
  const imports = listModules().map((m) => `import ${JSON.stringify(m)};`);
  imports.push(`import ${JSON.stringify(join(root, 'app', 'main.js'))};`);
  const result = await build({
    stdin: { contents: imports.join('\n'), resolveDir: root, sourcefile: 'entry.js' },
    bundle: true,
    format: 'iife',
    target: ['chrome100', 'safari15'],
    write: false,
    charset: 'utf8',
    legalComments: 'none',
  });
  return result.outputFiles[0].text;
}

// Styles are plain files inlined in name order, so their order is fixed.
function collectStyles() {
  const dir = join(root, 'app', 'styles');
  return readdirSync(dir).filter((f) => f.endsWith('.css')).sort()
    .map((f) => `/* ${f} */\n` + readFileSync(join(dir, f), 'utf8')).join('\n');
}

// "<!-- @include markup/x.html -->" inlines a markup file (it must exist);
// "<!-- @include? ... -->" inlines it when present; a "*" in the name inlines
// every matching file in name order.
function expandIncludes(html, depth = 0) {
  if (depth > 4) throw new Error('markup includes nest too deep');
  return html.replace(/<!-- @include(\??) ([\w./*-]+) -->/g, (_, optional, rel) => {
    const dir = join(root, 'app', dirname(rel));
    const base = rel.split('/').pop();
    let files;
    if (base.includes('*')) {
      const re = new RegExp('^' + base.split('*').map((x) => x.replace(/[.]/g, '\\.')).join('.*') + '$');
      files = existsSync(dir) ? readdirSync(dir).filter((f) => re.test(f)).sort() : [];
    } else if (existsSync(join(dir, base))) files = [base];
    else if (optional) files = [];
    else throw new Error(`index.html includes missing ${rel}`);
    return files.map((f) => expandIncludes(readFileSync(join(dir, f), 'utf8'), depth + 1)).join('\n');
  });
}

// The few character references the markup uses in attribute values; the
// policy hashes a handler's text as the browser sees it, decoded.
function decodeAttr(text) {
  const named = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
  return text.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (all, ref) => {
    if (ref[0] !== '#') return named[ref.toLowerCase()] ?? all;
    const code = ref[1] === 'x' || ref[1] === 'X' ? parseInt(ref.slice(2), 16) : parseInt(ref.slice(1), 10);
    return String.fromCodePoint(code);
  });
}

const sha256Source = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

// Hash sources for the content policy: every inline script of the document
// and every markup handler text (on...="..."), each once. The handlers are
// read from the markup alone, never from inside a script.
function scriptHashes(markup, inlineScripts) {
  const sources = new Set(inlineScripts.map(sha256Source));
  const handler = /\son[a-z]+\s*=\s*(?:"([^"]*)"|'([^']*)')/gi;
  for (const m of markup.matchAll(handler)) sources.add(sha256Source(decodeAttr(m[1] ?? m[2])));
  return [...sources].join(' ');
}

// Inline handlers built by the script would be refused by the policy (no
// hash can be known for them); the build stops instead of shipping them.
function checkNoBuiltHandlers(script) {
  const m = /\son[a-z]+=\\?["'`]/i.exec(script);
  if (m) throw new Error(`the application script builds an inline handler (${m[0].trim()}): use a listener`);
}

async function main() {
  mkdirSync(out, { recursive: true });
  for (const [key, src] of Object.entries(COPIED)) {
    mkdirSync(dirname(join(out, key)), { recursive: true });
    copyFileSync(src, join(out, key));
  }
  const template = expandIncludes(readFileSync(join(root, 'app', 'index.html'), 'utf8'));
  const script = (await bundleScript()).replace(/<\/script/gi, '<\\/script');
  const styles = collectStyles().replace(/<\/style/gi, '<\\/style');
  for (const marker of ['<!-- @app-styles -->', '<!-- @app-script -->']) {
    if (!template.includes(marker)) throw new Error(`index.html lacks ${marker}`);
  }
  checkNoBuiltHandlers(script);
  const inline = `\n${script}\n`;
  const html = template
    .replace('<!-- @app-styles -->', () => `<style>\n${styles}\n</style>`)
    .replace('<!-- @app-script -->', () => `<script>${inline}</script>`);
  put('/index.html', html);
  put('/script-hashes.txt', scriptHashes(template, [inline]));
}

main().catch((e) => { console.error(e.message || e); process.exit(1); });
