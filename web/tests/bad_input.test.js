// Damaged bundles, a missing picture and a full localStorage: a clear French
// message on the page, the rest of the quiz playing, nothing typed lost.
"use strict";
const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");
const test = require("node:test");
const assert = require("node:assert/strict");
const { launch, copyBundle, openFile, openBundle, answer, readPage } = require("./support/quiz_page.js");

let browser;
test.before(async () => { browser = await launch(); });
test.after(() => browser.close());

function quizOf(dir) {
  const sandbox = { globalThis: {} };
  vm.runInNewContext(fs.readFileSync(path.join(dir, "quiz.js"), "utf8"), sandbox);
  return sandbox.globalThis.vexalQuiz || sandbox.vexalQuiz;
}

// Each case damages a copy of the text sample's folder and names what the page must say.
const DAMAGES = [
  { name: "quiz.js cut short", damage: (dir) => { const f = path.join(dir, "quiz.js"); const t = fs.readFileSync(f, "utf8"); fs.writeFileSync(f, t.slice(0, t.length >> 1)); },
    says: /quiz\.js\) est absent ou endommagé/, plays: false },
  { name: "quiz.js missing", damage: (dir) => fs.rmSync(path.join(dir, "quiz.js")), says: /quiz\.js\) est absent ou endommagé/, plays: false },
  { name: "engine.js missing", damage: (dir) => fs.rmSync(path.join(dir, "engine.js")), says: /moteur du quiz \(engine\.js\) est absent/, plays: false },
  { name: "engine.js garbled", damage: (dir) => { const f = path.join(dir, "engine.js"); const t = fs.readFileSync(f, "utf8"); fs.writeFileSync(f, t.replace(/[A-Za-z0-9+/]{200}/, (m) => m.split("").reverse().join(""))); },
    says: /moteur du quiz|endommagé/, plays: null },
  { name: "package bytes not base64", damage: (dir) => { const f = path.join(dir, "quiz.js"); fs.writeFileSync(f, fs.readFileSync(f, "utf8").replace(/(quizPackage"?\s*:\s*")/, "$1%%%")); },
    says: /endommagé/, plays: true },
  { name: "package bytes scrambled", damage: (dir) => {
      const f = path.join(dir, "quiz.js");
      fs.writeFileSync(f, fs.readFileSync(f, "utf8").replace(/(quizPackage"?\s*:\s*")([A-Za-z0-9+/]{40})/, (m, a, b) => a + b.split("").reverse().join("")));
    }, says: /Vexal : Erreur dans le décryptage/, plays: null },   // the player's own message, and what it then shows
];

test("a damaged web folder says so in French on the page and never hangs", async (t) => {
  for (const c of DAMAGES) {
    await t.test(c.name, async () => {
      const dir = copyBundle("capitales");
      c.damage(dir);
      const context = await browser.newContext();
      const errors = [];
      const page = await context.newPage();
      page.on("pageerror", (e) => errors.push(String(e)));
      await page.goto("file://" + path.join(dir, "index.html"));
      await page.waitForFunction(() => !document.getElementById("loading"), null, { timeout: 10000 });
      const now = await readPage(page);
      assert.match(now.problems, c.says);
      const fields = await page.locator("input.answer").count();
      if (c.plays === false) assert.equal(fields, 0);
      if (c.plays === true) {
        assert.ok(fields > 0, "the quiz the engine could open still plays");
        await answer(page, 1, "xyz");
        assert.notEqual((await readPage(page)).verdicts[0], "?");
      }
      await context.close();
      fs.rmSync(dir, { recursive: true, force: true });
    });
  }
});

test("a missing picture is said in its card and in the header, and the other flags still play", async () => {
  const dir = copyBundle("drapeaux");
  const picture = quizOf(dir).files.find((f) => f.question === 2 && f.role === "picture");
  fs.rmSync(path.join(dir, picture.src));
  const context = await browser.newContext();
  const page = await openFile(context, path.join(dir, "index.html"));
  await page.waitForSelector("#question-2 .file-problem");
  assert.match(await page.locator("#question-2 .file-problem").innerText(), /introuvable/);
  assert.match((await readPage(page)).problems, /image du quiz est introuvable.*question 2/);
  await answer(page, 1, "France");
  await answer(page, 2, "Italie");
  const now = await readPage(page);
  assert.deepEqual(now.verdicts.slice(0, 2), ["BRAVO", "BRAVO"]);
  assert.equal(now.score, "2 / 6");
  await context.close();
  fs.rmSync(dir, { recursive: true, force: true });
});

test("a full localStorage is said on screen and keeps what it held; room again, and the answers are kept", async () => {
  const context = await browser.newContext();
  const page = await openBundle(context, "capitales");
  await answer(page, 1, "Paris");
  const key = await page.evaluate(() => Object.keys(localStorage).find((k) => k.startsWith("vexal:")));
  const kept = await page.evaluate((k) => localStorage.getItem(k), key);
  await page.evaluate(() => {
    let chunk = "x".repeat(1 << 20), n = 0;
    while (chunk.length > 0) {
      try { localStorage.setItem("filler" + n++, chunk); } catch (e) { chunk = chunk.slice(0, chunk.length >> 1); }
    }
  });
  await answer(page, 2, "Rome");
  let now = await readPage(page);
  assert.match(now.problems, /stockage de ce navigateur est plein/);
  assert.equal(now.fields[1], "Rome");
  assert.equal(now.verdicts[1], "BRAVO");
  // What storage holds is an earlier whole save, never the answer it had no room for.
  const held = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), key));
  assert.equal(held.answers[0], JSON.parse(kept).answers[0]);
  assert.notEqual(held.answers[1], "Rome");
  await page.evaluate(() => { for (const k of Object.keys(localStorage)) if (k.startsWith("filler")) localStorage.removeItem(k); });
  await answer(page, 3, "Madrid");
  now = await readPage(page);
  assert.equal(now.problems, "");
  const stored = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), key));
  assert.deepEqual(stored.answers.slice(0, 3), ["Paris", "Rome", "Madrid"]);
  await context.close();
});

test("unreadable kept answers are set aside, not overwritten, and the quiz starts afresh", async () => {
  const context = await browser.newContext();
  const page = await openBundle(context, "capitales");
  const key = await page.evaluate(() => Object.keys(localStorage).find((k) => k.startsWith("vexal:")));
  await page.evaluate((k) => localStorage.setItem(k, "{pas du json"), key);
  await page.reload();
  await page.waitForFunction(() => !document.getElementById("loading"));
  assert.match((await readPage(page)).problems, /illisibles/);
  await answer(page, 1, "Paris");
  assert.equal(await page.evaluate((k) => localStorage.getItem(k + ":illisible"), key), "{pas du json");
  await context.close();
});
