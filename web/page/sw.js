// The quiz's offline copy: its files are kept in a cache of their own, the
// page's list of pictures and media added once the page has started.
// Network first for the page and the quiz, so a new version is seen when online;
// the cache first for pictures and media, which do not change under one name.
"use strict";
const CACHE = "vexal-" + new URL(self.registration.scope).pathname;
const CORE = ["index.html", "vexal.css", "vexal.js", "engine.js", "quiz.js", "manifest.webmanifest", "icon-192.png", "icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(CORE)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener("message", (event) => {
  const data = event.data;
  if (!data || data.type !== "vexal-keep" || !Array.isArray(data.files)) return;
  const files = data.files.filter((f) => typeof f === "string" && new URL(f, self.registration.scope).origin === self.location.origin);
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(files.map((f) =>
    cache.match(f).then((hit) => hit || cache.add(f)).catch(() => undefined)))));
});

function fromNetwork(request) {
  return fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return response;
  });
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin || request.headers.has("range")) return;
  const media = new URL(request.url).pathname.includes("/media/");
  event.respondWith(media
    ? caches.match(request).then((hit) => hit || fromNetwork(request))
    : fromNetwork(request).catch(() => caches.match(request).then((hit) => hit || Response.error())));
});
