// Builds the application's asset set into build/app: the index document with
// its styles and the bundled application script inlined, the bridge script,
// and the libraries copied from node_modules. The host embeds exactly these
// files (see host/assets).
import { build } from 'esbuild';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync, copyFileSync } from 'node:fs';
import { dirname, join, relative, sep } from 'node:path';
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
  '/icons/zav-pos.svg': join(root, 'app', 'icons', 'zav-pos.svg'),
};

function put(key, data) {
  const file = join(out, key);
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, data);
}

const appDir = join(root, 'app');
const rel = (p) => relative(appDir, p).split(sep).join('/');

// The project's one version number, which the host and the package carry too.
const VERSION = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8')).version;

async function bundleScript() {
  const result = await build({
    define: { ZAV_APP_VERSION: JSON.stringify(VERSION) },
    entryPoints: [join(appDir, 'main.js')],
    bundle: true,
    format: 'iife',
    target: ['chrome100', 'safari15'],
    write: false,
    metafile: true,
    charset: 'utf8',
    legalComments: 'none',
  });
  const inputs = Object.keys(result.metafile.inputs).map((p) => rel(join(root, p)));
  return { text: result.outputFiles[0].text, inputs };
}

function listModules(dir = appDir, found = []) {
  for (const e of readdirSync(dir, { withFileTypes: true })) {
    const p = join(dir, e.name);
    if (e.isDirectory()) listModules(p, found);
    else if (e.name.endsWith('.js')) found.push(rel(p));
  }
  return found;
}

// Every module is reached from main.js; the bridge script is loaded on its own.
export function unusedModules(bundled) {
  const used = new Set(bundled);
  return listModules()
    .filter((m) => m !== 'zav-bridge.js' && !used.has(m))
    .sort();
}

// The screens in registry order: a folder (its markup view-<id>.html and
// styles beside it) for each imported screen, only an id for a `later` line.
export function readRegistry() {
  const src = readFileSync(join(appDir, 'screens.js'), 'utf8');
  const folders = new Map();
  for (const m of src.matchAll(/^import (\w+) from '\.\/([\w./-]+)\/screen\.js';$/gm)) folders.set(m[1], m[2]);
  const list = src.match(/export const SCREENS = \[([\s\S]*?)\];/);
  if (!list) throw new Error('screens.js lacks SCREENS');
  const screens = [];
  for (const m of list[1].matchAll(/^\s*(?:later\('([\w-]+)'|(\w+)),/gm)) {
    if (m[1]) {
      screens.push({ id: m[1] });
      continue;
    }
    const folder = folders.get(m[2]);
    if (!folder) throw new Error(`screens.js lists ${m[2]}, which it does not import`);
    const dir = join(appDir, folder);
    const views = readdirSync(dir).filter((f) => /^view-[\w-]+\.html$/.test(f));
    if (views.length !== 1) throw new Error(`${folder} needs one view-<id>.html`);
    const styles = readdirSync(dir)
      .filter((f) => f.endsWith('.css'))
      .sort()
      .map((f) => join(dir, f));
    screens.push({ id: views[0].slice(5, -5), markup: join(dir, views[0]), styles });
  }
  return screens;
}

function screenSections(screens) {
  return screens
    .map((s, i) => {
      const attrs = i === 0 ? 'class="view active"' : 'class="view" hidden';
      const body = s.markup ? expandIncludes(readFileSync(s.markup, 'utf8')) : '';
      return `      <section id="view-${s.id}" ${attrs}>\n${body}      </section>`;
    })
    .join('\n');
}

// Markup names its controls' operations in data-click, data-change,
// data-input or data-submit; a screen's bindings hold them as keys of their
// action maps. Handler attributes (on...="...") are not used at all.
const ACTION_ATTR = /\sdata-(?:click|change|input|submit)="([^"]*)"/g;

/** The handler attributes (onclick=... and the like) in `texts`. */
export function markupHandlers(texts) {
  return texts.flatMap((text) => [...text.matchAll(/\son[a-z]+\s*=\s*\\?["'`]/gi)].map((m) => m[0].trim()));
}

/** The operations markup names that no module's bindings hold as a key. */
export function unboundActions(markup, scripts) {
  const keys = new Set(scripts.flatMap((src) => [...src.matchAll(/[{,\s]([A-Za-z_$][\w$]*)\s*:/g)].map((m) => m[1])));
  const named = new Set(markup.flatMap((text) => [...text.matchAll(ACTION_ATTR)].map((m) => m[1])));
  return [...named].filter((name) => !keys.has(name)).sort();
}

// Styles: the shell's files in name order, then each screen's, in registry order.
function collectStyles(screens) {
  const dir = join(appDir, 'styles');
  const files = readdirSync(dir)
    .filter((f) => f.endsWith('.css'))
    .sort()
    .map((f) => join(dir, f));
  for (const s of screens) files.push(...(s.styles || []));
  return files.map((f) => `/* ${rel(f)} */\n` + readFileSync(f, 'utf8')).join('\n');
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
      const re = new RegExp(
        '^' +
          base
            .split('*')
            .map((x) => x.replace(/[.]/g, '\\.'))
            .join('.*') +
          '$',
      );
      files = existsSync(dir)
        ? readdirSync(dir)
            .filter((f) => re.test(f))
            .sort()
        : [];
    } else if (existsSync(join(dir, base))) files = [base];
    else if (optional) files = [];
    else throw new Error(`index.html includes missing ${rel}`);
    return files.map((f) => expandIncludes(readFileSync(join(dir, f), 'utf8'), depth + 1)).join('\n');
  });
}

const sha256Source = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

async function main() {
  mkdirSync(out, { recursive: true });
  for (const [key, src] of Object.entries(COPIED)) {
    mkdirSync(dirname(join(out, key)), { recursive: true });
    copyFileSync(src, join(out, key));
  }
  const screens = readRegistry();
  const template = expandIncludes(readFileSync(join(appDir, 'index.html'), 'utf8')).replace('<!-- @screens -->', () =>
    screenSections(screens),
  );
  const bundle = await bundleScript();
  const unused = unusedModules(bundle.inputs);
  if (unused.length) throw new Error(`modules imported by nobody: ${unused.join(', ')}`);
  const sources = bundle.inputs.map((f) => readFileSync(join(appDir, f), 'utf8'));
  const handlers = markupHandlers([template, bundle.text]);
  if (handlers.length)
    throw new Error(`markup carries handler attributes (${handlers[0]}): name the operation in data-click`);
  const unbound = unboundActions([template], sources);
  if (unbound.length) throw new Error(`markup names operations no screen binds: ${unbound.join(', ')}`);
  const script = bundle.text.replace(/<\/script/gi, '<\\/script');
  const styles = collectStyles(screens).replace(/<\/style/gi, '<\\/style');
  for (const marker of ['<!-- @app-styles -->', '<!-- @app-script -->']) {
    if (!template.includes(marker)) throw new Error(`index.html lacks ${marker}`);
  }
  const inline = `\n${script}\n`;
  const html = template
    .replace('<!-- @app-styles -->', () => `<style>\n${styles}\n</style>`)
    .replace('<!-- @app-script -->', () => `<script>${inline}</script>`);
  put('/index.html', html);
  put('/script-hashes.txt', sha256Source(inline));
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  main().catch((e) => {
    console.error(e.message || e);
    process.exit(1);
  });
}
