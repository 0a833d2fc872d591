// Served from a web site (here 127.0.0.1, a secure context as HTTPS is), the
// folder installs as an offline app: manifest, service worker, and the quiz
// plays again with the network gone, pictures and answers included.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { launch, bundleDir, serve, answer, readPage, waitStarted } = require("./support/quiz_page.js");

let browser, server;
test.before(async () => { browser = await launch(); server = await serve(bundleDir("drapeaux")); });
test.after(async () => { await browser.close(); await server.close(); });

test("the quiz plays offline once it has been opened online", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(server.url + "/index.html");
  await waitStarted(page);
  const manifest = await page.evaluate(() => fetch(document.querySelector("link[rel=manifest]").href).then((r) => r.json()));
  assert.equal(manifest.lang, "fr");
  assert.ok(manifest.icons.some((i) => i.sizes === "512x512"));
  await page.evaluate(() => navigator.serviceWorker.ready);
  // Every picture of the quiz is in the cache, not only those on the screen.
  await page.waitForFunction(async () => {
    const files = globalThis.vexalQuiz.files.map((f) => f.src);
    const names = await caches.keys();
    if (names.length === 0) return false;
    const cache = await caches.open(names[0]);
    return (await Promise.all(files.map((f) => cache.match(f)))).every(Boolean);
  }, null, { timeout: 10000 });
  await answer(page, 1, "France");
  await context.setOffline(true);
  await page.reload();
  await waitStarted(page);
  const now = await readPage(page);
  assert.equal(now.problems, "");
  assert.equal(now.verdicts[0], "BRAVO");
  assert.equal(now.fields[0], "France");
  await page.locator("#question-6 img.picture").scrollIntoViewIfNeeded();
  await page.waitForFunction(() => document.querySelector("#question-6 img.picture").naturalWidth > 0);
  await context.close();
});

test("opened from disk, the page registers no service worker", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto("file://" + bundleDir("drapeaux") + "/index.html");
  await waitStarted(page);
  assert.equal(await page.evaluate(() => "serviceWorker" in navigator && navigator.serviceWorker.controller !== null), false);
  assert.equal((await readPage(page)).problems, "");
  await context.close();
});
