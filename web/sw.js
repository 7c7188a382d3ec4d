// Brawlora's service worker: keeps this version's files in a cache of its own, so a second visit
// starts without the network, and an update (a new sw.js, whose version differs) brings the new
// files in before it takes over and then drops the old cache.
// The build (web/make_site.py) writes the version and the file list.
'use strict';
var VERSION = /*@VERSION@*/ 'dev';
var FILES = /*@FILES@*/ ['./', 'index.html', 'manifest.webmanifest', 'brawlora.js', 'brawlora.wasm', 'brawlora.data'];
var CACHE = 'brawlora-' + VERSION;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Revalidated with the server rather than taken from the HTTP cache: an update gets the new
    // files, a first visit gets answers "not modified" for what it has just downloaded.
    return cache.addAll(FILES.map(function (f) { return new Request(f, { cache: 'no-cache' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k.indexOf('brawlora-') === 0 && k !== CACHE; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});

// The site's own files from the cache (the page whatever its query: ?mode=... is the same page),
// anything else from the network.
self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  var page = request.mode === 'navigate';
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(page ? 'index.html' : request, { ignoreSearch: true }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
