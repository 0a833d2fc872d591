// Sounds and films: "Lecture" plays the question's own file, "Arrêt" stops it
// and rewinds, and one plays at a time.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { launch, openBundle } = require("./support/quiz_page.js");

let browser;
test.before(async () => { browser = await launch(); });
test.after(() => browser.close());

const mediaState = (page, q) => page.$eval(`#question-${q} .media`, (m) => ({ paused: m.paused, time: m.currentTime, src: m.currentSrc }));

test("a sound plays and stops, and starting another stops the first", async () => {
  const context = await browser.newContext();
  const page = await openBundle(context, "mots");
  await page.getByRole("button", { name: "Lecture de la question 1" }).click();
  await page.waitForFunction(() => document.querySelector("#question-1 .media").currentTime > 0.05);
  let one = await mediaState(page, 1);
  assert.equal(one.paused, false);
  assert.match(one.src, /mot1|media/);
  await page.getByRole("button", { name: "Lecture de la question 2" }).click();
  await page.waitForFunction(() => document.querySelector("#question-2 .media").currentTime > 0.05);
  one = await mediaState(page, 1);
  assert.deepEqual([one.paused, one.time], [true, 0]);
  await page.getByRole("button", { name: "Arrêt de la question 2" }).click();
  const two = await mediaState(page, 2);
  assert.deepEqual([two.paused, two.time], [true, 0]);
  await context.close();
});

test("a film either plays and stops, or says plainly that this browser cannot read it", async () => {
  const context = await browser.newContext();
  const page = await openBundle(context, "formes");
  const count = await page.locator(".card").count();
  for (let q = 1; q <= count; q++) {
    await page.getByRole("button", { name: "Lecture de la question " + q }).click();
    const outcome = await page.waitForFunction((n) => {
      const card = document.getElementById("question-" + n);
      if (card.querySelector(".file-problem")) return "problem";
      return card.querySelector(".media").currentTime > 0.05 ? "playing" : null;
    }, q, { timeout: 5000 }).then((h) => h.jsonValue());
    if (outcome === "playing") {
      await page.getByRole("button", { name: "Arrêt de la question " + q }).click();
      const state = await mediaState(page, q);
      assert.deepEqual([state.paused, state.time], [true, 0]);
    } else {
      assert.match(await page.locator(`#question-${q} .file-problem`).innerText(), /ne sait pas lire le film/);
    }
  }
  await context.close();
});
