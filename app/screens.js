// The screen registry, in menu order. A screen is one folder (screen.js with
// its markup partial view-<id>.html and its styles beside it) and one line
// here. `later` holds the menu entry of a screen that is not built yet: its
// view is empty until its folder replaces the line.
import pos from './selling/pos/screen.js';
import printSettings from './backoffice/print-settings/screen.js';
import settings from './backoffice/settings/screen.js';
import products from './backoffice/products/screen.js';
import inventory from './backoffice/inventory/screen.js';
import customers from './backoffice/customers/screen.js';
import suppliers from './backoffice/suppliers/screen.js';

const later = (id, label, icon, roles, badgeId) => ({
  id,
  roles,
  menu: badgeId ? { label, icon, badgeId } : { label, icon },
});

/** @type {import('./shell/views.js').Screen[]} */
export const SCREENS = [
  pos,
  later('invoices', 'Invoices & Drafts', 'fa-file-invoice', 'any'),
  later('credit-notes', 'Credit Notes', 'fa-rotate-left', 'any'),
  later('dashboard', 'Dashboard', 'fa-chart-line', 'admin'),
  products,
  inventory,
  later('lto', 'LTO & Promos', 'fa-tags', 'admin'),
  customers,
  suppliers,
  later('reports', 'Reports', 'fa-file-lines', 'admin'),
  later('trash', 'Trash Bin', 'fa-trash-can', 'admin'),
  later('users', 'Users', 'fa-user-shield', 'admin'),
  later('tax', 'Tax Settings', 'fa-percent', 'admin'),
  later('system-storage', 'System Storage', 'fa-database', 'admin'),
  printSettings,
  later('self-orders', 'Self Orders', 'fa-mobile-screen', 'cashier', 'so-badge'),
  settings,
];
