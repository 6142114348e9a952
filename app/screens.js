// The screen registry, in menu order. A screen is one folder (screen.js with
// its markup partial view-<id>.html and its styles beside it) and one line
// here.
import pos from './selling/pos/screen.js';
import invoices from './registers/invoices/screen.js';
import printSettings from './backoffice/print-settings/screen.js';
import settings from './backoffice/settings/screen.js';
import products from './backoffice/products/screen.js';
import inventory from './backoffice/inventory/screen.js';
import dashboard from './backoffice/dashboard/screen.js';
import reports from './backoffice/reports/screen.js';
import creditNotes from './registers/credit-notes/screen.js';
import customers from './backoffice/customers/screen.js';
import suppliers from './backoffice/suppliers/screen.js';
import promotions from './backoffice/promotions/screen.js';
import trash from './backoffice/trash/screen.js';
import users from './backoffice/users/screen.js';
import tax from './backoffice/tax/screen.js';
import systemStorage from './backoffice/system-storage/screen.js';
import selfOrders from './selforders/screen.js';
import dayCloses from './backoffice/day-close/screen.js';

/** @type {import('./shell/views.js').Screen[]} */
export const SCREENS = [
  pos,
  invoices,
  creditNotes,
  dashboard,
  products,
  inventory,
  promotions,
  customers,
  suppliers,
  reports,
  dayCloses,
  trash,
  users,
  tax,
  systemStorage,
  printSettings,
  selfOrders,
  settings,
];
