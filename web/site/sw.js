// Keeps this build of the game for offline play: every file of the page is stored at install,
// and answered from the store first. A new build has a new version, so its files replace the
// old ones on the next visit.
const VERSION = '@VERSION@';
const STORE = 'inkstride-' + VERSION;
const FILES = [
  './', 'index.html', 'inkstride.js', 'inkstride.wasm', 'inkstride.data', 'manifest.webmanifest',
  'icons/icon-180.png', 'icons/icon-192.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png'
];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(STORE).then((store) => store.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('inkstride-') && n !== STORE)
                                        .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(STORE).then((store) =>
      store.match(request, { ignoreSearch: true }).then((hit) => {
        if (hit) return hit;
        return fetch(request).catch(() =>
          request.mode === 'navigate' ? store.match('index.html') : Promise.reject(new Error('offline')));
      })));
});
