// The site's service worker: every file of the site is kept in a cache named
// after the build, so that a page loaded once opens and plays offline, a
// reload included, and a reload on a slow line costs no transfer. A new build
// (a new version here) is fetched whole, once, and the old cache dropped.
/* global VERSION, FILES */
const CACHE = `tolvarine-${VERSION}`;

addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => skipWaiting()),
  );
});

addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("tolvarine-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => clients.claim()),
  );
});

// The site's own files from the cache, as they were stored (the isolation
// headers with them); anything else, and a file not yet cached, from the network.
addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith(
    caches.open(CACHE).then(async (cache) => {
      const url = new URL(request.url);
      const path = url.pathname.endsWith("/") ? url.pathname + "index.html" : url.pathname;
      const hit = await cache.match(new URL(path, url), {ignoreSearch: true});
      return hit ?? fetch(request);
    }),
  );
});
