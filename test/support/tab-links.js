// Links the page opens in new tabs (browser mode): every request of the
// browser context to another address is answered here and recorded, so no
// request leaves the machine.

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Records the outside addresses `context` asks for; `wait(n)` gives them once there are n. */
export async function recordTabLinks(context) {
  const urls = [];
  await context.route(
    (url) => url.hostname !== '127.0.0.1',
    (route) => {
      urls.push(route.request().url());
      return route.fulfill({ status: 200, contentType: 'text/plain', body: 'recorded' });
    },
  );
  return {
    urls,
    async wait(n) {
      for (let i = 0; i < 200 && urls.length < n; i += 1) await sleep(50);
      if (urls.length < n) throw new Error(`expected ${n} links, got ${urls.length}: ${urls.join(' ')}`);
      return urls.slice();
    },
  };
}
