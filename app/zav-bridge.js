// Page side of the host bridge: installs window.ZAVStorage before any other script.
(function () {
  'use strict';
  if (window.ZAVStorage) return;
  var BASE = '__ZAV_BRIDGE_BASE__';
  function call(route, args, body) {
    try {
      var q = [];
      for (var k in args || {}) q.push(k + '=' + encodeURIComponent(args[k]));
      var xhr = new XMLHttpRequest();
      xhr.open('POST', BASE + route + (q.length ? '?' + q.join('&') : ''), false);
      xhr.setRequestHeader('Content-Type', 'text/plain;charset=UTF-8');
      xhr.send(body == null ? '' : String(body));
      return xhr.status === 200 ? xhr.responseText : null;
    } catch (e) {
      return null;
    }
  }
  window.ZAVStorage = {
    ping: function () { return call('ping'); },
  };
})();
