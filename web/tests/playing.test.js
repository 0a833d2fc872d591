// Playing the four sample quizzes from disk with real key presses: verdicts and
// their colours, score and code, reveals, "Cacher", F1, accents, and reload.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { launch, openBundle, answer, readPage } = require("./support/quiz_page.js");

const SHADE = { "BRAVO": "rgb(0, 255, 0)", "FAUX": "rgb(255, 0, 0)", "Anagramme": "rgb(255, 100, 0)", "Quasiment": "rgb(255, 203, 38)",
  "Presque": "rgb(255, 203, 38)", "Trop court": "rgb(255, 203, 38)", "Trop long": "rgb(255, 203, 38)" };

let browser;
test.before(async () => { browser = await launch(); });
test.after(() => browser.close());

// The question's picture box shows its answer picture, decoded.
function answerPictureShown(page, q) {
  return page.waitForFunction((n) => {
    const img = document.querySelector(`#question-${n} img.picture`);
    return img.alt.startsWith("Image-réponse") && img.complete && img.naturalWidth > 0 && img.checkVisibility();
  }, q, { timeout: 5000 });
}

async function fresh(sample) {
  const context = await browser.newContext();
  const page = await openBundle(context, sample);
  return { context, page };
}

// Each step: answer field, typed text, how the field is left, then the verdict of
// that field, the score and the code the header shows afterwards.
const PLAYS = [
  { sample: "capitales", title: "Capitales d'Europe", total: 12, steps: [
    [1, "Paris", "Enter", "BRAVO", "1 / 12", "E"],
    [2, "Rom", "Tab", "Quasiment", "1 / 12", "E"],
    [3, "Lyon", "Enter", "FAUX", "1 / 12", "E"],
    [4, "Lisbonen", "Enter", "Anagramme", "1 / 12", "E"],
    [2, "  rome ", "Enter", "BRAVO", "2 / 12", "EU"],
    [1, "Pariss", "Enter", "Quasiment", "1 / 12", "E"],
    [1, "", "Enter", "?", "1 / 12", "E"],
  ] },
  { sample: "drapeaux", title: "Drapeaux du monde", total: 6, steps: [
    [6, "Suede", "Enter", "Quasiment", "0 / 6", ""],
    [6, "Suède", "Enter", "BRAVO", "1 / 6", ""],
    [1, "FRANCE", "Tab", "BRAVO", "2 / 6", ""],
  ] },
  { sample: "formes", title: "Formes et couleurs", total: 6, steps: [
    [1, "cercle", "Enter", "BRAVO", "0 / 6", ""],
    [2, "bleu", "Enter", "FAUX", "0 / 6", ""],
    [2, "rouge", "Enter", "BRAVO", "1 / 6", "1 sur 6"],
    [3, "carré", "Enter", "BRAVO", "1 / 6", "1 sur 6"],
    [4, "bleu", "Enter", "BRAVO", "2 / 6", "2 sur 6"],
  ] },
  { sample: "mots", title: "Mots à l'oreille", total: 6, steps: [
    [3, "ecureuil", "Enter", "Quasiment", "0 / 6", ""],
    [3, "écureuil", "Enter", "BRAVO", "1 / 6", ""],
    [6, "herisson", "Enter", "Quasiment", "1 / 6", ""],
  ] },
];

test("each sample judges, colours and counts as the player does", async (t) => {
  for (const play of PLAYS) {
    await t.test(play.sample, async () => {
      const { context, page } = await fresh(play.sample);
      const start = await readPage(page);
      assert.equal(start.title, play.title);
      assert.equal(start.score, "0 / " + play.total);
      assert.equal(start.problems, "");
      assert.ok(start.verdicts.every((v) => v === "?"), "have " + start.verdicts);
      for (const [field, typed, leave, verdict, score, code] of play.steps) {
        await answer(page, field, typed, leave);
        const now = await readPage(page);
        const what = `${play.sample}: field ${field} typed ${JSON.stringify(typed)}`;
        assert.equal(now.verdicts[field - 1], verdict, what);
        assert.equal(now.score, score, what);
        assert.equal(now.code.trim(), code, what);
        if (SHADE[verdict]) assert.equal(now.shades[field - 1], SHADE[verdict], what);
      }
      await context.close();
    });
  }
});

test("typing alone judges nothing; leaving the field or Enter does, and Enter keeps the focus", async () => {
  const { context, page } = await fresh("capitales");
  await answer(page, 1, "Paris", null);
  assert.equal((await readPage(page)).verdicts[0], "?");
  await page.keyboard.press("Enter");
  assert.equal((await readPage(page)).verdicts[0], "BRAVO");
  assert.equal(await page.evaluate(() => document.activeElement.id), "answer-1");
  await answer(page, 2, "Rome", null);
  await page.click("#title");
  assert.equal((await readPage(page)).verdicts[1], "BRAVO");
  await context.close();
});

test("a letter composed with a dead key reaches the checker as the letter", async () => {
  const { context, page } = await fresh("mots");
  const cdp = await context.newCDPSession(page);
  await page.click("#answer-6");
  await page.keyboard.type("h");
  await cdp.send("Input.imeSetComposition", { text: "´", selectionStart: 1, selectionEnd: 1 });
  await cdp.send("Input.insertText", { text: "é" });
  await page.keyboard.type("risson");
  await page.keyboard.press("Enter");
  const now = await readPage(page);
  assert.equal(now.fields[5], "hérisson");
  assert.equal(now.verdicts[5], "BRAVO");
  await context.close();
});

