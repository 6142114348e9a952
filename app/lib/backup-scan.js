// The backup file scanner: walks a backup's JSON text in slices, tracking
// depth and strings, and hands out each record of a top-level store array
// and the `_meta` object as its exact text, so no more than one slice and
// one record are ever held. Values in a store array that are not objects
// are passed over.

/** Bytes read per slice. */
const ZAV_RS_SLICE = 8 * 1024 * 1024;

export const INCOMPLETE_FILE =
  'The file is incomplete or is not a valid ZAV backup (it may have been cut off while copying).';

const QUOTE = 34;
const BACKSLASH = 92;
const OPEN_OBJ = 123;
const CLOSE_OBJ = 125;
const OPEN_ARR = 91;
const CLOSE_ARR = 93;

function newState() {
  return {
    depth: 0,
    inStr: false,
    esc: false,
    keyCap: false,
    key: '',
    curKey: '',
    inArr: false,
    cap: false,
    capDepth: 0,
    parts: [],
    started: false,
    closed: false,
    sawText: false,
  };
}

// One decoded slice; `from` is where an open capture starts in it.
function walk(st, text, h) {
  let from = 0;
  const n = text.length;
  for (let i = 0; i < n; i += 1) {
    const c = text.charCodeAt(i);
    if (st.inStr) {
      if (st.esc) st.esc = false;
      else if (c === BACKSLASH) st.esc = true;
      else if (c === QUOTE) {
        st.inStr = false;
        if (st.keyCap) {
          st.keyCap = false;
          st.curKey = st.key;
        }
      } else if (st.keyCap) st.key += text[i];
      continue;
    }
    if (c === QUOTE) {
      st.inStr = true;
      if (st.depth === 1) {
        st.keyCap = true;
        st.key = '';
      }
    } else if (c === OPEN_OBJ || c === OPEN_ARR) {
      st.depth += 1;
      if (st.depth === 1) st.started = true;
      if (st.depth === 2 && c === OPEN_ARR) {
        st.inArr = true;
        h.onStore(st.curKey);
      }
      const isRecord = st.depth === 3 && st.inArr;
      const isMeta = st.depth === 2 && !st.inArr && st.curKey === '_meta';
      if (c === OPEN_OBJ && !st.cap && (isRecord || isMeta)) {
        st.cap = true;
        st.capDepth = st.depth;
        from = i;
      }
    } else if (c === CLOSE_OBJ || c === CLOSE_ARR) {
      if (c === CLOSE_OBJ && st.cap && st.depth === st.capDepth) {
        const body = st.parts.join('') + text.slice(from, i + 1);
        st.parts = [];
        st.cap = false;
        if (st.capDepth === 3) h.onItem(st.curKey, body);
        else h.onMeta(body);
      } else if (c === CLOSE_ARR && st.depth === 2 && st.inArr) st.inArr = false;
      st.depth -= 1;
      if (st.depth === 0) st.closed = true;
    }
  }
  if (st.cap) st.parts.push(text.slice(from));
}

/**
 * Scans `file` (a Blob or File). `onStore(name)` opens each top-level array
 * member, `onItem(name, text)` gives each object in it, `onMeta(text)` the
 * `_meta` object, and `onChunk(percent)` is awaited after every slice.
 * Rejects with INCOMPLETE_FILE when the text is cut off or not UTF-8.
 */
export async function zavRsScan(file, onStore, onItem, onMeta, onChunk, sliceSize = ZAV_RS_SLICE) {
  const h = { onStore: onStore || (() => {}), onItem: onItem || (() => {}), onMeta: onMeta || (() => {}) };
  const size = file.size;
  const slice = Math.max(1, Math.floor(sliceSize));
  // Invalid UTF-8 would otherwise become U+FFFD inside a record and restore changed.
  const decoder = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true });
  const st = newState();
  for (let off = 0; ; off += slice) {
    const end = Math.min(size, off + slice);
    const last = off + slice >= size;
    const bytes = new Uint8Array(await file.slice(off, end).arrayBuffer());
    let text;
    try {
      text = decoder.decode(bytes, { stream: !last });
    } catch {
      throw new Error(INCOMPLETE_FILE);
    }
    if (!st.sawText && text.length) {
      st.sawText = true;
      if (text.charCodeAt(0) === 0xfeff) text = text.slice(1);
    }
    walk(st, text, h);
    if (onChunk) await onChunk(Math.min(100, Math.round((end * 100) / Math.max(1, size))));
    if (last) break;
  }
  if (!st.started || !st.closed || st.depth !== 0 || st.inStr || st.cap) throw new Error(INCOMPLETE_FILE);
}
