// Keeps the app's files so that it opens offline. Each file is taken from the
// network when it answers, and the copy kept is renewed; offline the kept copy
// is served. The time endpoint is never kept: a stale time is no time.
const CACHE = "velnor";
const FILES = ["./", "index.html", "velnor.js", "velnor.wasm", "velnor.data", "manifest.webmanifest", "icon.svg"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin || url.pathname.endsWith("/time"))
    return;
  event.respondWith(
    fetch(event.request)
      .then((response) => {
        if (response.ok) {
          const kept = response.clone();
          caches.open(CACHE).then((cache) => cache.put(event.request, kept));
        }
        return response;
      })
      .catch(() => caches.match(event.request, { ignoreSearch: true }).then((kept) => kept || Response.error()))
  );
});
