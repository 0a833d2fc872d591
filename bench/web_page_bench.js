// The web page's first question under a slow phone network, measured in
// chromium: node bench/web_page_bench.js BUNDLE_DIR QUIZ_EXE [RUNS]
// (bench/web_page.sh makes both). Prints medians and the page weight ratio.
"use strict";
const fs = require("node:fs");
const http = require("node:http");
const path = require("node:path");
const { chromium } = require(path.join(__dirname, "../web/tests/node_modules/playwright-core"));

const [dir, exe, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
// Chromium's own "Fast 3G" preset: 1.6 Mb/s down, 750 kb/s up, each times 0.9, and 150 ms x 3.75 of latency.
const FAST_3G = { offline: false, downloadThroughput: 1.6 * 1024 * 1024 / 8 * 0.9, uploadThroughput: 750 * 1024 / 8 * 0.9, latency: 150 * 3.75 };
const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".png": "image/png",
  ".jpg": "image/jpeg", ".gif": "image/gif", ".webmanifest": "application/manifest+json" };

function folderBytes(folder) {
  let total = 0;
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const full = path.join(folder, entry.name);
    total += entry.isDirectory() ? folderBytes(full) : fs.statSync(full).size;
  }
  return total;
}

const median = (values) => values.slice().sort((a, b) => a - b)[values.length >> 1];

async function main() {
  const server = http.createServer((request, response) => {
    const file = path.join(dir, path.normalize(decodeURIComponent(new URL(request.url, "http://x").pathname)).replace(/^\/+/, ""));
    if (!file.startsWith(dir) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) { response.writeHead(404); response.end(); return; }
    response.writeHead(200, { "content-type": TYPES[path.extname(file)] || "application/octet-stream", "cache-control": "no-store" });
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = await chromium.launch({ executablePath: process.env.VEXAL_CHROMIUM || "chromium", headless: true });
  const shown = [], pictured = [], loadedPictures = [];
  for (let run = 0; run < runs; run++) {
    const context = await browser.newContext({ viewport: { width: 412, height: 915 }, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Network.enable");
    await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    await cdp.send("Network.emulateNetworkConditions", FAST_3G);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    let pictures = 0;
    page.on("request", (r) => { if (/media\//.test(r.url()) && r.resourceType() === "image") pictures++; });
    const start = Date.now();
    await page.goto(url, { waitUntil: "commit" });
    await page.waitForFunction(() => { const f = document.getElementById("answer-1"); return f && f.checkVisibility(); }, null, { polling: "raf", timeout: 60000 });
    shown.push(Date.now() - start);
    await page.waitForFunction(() => { const i = document.querySelector("#question-1 img"); return i && i.complete && i.naturalWidth > 0; }, null, { polling: "raf", timeout: 60000 });
    pictured.push(Date.now() - start);
    await page.waitForLoadState("load");
    await page.waitForTimeout(500);
    loadedPictures.push(pictures);
    await context.close();
  }
  await browser.close();
  server.close();
  const page = folderBytes(dir), program = fs.statSync(exe).size;
  const own = ["vexal.js", "vexal.css", "index.html"].reduce((n, f) => n + fs.statSync(path.join(dir, f)).size, 0);
  console.log(`first question's field shown: median ${median(shown)} ms of ${runs} runs (${shown.join(", ")})`);
  console.log(`first question's picture shown: median ${median(pictured)} ms (${pictured.join(", ")})`);
  console.log(`pictures requested before any scrolling: ${median(loadedPictures)} of 96`);
  console.log(`page weight ${page} bytes, executable ${program} bytes: ratio ${(page / program).toFixed(3)}`);
  console.log(`engine.js ${fs.statSync(path.join(dir, "engine.js")).size} bytes; the page's own html, script and styles ${own} bytes`);
  console.log(`(Fast 3G adds ${FAST_3G.latency} ms to each request: the page and then its scripts make two in a row)`);
}
main().catch((e) => { console.error(e); process.exit(1); });
