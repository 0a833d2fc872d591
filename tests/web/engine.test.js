// engine.js (the WebAssembly build) against the native build: the verdicts of
// a corpus of pairs and the conversion of every UTF-16 unit, byte for byte,
// then what each example's packages, whole and damaged, and its web folder's
// quiz.js read as.
"use strict";
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const test = require("node:test");

const env = (name) => {
    const value = process.env[name];
    if (!value) throw new Error(`${name} is not set (the test runs from ctest)`);
    return value;
};

require(env("VEXAL_ENGINE_JS"));

// "-" or 4 hex digits per UTF-16 unit, as the native programs print texts.
function fromHex(hex) {
    let text = "";
    if (hex === "-") return text;
    for (let i = 0; i < hex.length; i += 4) text += String.fromCharCode(parseInt(hex.slice(i, i + 4), 16));
    return text;
}

test("every verdict of the corpus and every unit's conversion are the native build's", async () => {
    const engine = await VexalEngine.create();
    const lines = execFileSync(env("VEXAL_VERDICT_CORPUS"), { maxBuffer: 64 << 20 }).toString().split("\n");
    const wrong = [];
    let judged = 0;
    let units = null;
    for (const line of lines) {
        const [kind, ...fields] = line.split(" ");
        if (kind === "judge") {
            const [expected, typed, verdict] = fields.map(fromHex);
            const have = engine.judgeText(expected, typed);
            if (have !== verdict) wrong.push({ expected, typed, have, want: verdict });
            ++judged;
        } else if (kind === "units") {
            units = fromHex(fields[0]);
        }
    }
    assert.ok(judged > 20000, `only ${judged} pairs were read`);
    assert.deepEqual(wrong.slice(0, 5), []);
    assert.equal(units.length, 0xFFFF);
    let all = "";
    for (let u = 1; u <= 0xFFFF; ++u) all += String.fromCharCode(u);
    assert.equal(engine.playerText(all), units);
});

test("the field's text: best fit, '?' for the rest, cut at a NUL", async () => {
    const engine = await VexalEngine.create();
    const cases = [
        ["Élève cœur €", "Élève cœur €"],
        ["pāris Łódź", "paris Lódz"],
        ["ＡＢＣ", "ABC"],
        ["あ😀", "???"],
        ["paris\0xyz", "paris"],
        ["", ""],
    ];
    for (const [typed, want] of cases) assert.equal(engine.playerText(typed), want, typed);
    // Nothing is lost for length: a long paste comes back whole.
    const long = "é".repeat(100000);
    assert.equal(engine.playerText(long), long);
});

test("bad calls throw clear errors and leave the engine working", async () => {
    const engine = await VexalEngine.create();
    engine.open(null, null);
    const calls = [
        [() => engine.judge(0, 1, "x"), RangeError],
        [() => engine.judge(8, 1, "x"), RangeError],
        [() => engine.judge(1, 2, "x"), RangeError],
        [() => engine.judge(1.5, 1, "x"), TypeError],
        [() => engine.judge(1, 1, 42), TypeError],
        [() => engine.code(-1), RangeError],
        [() => engine.code(8), RangeError],
        [() => engine.open("quiz", null), TypeError],
        [() => engine.playerText(undefined), TypeError],
    ];
    for (const [call, type] of calls) assert.throws(call, type, String(call));
    assert.equal(engine.judge(7, 1, " test "), "BRAVO");
});

