'use strict';
// The page's offline copy. Every file of one build is kept in a cache of its
// own, named after the page's folder (the worker's scope: two uploads on one
// site keep one cache each) and a hash of the build's files; the page is then
// served from it, whole, with or without the server. tools/web/offline.sh
// writes the build's hash and its files below.
//
// A new build on the server is a new worker (its file list differs): it
// fetches every file anew, checks each against the hash it was built with
// (a file of another build, or of a half-finished upload, fails the install
// and the old copy stays), waits until the page open now has all its files,
// then takes over and deletes the older caches of its own folder, none else.
const BUILD = '@BUILD@';
const FILES = [/* @FILES@ */];  // [path under the page's folder, its SHA-256]

const SCOPE = self.registration.scope;
const PREFIX = 'kestrune ' + SCOPE + ' ';
const CACHE = PREFIX + BUILD;
const OURS = new Set(FILES.map((file) => new URL(file[0], SCOPE).href));
const PAGE = new URL('index.html', SCOPE).href;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');
}

// A download that gets no byte for this long is given up, as the page gives
// up its own: a request left waiting on a server that stopped answering
// would hold back the page's own request for the same file (the browser
// lets one request at a time fill its cache's entry for a file), and so a
// reload of the page, once the server answers again. A slow download that
// goes on is never cut.
const STALL_SECONDS = 20;

// A file's bytes, fetched anew from the server, with its response.
async function fetchAnew(file) {
  const stopper = new AbortController();
  let watch = 0;
  const waitForBytes = () => {
    clearTimeout(watch);
    watch = setTimeout(() => stopper.abort(), STALL_SECONDS * 1000);
  };
  waitForBytes();
  try {
    const response = await fetch(new Request(file, {cache: 'no-cache', signal: stopper.signal}));
    if (!response.ok) throw new Error(file + ': HTTP ' + response.status);
    const reader = response.body.getReader();
    const chunks = [];
    for (;;) {
      waitForBytes();
      const {done, value} = await reader.read();
      if (done) break;
      chunks.push(value);
    }
    return {response, bytes: await new Blob(chunks).arrayBuffer()};
  } finally {
    clearTimeout(watch);
  }
}

// Every file checked first, all put after: the cache holds the whole build
// or nothing.
async function fillCache() {
  const fetched = await Promise.all(FILES.map(async ([file, sha256]) => {
    const {response, bytes} = await fetchAnew(file);
    const sum = hex(await crypto.subtle.digest('SHA-256', bytes));
    if (sum !== sha256) throw new Error(file + ' is not the file of build ' + BUILD);
    const kept = new Response(bytes, {status: response.status, statusText: response.statusText,
                                      headers: response.headers});
    return [new URL(file, SCOPE).href, kept];
  }));
  const cache = await caches.open(CACHE);
  await Promise.all(fetched.map(([url, response]) => cache.put(url, response)));
}

async function deleteOlderCaches() {
  const names = await caches.keys();
  await Promise.all(names.filter((name) => name.startsWith(PREFIX) && name !== CACHE)
    .map((name) => caches.delete(name)));
}

// The page's address with or without index.html, and with its query
// (?fps=30), is the page.
function cachedUrl(request) {
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  return url.href === SCOPE ? PAGE : url.href;
}

async function fromCache(request, url) {
  const hit = await caches.match(url, {cacheName: CACHE});
  return hit || fetch(request);
}

self.addEventListener('install', (event) => event.waitUntil(fillCache()));
self.addEventListener('activate', (event) => event.waitUntil(deleteOlderCaches()));
self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = cachedUrl(event.request);
  if (OURS.has(url)) event.respondWith(fromCache(event.request, url));
});
