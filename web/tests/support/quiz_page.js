// Drives the web player in Debian's chromium: the sample bundles that run.sh
// built, a local web server for what file:// cannot do (frames of a course
// platform, the service worker), real key presses, and the page read back.
"use strict";
const fs = require("node:fs");
const http = require("node:http");
const os = require("node:os");
const path = require("node:path");
const { pathToFileURL } = require("node:url");
const { chromium } = require("playwright-core");

const bundles = process.env.VEXAL_WEB_BUNDLES;
if (!bundles) throw new Error("VEXAL_WEB_BUNDLES is not set: run the tests through web/tests/run.sh");

function bundleDir(sample, form = "web") {
  return path.join(bundles, sample, form);
}

function launch() {
  return chromium.launch({ executablePath: process.env.VEXAL_CHROMIUM || "chromium", headless: true,
    args: ["--autoplay-policy=no-user-gesture-required", "--mute-audio"] });
}

// A copy of a bundle folder that a test may damage.
function copyBundle(sample, form = "web") {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vexal-web-"));
  fs.cpSync(bundleDir(sample, form), dir, { recursive: true });
  return dir;
}

const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css", ".json": "application/json",
  ".webmanifest": "application/manifest+json", ".png": "image/png", ".jpg": "image/jpeg", ".gif": "image/gif",
  ".wav": "audio/wav", ".mp3": "audio/mpeg", ".mp4": "video/mp4", ".webm": "video/webm", ".xml": "text/xml" };

// A static server of ROOT on 127.0.0.1; extra maps URL paths to texts served as they are.
function serve(root, extra = {}) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, "http://127.0.0.1");
    const name = decodeURIComponent(url.pathname);
    if (name in extra) {
      response.writeHead(200, { "content-type": TYPES[path.extname(name)] || "text/html; charset=utf-8" });
      response.end(extra[name]);
      return;
    }
    const file = path.join(root, path.normalize(name).replace(/^([/\\])+/, ""));
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "content-type": TYPES[path.extname(file).toLowerCase()] || "application/octet-stream" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    url: "http://127.0.0.1:" + server.address().port,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  })));
}

// The page has started when the loading line is gone.
async function waitStarted(page) {
  await page.waitForFunction(() => !document.getElementById("loading"), null, { timeout: 10000 });
}

async function openFile(context, file) {
  const page = await context.newPage();
  await page.goto(pathToFileURL(file).href);
  await waitStarted(page);
  return page;
}

function openBundle(context, sample, form = "web") {
  return openFile(context, path.join(bundleDir(sample, form), "index.html"));
}

// The keys of a French (AZERTY) keyboard that give a letter with an accent.
const FRENCH_KEYS = { "é": ["Digit2", 50], "è": ["Digit7", 55], "ç": ["Digit9", 57], "à": ["Digit0", 48], "ù": ["Quote", 222] };
const cdpSessions = new WeakMap();

// One key of a French keyboard, pressed and released, through the browser's input pipeline.
async function pressFrenchKey(page, ch) {
  if (!cdpSessions.has(page)) cdpSessions.set(page, await page.context().newCDPSession(page));
  const cdp = cdpSessions.get(page);
  const [code, keyCode] = FRENCH_KEYS[ch] || ["", 0];
  const key = { key: ch, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode };
  await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", ...key, text: ch, unmodifiedText: ch });
  await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
}

// Types TEXT into answer field RUNNING (1 for the first) with real keys, after
// a click into it, then leaves it by LEAVE: "Enter" judges it, "Tab" moves on,
// null leaves it as it is. Letters with accents are keys of their own, as on a
// French keyboard.
async function answer(target, running, text, leave = "Enter") {
  const page = typeof target.page === "function" ? target.page() : target;   // a frame or a page
  await target.click("#answer-" + running);
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Backspace");
  for (const ch of text) {
    if (/^[\x20-\x7e]$/.test(ch)) await page.keyboard.type(ch);
    else await pressFrenchKey(page, ch);
  }
  if (leave) await page.keyboard.press(leave);
}

// Everything the page shows that a player would read.
function readPage(page) {
  return page.evaluate(() => {
    const shown = (e) => e.checkVisibility();
    const problems = document.getElementById("problems");
    return {
      title: document.getElementById("title").textContent,
      score: document.getElementById("score").textContent,
      code: document.getElementById("code").textContent,
      fields: [...document.querySelectorAll("input.answer")].map((i) => i.value),
      verdicts: [...document.querySelectorAll(".verdict")].map((v) => v.textContent),
      shades: [...document.querySelectorAll(".verdict")].map((v) => getComputedStyle(v).backgroundColor),
      explanations: [...document.querySelectorAll(".card")].map((c) => { const e = c.querySelector(".reveal"); return !!e && shown(e); }),
      pictures: [...document.querySelectorAll(".card")].map((c) => { const i = c.querySelector("img.picture"); return i && shown(i) ? i.currentSrc || i.src : null; }),
      problems: shown(problems) ? problems.innerText : "",
    };
  });
}

module.exports = { bundleDir, launch, copyBundle, serve, openFile, openBundle, waitStarted, answer, readPage };