// Each example's packages as the native build reads them, against the engine.
const examples = ["capitales", "drapeaux", "mots", "formes"];
for (const name of examples) {
    test(`the ${name} example reads and judges as natively, whole and damaged`, async () => {
        const dir = path.join(env("VEXAL_WEB_TEST_DIR"), name);
        fs.rmSync(dir, { recursive: true, force: true });
        fs.mkdirSync(dir, { recursive: true });
        const source = path.join(env("VEXAL_SOURCE_DIR"), "examples", name, `${name}.quiz`);
        const probes = execFileSync(env("VEXAL_PACKAGE_PROBE"), [source, dir], { maxBuffer: 64 << 20 })
            .toString().trim().split("\n").map((line) => JSON.parse(line));
        assert.equal(probes.length, 7);
        const read = (file) => (fs.existsSync(file) ? new Uint8Array(fs.readFileSync(file)) : null);
        const engine = await VexalEngine.create();
        for (const probe of probes) {
            const opened = engine.open(read(path.join(dir, `${probe.case}.quiz.bin`)),
                                       read(path.join(dir, `${probe.case}.codes.bin`)));
            const quiz = opened.quiz;
            const what = `${name} ${probe.case}`;
            assert.deepEqual(opened.messages, probe.messages.map(([text, title]) => ({ text: fromHex(text), title: fromHex(title) })), what);
            const [kind, revealMode, answersPerQuestion, questionCount, colour] = probe.numbers;
            assert.deepEqual([quiz.kind, quiz.revealMode, quiz.answersPerQuestion, quiz.questionCount, quiz.background],
                             [kind, revealMode, answersPerQuestion, questionCount, "#" + colour.toString(16).padStart(6, "0")], what);
            assert.deepEqual([quiz.title, quiz.author, quiz.explanation, quiz.answerLabel1, quiz.answerLabel2,
                              quiz.creditLink, quiz.creditCaption], probe.texts.map(fromHex), what);
            assert.deepEqual(quiz.questions, probe.questions.map(([prompt, explanation], i) =>
                ({ number: i + 1, prompt: fromHex(prompt), explanation: fromHex(explanation) })), what);
            assert.deepEqual(probe.codes.map((_, found) => engine.code(found)), probe.codes.map(fromHex), what);
            for (const [question, field, typed, verdict] of probe.judged) {
                assert.equal(engine.judge(question, field, fromHex(typed)), fromHex(verdict), `${what} q${question}`);
            }
            if (probe.case === "whole") {
                assert.deepEqual(opened.messages, []);
                assert.ok(quiz.questionCount > 0 && probe.judged.some(([, , , v]) => fromHex(v) === "BRAVO"), what);
            } else if (probe.case !== "quiz-flipped") {  // a changed byte may still expand
                assert.notDeepEqual(opened.messages, [], what);
            }
        }

        // The web folder's quiz.js carries the same packages, and every file it lists.
        const folder = path.join(dir, "web");
        execFileSync(env("VEXAL_MAKE_WEB_BUNDLE"), [source, "--web", folder]);
        require(path.join(folder, "quiz.js"));
        const bundle = globalThis.vexalQuiz;
        assert.match(bundle.id, /^[0-9a-f]{16}$/);
        const fromBundle = engine.open(new Uint8Array(Buffer.from(bundle.quizPackage, "base64")),
                                       new Uint8Array(Buffer.from(bundle.codesPackage, "base64")));
        assert.deepEqual(fromBundle, engine.open(read(path.join(dir, "whole.quiz.bin")), read(path.join(dir, "whole.codes.bin"))));
        for (const file of bundle.files) {
            const bytes = file.src.startsWith("data:") ? Buffer.from(file.src.slice(file.src.indexOf(",") + 1), "base64")
                                                       : fs.readFileSync(path.join(folder, file.src));
            const head = file.swapped ? bytes.subarray(0, 4).map((b) => ((b & 15) << 4) | (b >> 4)) : bytes.subarray(0, 4);
            const magic = { "image/jpeg": [0xFF, 0xD8], "image/png": [0x89, 0x50], "image/gif": [0x47, 0x49],
                            "audio/wav": [0x52, 0x49], "audio/mpeg": [0x49, 0x44], "video/x-msvideo": [0x52, 0x49],
                            "video/x-ms-wmv": [0x30, 0x26], "video/mpeg": [0x00, 0x00] }[file.type];
            assert.ok(magic, `${file.src}: type ${file.type}`);
            assert.deepEqual([...head.subarray(0, 2)], magic, file.src);
        }
        const roles = new Set(bundle.files.map((f) => f.role));
        assert.deepEqual([...roles].sort(), { capitales: [], drapeaux: ["answer", "picture"], mots: ["media"],
                                              formes: ["media"] }[name]);
    });
}
