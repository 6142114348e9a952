// What the page does with window.ZAVStorage against a real host, written as
// async function bodies so the browser-mode and desktop tests run the same
// checks (page.evaluate and the window's control socket both take a body).

/** Named files in the recovery subfolder, including names the host refuses. */
export const NAMED_FILES = `
  const S = window.ZAVStorage;
  const text = JSON.stringify({ name: 'Çay ☕ €', rows: Array.from({ length: 5000 }, (_, i) => i) });
  const out = { put: S.rcPut('products_0001.json', text) };
  out.get = S.rcGet('products_0001.json') === text;
  out.list = JSON.parse(S.rcList());
  out.replace = S.rcPut('products_0001.json', 'v2') && S.rcGet('products_0001.json');
  out.del = S.rcDelete('products_0001.json');
  out.gone = S.rcGet('products_0001.json');
  out.delAgain = S.rcDelete('products_0001.json');
  out.listAfter = S.rcList();
  out.refused = ['../escape.json', 'a/b.json', 'a\\\\b.json', 'c:x.json', 'a..b', ''].map((n) =>
    [S.rcPut(n, 'x'), S.rcGet(n), S.rcDelete(n), S.exportBegin(n)]);
  return out;
`;

/** The streamed live file, read back through the legacy reader. */
export const STREAMED_LIVE_FILE = `
  const S = window.ZAVStorage;
  const pieces = Array.from({ length: 6 }, (_, i) => '{"piece":' + i + ',"pad":"' + 'é'.repeat(300000) + '"}\\n');
  const out = { begin: S.beginRecoveryWrite() };
  out.appends = pieces.map((p) => S.appendRecoveryChunk(p));
  out.end = S.endRecoveryWrite();
  out.same = S.readRecoveryFile() === pieces.join('');
  out.length = S.readRecoveryFile().length;
  out.legacy = S.writeRecoveryFile('{"whole":true}') && S.readRecoveryFile();
  return out;
`;

/** An aborted export leaves neither the final file nor its ".part". */
export const ABORTED_EXPORT = `
  const S = window.ZAVStorage;
  return [S.exportBegin('ZAV_ENTERPRISES_BACKUP_2026-01-02.json'), S.exportAppend('{"a":'),
    S.exportAppend('1}'), S.exportAbort(), S.exportAppend('late'), S.exportEnd()];
`;

/** window.open with a non-external URL returns null and makes no request. */
export const RELATIVE_WINDOW_OPEN = `
  const sent = [];
  const open = XMLHttpRequest.prototype.open;
  const fetch = window.fetch;
  XMLHttpRequest.prototype.open = function (m, u) { sent.push(String(u)); return open.apply(this, arguments); };
  window.fetch = function (u) { sent.push(String(u)); return fetch.apply(this, arguments); };
  try {
    const results = ['report.html', '/index.html', '?x=1', 'javascript:void(0)', 'file:///etc/passwd']
      .map((u) => window.open(u, '_blank'));
    return { results, sent };
  } finally {
    XMLHttpRequest.prototype.open = open;
    window.fetch = fetch;
  }
`;

export const REFUSED = [false, '', false, false];
