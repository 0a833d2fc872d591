// The SCORM package inside a test frame that gives it scorm-again's SCORM 1.2
// API, as a course platform does: score, status and suspend data arrive, and a
// second launch with that suspend data brings the answers back.
"use strict";
const fs = require("node:fs");
const test = require("node:test");
const assert = require("node:assert/strict");
const { launch, bundleDir, serve, answer, readPage, waitStarted } = require("./support/quiz_page.js");

const SCORM12 = fs.readFileSync(require("node:path").join(__dirname, "node_modules/scorm-again/dist/scorm12.js"), "utf8");
// The platform's page: the API on the window, the course in a frame; ?resume= preloads
// suspend data, ?learner= the learner's id.
const LMS = `<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><title>Plateforme</title>
<script src="/scorm12.js"></script>
<script>
  window.API = new Scorm12API({ logLevel: 5, autocommit: false });
  const launch = new URLSearchParams(location.search);
  API.loadFromJSON({ core: { student_id: launch.get("learner") || "eleve-a" } });
  if (launch.has("resume")) API.loadFromJSON({ suspend_data: launch.get("resume") });
  window.calls = [];
  for (const name of ["LMSInitialize", "LMSCommit", "LMSFinish"]) API.on(name, () => calls.push(name));
</script></head>
<body><iframe id="course" title="Le cours" src="/index.html" width="1000" height="700"></iframe></body></html>`;

let browser, server, textServer;
test.before(async () => {
  browser = await launch();
  server = await serve(bundleDir("formes", "scorm"), { "/lms.html": LMS, "/scorm12.js": SCORM12 });
  textServer = await serve(bundleDir("capitales", "scorm"), { "/lms.html": LMS, "/scorm12.js": SCORM12 });
});
test.after(async () => { await browser.close(); await server.close(); await textServer.close(); });

async function launchCourse(context, resume, site = server, learner = "eleve-a") {
  const page = await context.newPage();
  const query = new URLSearchParams({ learner });
  if (resume !== undefined) query.set("resume", resume);
  await page.goto(site.url + "/lms.html?" + query);
  const course = await (await page.waitForSelector("#course")).contentFrame();
  await waitStarted(course);
  return { page, course };
}

const lmsValue = (page, name) => page.evaluate((n) => API.LMSGetValue(n), name);

test("score, status and suspend data reach the platform, and a second launch resumes", async () => {
  const context = await browser.newContext();
  const { page, course } = await launchCourse(context);
  assert.equal(await lmsValue(page, "cmi.core.lesson_status"), "incomplete");
  assert.ok((await page.evaluate(() => calls)).includes("LMSInitialize"));
  await answer(course, 1, "cercle");
  await answer(course, 2, "rouge");
  await answer(course, 3, "carré");
  assert.equal(await lmsValue(page, "cmi.core.score.raw"), "1");
  assert.equal(await lmsValue(page, "cmi.core.score.min"), "0");
  assert.equal(await lmsValue(page, "cmi.core.score.max"), "6");
  assert.equal(await lmsValue(page, "cmi.core.lesson_status"), "incomplete");
  const suspend = await lmsValue(page, "cmi.suspend_data");
  assert.ok(suspend.length > 0 && suspend.length <= 4096, "have " + suspend);
  assert.ok((await page.evaluate(() => calls)).includes("LMSCommit"));

  // A new browser (nothing in its storage) launched with that suspend data.
  const elsewhere = await browser.newContext();
  const second = await launchCourse(elsewhere, suspend);
  const restored = await readPage(second.course);
  assert.deepEqual(restored.fields.slice(0, 3), ["cercle", "rouge", "carré"]);
  assert.deepEqual(restored.verdicts.slice(0, 3), ["BRAVO", "BRAVO", "BRAVO"]);
  assert.equal(restored.score, "1 / 6");
  await elsewhere.close();

  // Leaving the course finishes the session.
  await course.goto("about:blank");
  assert.ok((await page.evaluate(() => calls)).includes("LMSFinish"));
  await context.close();
});

test("every question found reports passed", async () => {
  const context = await browser.newContext();
  const { page, course } = await launchCourse(context);
  const answers = ["cercle", "rouge", "carré", "bleu", "triangle", "vert", "losange", "jaune"];
  const rest = await course.evaluate(() => [...document.querySelectorAll("input.answer")].length);
  assert.equal(rest, 12);
  for (let i = 0; i < answers.length; i++) await answer(course, i + 1, answers[i]);
  assert.equal(await lmsValue(page, "cmi.core.score.raw"), "4");
  // The last two films' answers are read from the sample's source.
  const source = fs.readFileSync(require("node:path").join(process.env.VEXAL_ROOT, "examples/formes/formes.quiz"), "utf8");
  const all = [...source.matchAll(/^answer: (.*)$/gm)].map((m) => m[1]);
  for (let i = 8; i < 12; i++) await answer(course, i + 1, all[i]);
  assert.equal(await lmsValue(page, "cmi.core.score.raw"), "6");
  assert.equal(await lmsValue(page, "cmi.core.lesson_status"), "passed");
  await context.close();
});

test("opened alone, without a platform, the package plays as the web page", async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(server.url + "/index.html");
  await waitStarted(page);
  await answer(page, 1, "cercle");
  const now = await readPage(page);
  assert.equal(now.verdicts[0], "BRAVO");
  assert.equal(now.problems, "");
  await context.close();
});

test("answers longer than the platform keeps are cut to fit its 4096 characters, the longest first", async () => {
  const context = await browser.newContext();
  const { page, course } = await launchCourse(context, undefined, textServer);
  await answer(course, 1, "Paris");
  await answer(course, 2, "Rome" + " et encore".repeat(40), null);   // 404 characters, spread by F1 to the 10 others
  await course.page().keyboard.press("F1");
  const suspend = await lmsValue(page, "cmi.suspend_data");
  assert.ok(suspend.length <= 4096, "have " + suspend.length);
  const kept = JSON.parse(suspend);
  assert.equal(kept[0], "Paris");
  assert.ok(kept.slice(1).every((a) => a.startsWith("Rome et encore")), "have " + kept);
  const elsewhere = await browser.newContext();
  const second = await launchCourse(elsewhere, suspend, textServer);
  const restored = await readPage(second.course);
  assert.equal(restored.fields[0], "Paris");
  assert.equal(restored.score, "1 / 12");
  await elsewhere.close();
  await context.close();
});

test("on a shared computer another learner of the platform does not get the first one's answers", async () => {
  const context = await browser.newContext();
  const first = await launchCourse(context);
  await answer(first.course, 1, "cercle");
  await first.page.close();
  const again = await launchCourse(context);   // the same learner, the platform's suspend data lost
  assert.equal((await readPage(again.course)).fields[0], "cercle");
  const other = await launchCourse(context, undefined, server, "eleve-b");
  const theirs = await readPage(other.course);
  assert.ok(theirs.fields.every((f) => f === ""), "have " + theirs.fields);
  await context.close();
});
