// Lint for the application, its tests and tools. The layer rule of the app:
// lib <- store <- shell <- auth <- features; a feature reaches another only
// through that feature's index.js; no import cycles. The zones come from the
// folders on disk, so a new feature folder is guarded the day it appears.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import js from '@eslint/js';
import globals from 'globals';
import importX from 'eslint-plugin-import-x';

// Where each folder directly in app/ sits. One not named here stops the lint
// until it is placed, rather than slipping past every zone.
const LOWER_LAYERS = ['lib', 'store', 'shell', 'auth']; // lowest first
const FEATURE_FOLDERS = ['selling', 'registers', 'printing', 'safety', 'archive', 'updates', 'cloud', 'selforders']; // each one feature, sub-folders included
const FEATURE_GROUPS = ['backoffice']; // every folder inside is one feature
const NO_MODULES = ['markup', 'styles', 'icons']; // partials, styles and images only
const TOP = ['main.js', 'screens.js', 'startup.js'];

// The lower layers hold no page: these names are the DOM's.
const DOM_GLOBALS = ['document', 'window', 'localStorage', 'sessionStorage', 'navigator'];
// The files below the shell that must reach one of them, and why.
const DOM_ALLOWED = {
  // It is the one place that puts names on the page's window.
  'app/lib/expose.js': ['window'],
  // The data store's fallback when the web view has no IndexedDB is Web Storage.
  'app/store/db-fallback.js': ['localStorage'],
  // The dead-stock scan keeps its progress across sessions in Web Storage.
  'app/store/dead-stock.js': ['localStorage'],
  // The invoices' key order is kept across page loads in Web Storage.
  'app/store/key-order-mark.js': ['localStorage'],
};

const subfolders = (dir) =>
  fs
    .readdirSync(dir, { withFileTypes: true })
    .filter((e) => e.isDirectory())
    .map((e) => e.name)
    .sort();
const modulesIn = (dir) => fs.readdirSync(dir).filter((name) => /\.m?js$/.test(name));
const hasModules = (dir) => modulesIn(dir).length > 0 || subfolders(dir).some((d) => hasModules(path.join(dir, d)));

/**
 * The app's features, read from the folders under `root`/app; throws on a
 * folder that the lists above do not place.
 * @returns {string[]} feature folders relative to app/ ("selling", "backoffice/products", ...)
 */
export function appFeatures(root) {
  const app = path.join(root, 'app');
  const stray = modulesIn(app).filter((name) => !TOP.includes(name) && name !== 'zav-bridge.js');
  if (stray.length) throw new Error(`eslint.config.js: app/${stray[0]} is in no layer; move it into a folder`);
  const features = [];
  for (const name of subfolders(app)) {
    if (LOWER_LAYERS.includes(name)) continue;
    if (FEATURE_FOLDERS.includes(name)) features.push(name);
    else if (FEATURE_GROUPS.includes(name)) {
      const loose = modulesIn(path.join(app, name));
      if (loose.length) throw new Error(`eslint.config.js: app/${name}/${loose[0]} belongs in a feature folder`);
      features.push(...subfolders(path.join(app, name)).map((f) => `${name}/${f}`));
    } else if (NO_MODULES.includes(name)) {
      if (hasModules(path.join(app, name))) throw new Error(`eslint.config.js: app/${name} holds no modules`);
    } else {
      throw new Error(
        `eslint.config.js: app/${name} is not placed; name it in LOWER_LAYERS, FEATURE_FOLDERS or FEATURE_GROUPS`,
      );
    }
  }
  return features;
}

// Each layer may not import the layers above it; a feature reaches another
// feature only through its index.js.
function importZones(features) {
  const top = TOP.map((f) => `./app/${f}`);
  const above = (i) => [...LOWER_LAYERS.slice(i + 1), ...features].map((f) => `./app/${f}`);
  const layerZones = LOWER_LAYERS.map((layer, i) => ({ target: `./app/${layer}`, from: [...above(i), ...top] }));
  const featureZones = features.map((f) => ({
    target: features.filter((o) => o !== f && !o.startsWith(`${f}/`)).map((o) => `./app/${o}`),
    from: `./app/${f}`,
    except: ['./index.js'],
    message: `reach ${f} through its index.js`,
  }));
  return [...layerZones, ...features.map((f) => ({ target: `./app/${f}`, from: top })), ...featureZones];
}

// The DOM rules for the layers below the shell, leaving out `allowed`.
function domRules(allowed = []) {
  const names = DOM_GLOBALS.filter((n) => !allowed.includes(n));
  const message = 'the layers below the shell have no page; take it as an argument or move the code up';
  return {
    'no-restricted-globals': ['error', ...names.map((name) => ({ name, message }))],
    'no-restricted-properties': [
      'error',
      ...['window', 'globalThis', 'self'].flatMap((object) => names.map((property) => ({ object, property, message }))),
    ],
  };
}

/** The whole configuration for the tree at `root`. */
export function lintConfig(root) {
  return [
    { ignores: ['build/**', 'node_modules/**'] },
    js.configs.recommended,
    {
      files: ['**/*.js', '**/*.mjs'],
      plugins: { 'import-x': importX },
      languageOptions: { ecmaVersion: 2023, sourceType: 'module', globals: { ...globals.browser } },
      rules: {
        'import-x/no-cycle': 'error',
        'import-x/no-unresolved': 'error',
        'import-x/named': 'error',
        // Handlers keep their full signatures and a caught error may go unnamed in use.
        'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none', ignoreRestSiblings: true }],
        'no-new': 'error',
      },
    },
    {
      files: ['app/**/*.js'],
      rules: {
        'import-x/no-restricted-paths': ['error', { basePath: root, zones: importZones(appFeatures(root)) }],
      },
    },
    { files: ['app/lib/**/*.js', 'app/store/**/*.js'], rules: domRules() },
    ...Object.entries(DOM_ALLOWED).map(([file, allowed]) => ({ files: [file], rules: domRules(allowed) })),
    {
      // The bridge script is a classic script that the host page loads first.
      files: ['app/zav-bridge.js'],
      languageOptions: { sourceType: 'script' },
    },
    {
      files: ['test/**/*.js', 'tools/**/*.mjs', 'bench/**/*.{js,mjs}', 'eslint.config.js'],
      languageOptions: { globals: { ...globals.node, ...globals.browser } },
    },
    {
      // Code handed to page.evaluate runs in the page, where the application's
      // window names are globals that no file declares.
      files: ['test/e2e/**/*.js', 'test/desktop/**/*.js', 'test/support/**/*.js', 'bench/**/*.{js,mjs}'],
      rules: { 'no-undef': 'off' },
    },
  ];
}

export default lintConfig(path.dirname(fileURLToPath(import.meta.url)));
