// Loads app/zav-bridge.js into a stub window: a fake synchronous XHR and a
// fake fetch that answer from a route table and record every request, and a
// document with just enough DOM for the link listener.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import vm from 'node:vm';
import { ROOT } from '../support/paths.js';

const SOURCE = readFileSync(join(ROOT, 'app', 'zav-bridge.js'), 'utf8');
export const BASE = 'zavbridge://localhost/';
// Browser mode's page address: there the page's own links are http URLs too.
export const PAGE = 'http://127.0.0.1:17480/index.html';
// The desktop window's page address.
export const DESKTOP_PAGE = 'zav://localhost/index.html';

/** A minimal element: tag, attributes, parent; closest('a') walks up; `href` resolves against `base`. */
export function element(tag, attrs = {}, parent = null, base = PAGE) {
  return {
    nodeType: 1,
    tagName: tag.toUpperCase(),
    parentNode: parent,
    // Like an anchor's href: the attribute resolved against the page.
    get href() {
      return 'href' in attrs ? new URL(attrs.href, base).href : '';
    },
    getAttribute: (k) => (k in attrs ? attrs[k] : null),
    closest(sel) {
      for (let n = this; n; n = n.parentNode) if (n.nodeType === 1 && n.tagName === sel.toUpperCase()) return n;
      return null;
    },
  };
}

/**
 * @param {{replies?: Record<string, string|number|Error|((req) => any)>, window?: object}} [opts]
 *   replies: route -> reply text; a number is an HTTP status with no text,
 *   an Error makes the transport throw.
 */
export function loadBridge(opts = {}) {
  const replies = opts.replies || {};
  const requests = [];
  const listeners = [];

  function answer(req) {
    requests.push(req);
    const route = req.url.slice(BASE.length).split('?')[0];
    let r = route in replies ? replies[route] : '';
    if (typeof r === 'function') r = r(req);
    return r;
  }

  class FakeXHR {
    open(method, url, async) {
      this.req = { method, url, async, headers: {} };
    }
    setRequestHeader(k, v) {
      this.req.headers[k] = v;
    }
    send(body) {
      this.req.body = body;
      const r = answer(this.req);
      if (r instanceof Error) throw r;
      this.status = typeof r === 'number' ? r : 200;
      this.responseText = typeof r === 'number' ? '' : r;
    }
  }

  async function fetch(url, init = {}) {
    const r = answer({ method: init.method, url, async: true, headers: init.headers || {}, body: init.body });
    if (r instanceof Error) throw r;
    return { status: 200, text: async () => r };
  }

  const win = {
    XMLHttpRequest: FakeXHR,
    fetch,
    setTimeout,
    URL,
    location: new URL(PAGE),
    document: {
      addEventListener: (type, fn, capture) => listeners.push({ type, fn, capture }),
      getElementById: (id) => ({ id }),
    },
    ...opts.window,
  };
  win.window = win;
  vm.createContext(win);
  vm.runInContext(SOURCE.replace('__ZAV_BRIDGE_BASE__', BASE), win);
  return { win, requests, listeners, ZAV: win.ZAVStorage };
}

/** Route, decoded arguments and body of a recorded request. */
export function parse(req) {
  const u = new URL(req.url);
  return { route: u.pathname.replace(/^\/+/, ''), args: Object.fromEntries(u.searchParams), body: req.body };
}
