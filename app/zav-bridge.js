// Page side of the host bridge: installs window.ZAVStorage before any other
// script. The application was written against hosts that answer at once, so
// every operation but getPrinters and btPrint is a synchronous request, and
// none of them throws: a failed call gives the operation's failure value.
(function () {
  'use strict';
  if (window.ZAVStorage) return;

  // The host writes the bridge address of its mode in here when it serves
  // this file (desktop scheme, or browser mode's per-launch path).
  var BASE = '__ZAV_BRIDGE_BASE__';
  var LEGACY_FILE = 'ZAV_Live_Recovery.json';
  var DIRECT_TAG = ' [thermal direct]';
  var VIRTUAL_PRINTER = /pdf|xps|onenote|fax|snagit|anydesk/i;
  var EXTERNAL_URL = /^(https?:|mailto:|tel:)/i;

  // The reply text, or null when the request failed in any way.
  function call(route, args, body) {
    try {
      var pairs = [];
      for (var key in args || {}) pairs.push(key + '=' + encodeURIComponent(args[key]));
      var xhr = new XMLHttpRequest();
      xhr.open('POST', BASE + route + (pairs.length ? '?' + pairs.join('&') : ''), false);
      xhr.setRequestHeader('Content-Type', 'text/plain;charset=UTF-8');
      xhr.send(body == null ? '' : String(body));
      return xhr.status === 200 ? xhr.responseText : null;
    } catch (e) {
      return null;
    }
  }

  function ok(route, args, body) {
    return call(route, args, body) === 'true';
  }

  function text(route, args) {
    var r = call(route, args);
    return r == null ? '' : r;
  }

  // Mode and printer name of the host's printer choice.
  function printerConfig() {
    var r = call('printCfg');
    if (r == null) r = 'driver|';
    var bar = r.indexOf('|');
    return bar < 0 ? { mode: r, name: '' } : { mode: r.slice(0, bar), name: r.slice(bar + 1) };
  }

  function getPrinters() {
    return fetch(BASE + 'printers', { method: 'POST', body: 'x' })
      .then(function (res) {
        return res.text();
      })
      .then(function (body) {
        var list;
        try {
          list = JSON.parse(body);
        } catch (e) {
          list = null;
        }
        if (!Array.isArray(list)) return [];
        var out = [];
        for (var i = 0; i < list.length; i++) {
          out.push({ name: list[i].Name, isDefault: !!list[i].Default });
        }
        // Each physical printer again, tagged, for direct raw printing.
        for (var j = 0; j < list.length; j++) {
          if (!VIRTUAL_PRINTER.test(list[j].Name)) {
            out.push({ name: list[j].Name + DIRECT_TAG, isDefault: false });
          }
        }
        return out;
      })
      .catch(function () {
        return [];
      });
  }

  function getPrinter() {
    var cfg = printerConfig();
    if (!cfg.name) return '';
    return cfg.mode === 'raw' ? cfg.name + DIRECT_TAG : cfg.name;
  }

  function setPrinter(value) {
    var v = value == null ? '' : String(value);
    var raw = v.length >= DIRECT_TAG.length && v.slice(-DIRECT_TAG.length) === DIRECT_TAG;
    return ok('setPrinter', {
      n: raw ? v.slice(0, -DIRECT_TAG.length) : v,
      m: raw ? 'raw' : 'driver',
    });
  }

  // prepPrint's page arguments and the fields of printPageMm they carry.
  var PAGE_ARGS = { w: 'width', h: 'height', t: 'top', r: 'right', b: 'bottom', l: 'left' };

  // `args` with the page of the coming print added (mm, at most two
  // decimals): the desktop window lays out print pages on the host's page
  // setup, not on the CSS page rule. Unchanged when there is no such page.
  function withPage(args, settings) {
    var out = {};
    try {
      var page = window.printPageMm(settings);
      for (var key in PAGE_ARGS) {
        var v = page[PAGE_ARGS[key]];
        if (typeof v !== 'number' || !isFinite(v)) return args;
        out[key] = String(Math.round(v * 100) / 100);
      }
    } catch (e) {
      return args;
    }
    for (var k in args || {}) out[k] = args[k];
    return out;
  }

  function silentPrint() {
    var mode = printerConfig().mode;
    var settings = null;
    var paper = '';
    try {
      settings = window.getPrintSettings();
      paper = String(settings.paperSize || '');
    } catch (e) {
      paper = '';
    }
    if (mode === 'raw' && paper.indexOf('Thermal') === 0 && typeof window.zavBtPrint === 'function') {
      try {
        return Promise.resolve(window.zavBtPrint(document.getElementById('printable-invoice'))).then(
          function (printed) {
            return !!printed;
          },
          function () {
            return false;
          },
        );
      } catch (e) {
        return Promise.resolve(false);
      }
    }
    // Makes the chosen printer the default; raw mode asks for it explicitly
    // because a non-thermal paper size falls back to driver printing.
    call('prepPrint', withPage(mode === 'raw' ? { f: '1' } : undefined, settings));
    try {
      window.print();
    } catch (e) {
      return Promise.resolve(false);
    }
    // The host prints without a dialog; by now the job has been handed over.
    return new Promise(function (resolve) {
      setTimeout(function () {
        resolve(true);
      }, 1500);
    });
  }

  function btPrint(base64) {
    function report(success, message) {
      if (typeof window.zavBtResult === 'function') window.zavBtResult(success, message);
    }
    fetch(BASE + 'rawPrint', { method: 'POST', body: String(base64) })
      .then(function (res) {
        return res.text();
      })
      .then(
        function (reply) {
          var success = reply === 'true';
          report(success, success ? '' : reply.replace(/^err:/, ''));
        },
        function () {
          report(false, 'Print bridge error');
        },
      )
      .catch(function () {
        /* a throwing zavBtResult is the page's own fault */
      });
  }

  // Host callbacks the event stream may call, and nothing else.
  var PAGE_CALLS = { zavUpdProgress: true, zavUpdFail: true };
  var events = null;

  function deliver(line) {
    var msg;
    try {
      msg = JSON.parse(line);
    } catch (e) {
      return;
    }
    if (!msg || !Object.prototype.hasOwnProperty.call(PAGE_CALLS, msg.call) || typeof window[msg.call] !== 'function')
      return;
    try {
      window[msg.call](msg.arg);
    } catch (e) {
      /* the page's own fault */
    }
    // The download's last word: nothing more will come.
    if (msg.call === 'zavUpdFail' || msg.arg === 100) closeEvents();
  }

  function closeEvents() {
    if (events) events.abort();
    events = null;
  }

  // Browser mode has no window the host could run script in: while an update
  // runs, the host's progress and failure come down a stream of JSON lines.
  // The desktop window needs none (its bridge address is not a path).
  function openEvents() {
    if (events || BASE.charAt(0) !== '/' || typeof fetch !== 'function' || typeof AbortController !== 'function')
      return;
    var ctl = new AbortController();
    events = ctl;
    fetch(BASE + 'events', { method: 'POST', body: '', signal: ctl.signal })
      .then(function (res) {
        if (!res.ok || !res.body) throw new Error('no event stream');
        var reader = res.body.getReader();
        var decoder = new TextDecoder();
        var held = '';
        function pump() {
          return reader.read().then(function (part) {
            if (part.done) return;
            held += decoder.decode(part.value, { stream: true });
            var nl;
            while ((nl = held.indexOf('\n')) >= 0) {
              var line = held.slice(0, nl);
              held = held.slice(nl + 1);
              if (line) deliver(line);
            }
            return pump();
          });
        }
        return pump();
      })
      .catch(function () {
        /* closed or refused: nothing more to hear */
      })
      .then(function () {
        if (events === ctl) events = null;
      });
  }

  function isExternal(url) {
    return EXTERNAL_URL.test(String(url));
  }

  function openExternal(url) {
    call('openExternal', { u: url });
  }

  // The application's own pages are not external, even where the page is
  // served over http(s) itself (browser mode).
  function isOwnOrigin(url) {
    try {
      // Links without an origin (mailto:, tel:) are never the page's own.
      var origin = new URL(url).origin;
      return origin !== 'null' && origin === window.location.origin;
    } catch (e) {
      return false;
    }
  }

  window.ZAVStorage = {
    ping: function () {
      return call('ping');
    },
    chooseRecoveryFolder: function () {
      return ok('chooseFolder');
    },
    rcPut: function (name, content) {
      return ok('rcPut', { n: name }, content);
    },
    rcGet: function (name) {
      return text('rcGet', { n: name });
    },
    rcDelete: function (name) {
      return ok('rcDelete', { n: name });
    },
    rcList: function () {
      var r = call('rcList');
      return r == null ? 'ERR' : r;
    },
    exportBegin: function (name) {
      return ok('exportBegin', { n: name });
    },
    exportAppend: function (piece) {
      return ok('exportAppend', undefined, piece);
    },
    exportEnd: function () {
      return ok('exportEnd');
    },
    exportAbort: function () {
      return ok('exportAbort');
    },
    // Size and SHA-256 of a finished export: {size, sha256}, or null.
    exportDigest: function (name) {
      try {
        return JSON.parse(text('exportDigest', { n: name }));
      } catch (e) {
        return null;
      }
    },
    // The daily backup folder, apart from the recovery folder.
    chooseBackupFolder: function () {
      return ok('bkChooseFolder');
    },
    backupFolderName: function () {
      return text('bkFolder');
    },
    backupBegin: function (name) {
      return ok('bkBegin', { n: name });
    },
    backupAppend: function (piece) {
      return ok('bkAppend', undefined, piece);
    },
    backupEnd: function () {
      return ok('bkEnd');
    },
    backupAbort: function () {
      call('bkAbort');
    },
    backupList: function () {
      try {
        var list = JSON.parse(call('bkList'));
        return Array.isArray(list) ? list : null;
      } catch (e) {
        return null;
      }
    },
    backupRemove: function (name) {
      return ok('bkRemove', { n: name });
    },
    writeRecoveryFile: function (json) {
      return ok('legacyWrite', undefined, json);
    },
    readRecoveryFile: function () {
      return text('legacyRead');
    },
    beginRecoveryWrite: function () {
      return ok('exportBegin', { n: LEGACY_FILE });
    },
    appendRecoveryChunk: function (piece) {
      return ok('exportAppend', undefined, piece);
    },
    endRecoveryWrite: function () {
      return ok('exportEnd');
    },
    abortRecoveryWrite: function () {
      call('exportAbort');
    },
    // The desktop's route to the system browser; window.open uses it there.
    openExternal: function (url) {
      if (!isExternal(url)) return false;
      openExternal(String(url));
      return true;
    },
    getPrinters: getPrinters,
    getPrinter: getPrinter,
    setPrinter: setPrinter,
    silentPrint: silentPrint,
    btPrint: btPrint,
    // `sha256` and `sig` are the installer's digest and signature from the
    // update manifest; the host starts nothing whose download does not match
    // both.
    installUpdate: function (url, sha256, sig) {
      var args = { u: url };
      if (sha256 != null) args.h = sha256;
      if (sig != null) args.s = sig;
      openEvents();
      call('installUpdate', args);
    },
    // Browser mode downloads nothing to start: a page in a browser cannot
    // replace the program it runs in.
    installsUpdates: BASE.charAt(0) !== '/',
    // The outside origin the page may reach for `purpose` ("cloud",
    // "updates"; "" forgets it). It counts from the next page load.
    setConnectOrigin: function (purpose, origin) {
      return ok('setConnectOrigin', { p: purpose, o: origin == null ? '' : origin });
    },
  };

  // Browser mode: the page is already in the user's browser, so links out
  // open there, in a new tab; the host would start a browser on its own
  // machine, out of the user's sight.
  var inBrowser = /^https?:$/.test(window.location.protocol);
  var browserOpen = window.open;

  // Links out of the application open in the system browser (the desktop
  // window) or a new tab (browser mode); the page itself never leaves its origin.
  window.open = function (url) {
    try {
      if (!isExternal(url)) return null;
      if (inBrowser) {
        var tab = browserOpen.call(window, String(url), '_blank');
        if (tab) tab.opener = null;
        return tab;
      }
      openExternal(String(url));
      return { closed: false, focus: function () {} };
    } catch (e) {
      return null;
    }
  };

  document.addEventListener(
    'click',
    function (ev) {
      var node = ev.target;
      while (node && node.nodeType !== 1) node = node.parentNode;
      var link = node && node.closest ? node.closest('a') : null;
      if (inBrowser || !link || link.getAttribute('target') !== '_blank') return;
      var href = typeof link.href === 'string' ? link.href : '';
      if (!isExternal(href) || isOwnOrigin(href)) return;
      ev.preventDefault();
      openExternal(href);
    },
    true,
  );
})();
