// CSV for spreadsheet programs: UTF-8 with a byte order mark (so they read
// the encoding right), comma separated, CRLF lines, fields quoted when they
// hold a comma, quote or line break. Amounts are written as plain numbers.

const BOM = '\ufeff';
// A text cell starting with one of these is taken for a formula by
// spreadsheets; a name typed into the shop must stay text.
const FORMULA_START = /^[=+\-@\t\r]/;

/** One field: numbers as they are, texts guarded and quoted where needed. */
export function csvField(value) {
  if (value === null || value === undefined) return '';
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '';
  let text = String(value);
  if (FORMULA_START.test(text)) text = `'${text}`;
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** The whole file: the header line and a line per row. */
export function csvText(header, rows) {
  const lines = [header, ...rows].map((row) => row.map(csvField).join(','));
  return BOM + lines.join('\r\n') + '\r\n';
}

/** "Sales Report 2026-05-01..2026-05-31" -> "Sales_Report_2026-05-01_to_2026-05-31.csv"-like safe names. */
export function csvFileName(title, from, to) {
  const part = (s) => String(s || '').replace(/[^\w-]+/g, '_');
  const span = from || to ? `_${part(from || 'start')}_to_${part(to || 'today')}` : '';
  return `${part(title)}${span}.csv`;
}
