// axe-core on every sample, before and after answers: no WCAG 2.1 A or AA fault.
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const { launch, openBundle, answer } = require("./support/quiz_page.js");

const AXE = require.resolve("axe-core/axe.min.js");
const WRONG = { capitales: "Lyon", drapeaux: "Itali", formes: "cercl", mots: "grenouille" };

let browser;
test.before(async () => { browser = await launch(); });
test.after(() => browser.close());

async function violations(page) {
  await page.addScriptTag({ path: AXE });
  const result = await page.evaluate(() => axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] } }));
  return result.violations.map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`);
}

test("no WCAG 2.1 A/AA violation on any sample", async (t) => {
  for (const sample of Object.keys(WRONG)) {
    await t.test(sample, async () => {
      const context = await browser.newContext();
      const page = await openBundle(context, sample);
      assert.deepEqual(await violations(page), []);
      await answer(page, 1, WRONG[sample]);
      await answer(page, 2, "x");
      assert.deepEqual(await violations(page), []);
      await context.close();
    });
  }
});

test("at 200 % zoom the page still fits its width", async () => {
  const context = await browser.newContext({ viewport: { width: 640, height: 480 } });
  const page = await openBundle(context, "drapeaux");
  await page.evaluate(() => { document.documentElement.style.fontSize = "200%"; });
  const sizes = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
  assert.ok(sizes[0] <= sizes[1], "have " + sizes);
  await context.close();
});
