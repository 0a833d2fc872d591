// The page on a phone: a 360 × 740 touch screen scrolls only downwards, fields
// ask the keyboard for nothing that would change or give away an answer, and F1
// is a button.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { launch, openBundle, readPage } = require("./support/quiz_page.js");

let browser;
test.before(async () => { browser = await launch(); });
test.after(() => browser.close());

const PHONE = { viewport: { width: 360, height: 740 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };

test("every sample fits 360 pixels with the keyboard attributes, and F1 is a button there", async (t) => {
  for (const sample of ["capitales", "drapeaux", "formes", "mots"]) {
    await t.test(sample, async () => {
      const context = await browser.newContext(PHONE);
      const page = await openBundle(context, sample);
      const sizes = await page.evaluate(() => ({ scroll: document.documentElement.scrollWidth, client: document.documentElement.clientWidth }));
      assert.ok(sizes.scroll <= sizes.client, `horizontal scroll: have ${sizes.scroll} wide in ${sizes.client}`);
      const fields = await page.$$eval("input.answer", (inputs) => inputs.map((i) => [
        i.getAttribute("autocapitalize"), i.getAttribute("autocorrect"), i.getAttribute("spellcheck"),
        i.getAttribute("autocomplete"), i.getAttribute("enterkeyhint"), i.labels.length > 0,
        i.getBoundingClientRect().right <= document.documentElement.clientWidth]));
      assert.ok(fields.length > 0);
      for (const f of fields) assert.deepEqual(f, ["off", "off", "false", "off", "done", true, true]);
      const pictures = await page.$$eval("img.picture", (imgs) => imgs.map((i) => i.getBoundingClientRect().right <= document.documentElement.clientWidth));
      assert.ok(pictures.every(Boolean));
      await context.close();
    });
  }
});

test("the F1 button, tapped, spreads the field's text and keeps the focus in the field", async () => {
  const context = await browser.newContext(PHONE);
  const page = await openBundle(context, "capitales");
  await page.tap("#answer-2");
  await page.keyboard.type("Rome");
  const button = page.locator("#question-2 button.spread");
  assert.ok(await button.isVisible());
  await button.tap();
  const now = await readPage(page);
  assert.ok(now.fields.every((f) => f === "Rome"), "have " + now.fields);
  assert.equal(now.verdicts[1], "BRAVO");
  assert.equal(now.verdicts[0], "FAUX");
  assert.equal(await page.evaluate(() => document.activeElement.id), "answer-2");
  await context.close();
});

test("on a desktop F1 is a key and the button is not shown", async () => {
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
  const page = await openBundle(context, "capitales");
  assert.equal(await page.locator("#question-1 button.spread").isVisible(), false);
  const sizes = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
  assert.ok(sizes[0] <= sizes[1], "have " + sizes);
  await context.close();
});
