// The browser-mode serving rules (assets, Host, token, origins, body and
// connection bounds), run against zav-pos.exe under wine.
process.env.ZAV_WINE_HOST = '1';
await import('../e2e/host-serving.test.js');
