// The date filters of the dashboard, the stock log and the reports open on
// today: start-up fills the ones still empty with today's local date.

import { localDateText } from '../lib/text.js';

const DEFAULT_DATE_INPUTS = Object.freeze([
  'dash-date-from',
  'dash-date-to',
  'inventory-filter-from',
  'inventory-filter-to',
  'report-date-from',
  'report-date-to',
]);

/** Sets each empty date filter that is on the page to today; filled ones keep their dates. */
export function setDefaultDateFilters(now = new Date()) {
  if (typeof document === 'undefined') return;
  const today = localDateText(now);
  for (const id of DEFAULT_DATE_INPUTS) {
    const input = document.getElementById(id);
    if (input && !input.value) input.value = today;
  }
}
