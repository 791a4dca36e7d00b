// Keeps the game's files, so that after one visit it starts and plays without a network. Asks
// the network first (a new build is picked up as soon as it is served) and answers from the
// copy when the network does not answer.
"use strict";

const CACHE = "dragstrip";
const FILES = ["./", "index.html", "dragstrip-page.js", "dragstrip.js", "dragstrip.wasm", "dragstrip.data",
               "manifest.webmanifest", "icon-256.png", "icon.svg"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page gets the network's answer as it arrives (the module compiles while it downloads);
  // the copy is written beside it, and the worker lives until the copy is kept.
  event.respondWith((async () => {
    try {
      const response = await fetch(request, {cache: "no-cache"});
      if (response.ok) {
        const copy = response.clone();
        event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)));
      }
      return response;
    } catch (error) {
      const kept = await caches.match(request, {ignoreSearch: true, cacheName: CACHE});
      if (kept) return kept;
      throw error;
    }
  })());
});
