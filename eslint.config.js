// Lint for the application, its tests and tools. The layer rule of the app:
// lib <- store <- shell <- auth <- features; a feature reaches another only
// through that feature's index.js; no import cycles.
import js from '@eslint/js';
import globals from 'globals';
import importX from 'eslint-plugin-import-x';

const FEATURES = [
  'selling',
  'printing',
  'registers',
  'backoffice/settings',
  'backoffice/print-settings',
  'backoffice/products',
  'backoffice/inventory',
  'backoffice/dashboard',
  'backoffice/reports',
  'backoffice/customers',
  'backoffice/suppliers',
  'backoffice/trash',
  'backoffice/users',
  'backoffice/tax',
  'safety',
  'updates',
  'cloud',
];
const TOP = ['./app/main.js', './app/screens.js', './app/startup.js'];

// Each layer may not import the layers above it.
const layerZones = [
  {
    target: './app/lib',
    from: ['./app/store', './app/shell', './app/auth', ...FEATURES.map((f) => `./app/${f}`), ...TOP],
  },
  { target: './app/store', from: ['./app/shell', './app/auth', ...FEATURES.map((f) => `./app/${f}`), ...TOP] },
  { target: './app/shell', from: ['./app/auth', ...FEATURES.map((f) => `./app/${f}`), ...TOP] },
  { target: './app/auth', from: [...FEATURES.map((f) => `./app/${f}`), ...TOP] },
  ...FEATURES.map((f) => ({ target: `./app/${f}`, from: TOP })),
];

// A feature reaches another feature only through its index.js.
const featureZones = FEATURES.map((f) => ({
  target: FEATURES.filter((o) => o !== f).map((o) => `./app/${o}`),
  from: `./app/${f}`,
  except: ['./index.js'],
  message: `reach ${f} through its index.js`,
}));

export default [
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
    rules: { 'import-x/no-restricted-paths': ['error', { zones: [...layerZones, ...featureZones] }] },
  },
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