test("explanation and answer picture appear when a flag is found, and the explanation goes when it is made wrong", async () => {
  const { context, page } = await fresh("drapeaux");
  const before = await readPage(page);
  assert.deepEqual(before.explanations, [false, false, false, false, false, false]);
  await answer(page, 1, "France");
  await answerPictureShown(page, 1);
  let now = await readPage(page);
  assert.deepEqual(now.explanations, [true, false, false, false, false, false]);
  assert.match(await page.locator("#question-1 .reveal").innerText(), /1794/);
  await answer(page, 1, "Francs");
  now = await readPage(page);
  assert.deepEqual(now.explanations, [false, false, false, false, false, false]);
  await answerPictureShown(page, 1);   // the answer picture stays
  await context.close();
});

test("Cacher hides the pictures of solved flags and brings them back", async () => {
  const { context, page } = await fresh("drapeaux");
  await answer(page, 1, "France");
  await answer(page, 2, "Itali");   // near miss: not solved
  const hide = page.getByLabel("Cacher");
  await hide.check();
  let now = await readPage(page);
  assert.equal(now.pictures[0], null);
  assert.equal(now.explanations[0], false);
  assert.notEqual(now.pictures[1], null);
  const below = await page.locator("#answer-2").boundingBox();
  await answer(page, 2, "Italie");   // solved while the box is checked: hidden at once
  now = await readPage(page);
  assert.equal(now.pictures[1], null);
  assert.ok((await page.locator("#answer-2").boundingBox()).y < below.y, "the answers move up");
  await answer(page, 2, "Italia");   // made wrong again: a solved question stays hidden
  assert.equal((await readPage(page)).pictures[1], null);
  await hide.uncheck();
  now = await readPage(page);
  assert.notEqual(now.pictures[0], null);
  assert.notEqual(now.pictures[1], null);
  assert.equal(now.explanations[0], true);
  await context.close();
});

test("the explanations of an end-reveal quiz come all at once, and a wrong answer takes its own away", async () => {
  const { context, page } = await fresh("mots");
  const words = ["grenouille", "papillon", "écureuil", "citrouille", "parapluie", "hérisson"];
  for (let i = 0; i < 5; i++) await answer(page, i + 1, words[i]);
  assert.deepEqual((await readPage(page)).explanations, [false, false, false, false, false, false]);
  await answer(page, 6, words[5]);
  let now = await readPage(page);
  assert.equal(now.score, "6 / 6");
  assert.deepEqual(now.explanations, [true, true, true, true, true, true]);
  await answer(page, 2, "papilon");
  now = await readPage(page);
  assert.deepEqual(now.explanations, [true, false, true, true, true, true]);
  assert.equal(now.score, "5 / 6");
  await context.close();
});

test("F1 puts the field's text into every field not yet right and judges them", async () => {
  const { context, page } = await fresh("capitales");
  await answer(page, 1, "Paris");
  await answer(page, 3, "Madrid", null);
  await page.keyboard.press("F1");
  const now = await readPage(page);
  assert.equal(now.fields[0], "Paris");
  assert.ok(now.fields.slice(1).every((f) => f === "Madrid"), "have " + now.fields);
  assert.equal(now.verdicts[2], "BRAVO");
  assert.equal(now.verdicts[1], "FAUX");
  assert.equal(now.score, "2 / 12");
  assert.equal(await page.evaluate(() => document.activeElement.id), "answer-3");
  await context.close();
});

test("a reload brings back every answer, judged, with score, code and reveals", async () => {
  const { context, page } = await fresh("drapeaux");
  await answer(page, 1, "France");
  await answer(page, 2, "Italy");
  await answer(page, 3, "Allemagne", null);   // typed, never left: kept all the same
  const before = await readPage(page);
  await page.reload();
  await page.waitForFunction(() => !document.getElementById("loading"));
  await answerPictureShown(page, 3);
  const after = await readPage(page);
  assert.deepEqual(after.fields, before.fields);
  assert.deepEqual(after.verdicts.slice(0, 3), ["BRAVO", "Presque", "BRAVO"]);
  assert.equal(after.score, "2 / 6");
  assert.deepEqual(after.explanations, [true, false, true, false, false, false]);
  const stored = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("vexal:")));
  assert.equal(stored.length, 1, "one key for this quiz: have " + stored);
  assert.match(stored[0], /^vexal:[0-9a-f]{16}$/);
  // A second quiz in the same browser keeps its own answers.
  const other = await openBundle(context, "capitales");
  assert.ok((await readPage(other)).fields.every((f) => f === ""));
  await context.close();
});

test("the one-file form plays as the folder does", async () => {
  const { context, page } = await fresh("capitales");
  await page.goto(page.url().replace(/web\/index\.html$/, "single.html"));
  await page.waitForFunction(() => !document.getElementById("loading"));
  await answer(page, 1, "Paris");
  const now = await readPage(page);
  assert.equal(now.verdicts[0], "BRAVO");
  assert.equal(now.problems, "");
  await context.close();
});
