// How a confirmation message becomes the dialog's title, kicker and body.
// Pure text rules, so the dialog and its tests share them.

const DEFAULT_TITLE = 'Transaction Warning';
const DEFAULT_KICKER = 'Attention Required';

// First match wins, tested against the upper-cased title source.
const KICKERS = [
  ['CREDIT LIMIT', 'Credit Control'],
  ['STOCK', 'Inventory Control'],
  ['LOSS', 'Financial Review'],
  ['DELETE', 'Irreversible Action'],
  ['CREDIT NOTE', 'Credit Note'],
  ['EXIT', 'Unsaved Changes'],
  ['CUSTOMER', 'Customer Selection'],
  ['REVERSE', 'Reversal Action'],
];

const LEADING_NON_WORD = /^[^A-Za-z0-9_]+/;
const LABEL_ROW = /^([A-Za-z][A-Za-z0-9 /&\-()]{1,34}):\s*(\S.*)$/;

/** "LOSS TRANSACTION" → "Loss Transaction"; words with a digit stay as written. */
function titleCase(text) {
  return text
    .split(/(\s+)/)
    .map((word) => {
      if (!word.trim() || /\d/.test(word)) return word;
      return word.charAt(0).toUpperCase() + word.slice(1).toLowerCase();
    })
    .join('');
}

function cleanTitle(source) {
  const title = source
    .replace(LEADING_NON_WORD, '')
    .replace(/[:!?\s]+$/, '')
    .trim();
  if (!title) return DEFAULT_TITLE;
  const allUpper = title === title.toUpperCase() && title !== title.toLowerCase();
  return title.length > 3 && allUpper ? titleCase(title) : title;
}

function kickerFor(source) {
  const upper = source.toUpperCase();
  const hit = KICKERS.find(([needle]) => upper.includes(needle));
  return hit ? hit[1] : DEFAULT_KICKER;
}

/**
 * Body lines as blocks: {type:'bullets', items}, {type:'row', label, value}
 * or {type:'p', text}. An empty line ends a bullet list.
 */
function parseConfirmBody(body) {
  const blocks = [];
  let list = null;
  for (const raw of String(body || '').split(/\r?\n/)) {
    const line = raw.trim();
    if (!line) {
      list = null;
      continue;
    }
    if (line.startsWith('•') || line.startsWith('-')) {
      const item = line.replace(/^[•-]\s*/, '');
      if (!list) {
        list = { type: 'bullets', items: [] };
        blocks.push(list);
      }
      list.items.push(item);
      continue;
    }
    list = null;
    const row = LABEL_ROW.exec(line);
    if (row) blocks.push({ type: 'row', label: row[1].trim(), value: row[2].trim() });
    else blocks.push({ type: 'p', text: line });
  }
  return blocks;
}

/**
 * The dialog's parts for a message.
 * @returns {{title: string, kicker: string, body: string, blocks: object[]}}
 */
export function parseConfirmMessage(message) {
  const lines = String(message ?? '')
    .split(/\r?\n/)
    .map((l) => l.replace(/\s+$/, ''))
    .filter((l) => l !== '');
  if (lines.length === 0) return { title: DEFAULT_TITLE, kicker: DEFAULT_KICKER, body: '', blocks: [] };
  let source;
  let body;
  if (lines.length > 1) {
    source = lines[0];
    body = lines.slice(1).join('\n');
  } else {
    const line = lines[0].replace(LEADING_NON_WORD, '');
    const colon = line.indexOf(':');
    if (colon >= 4 && colon <= 41) {
      source = line.slice(0, colon);
      body = line.slice(colon + 1).trim();
    } else {
      source = line;
      body = line;
    }
  }
  return { title: cleanTitle(source), kicker: kickerFor(source), body, blocks: parseConfirmBody(body) };
}
