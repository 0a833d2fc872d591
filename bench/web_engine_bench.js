// One verdict through engine.js (WebAssembly, in Node) against the native
// checker (answer_checker_bench's vexal/<case>), on the typical pair and the
// 259-character worst case, and the engine file's size. The figures come from
// scripts/bench.sh; with --quick (the test suite) it only proves it runs.
//   node bench/web_engine_bench.js ENGINE.js ANSWER_CHECKER_BENCH [--quick]
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const [enginePath, nativeBench, mode] = process.argv.slice(2);
if (!enginePath || !nativeBench) {
    console.error("usage: node web_engine_bench.js ENGINE.js ANSWER_CHECKER_BENCH [--quick]");
    process.exit(2);
}
const quick = mode === "--quick";
require(enginePath);

// The pairs of answer_checker_bench.cpp of the same names.
function descending(top) {
    let s = "";
    for (let i = 0; i < 259; ++i) s += String.fromCharCode(top - Math.floor(i * 90 / 259));
    return s;
}
const cases = {
    typical: ["CHRISTOPHE COLOMB", "cristofe colomb"],
    worst259: [descending(122), descending(121)],
};

// Median nanoseconds per verdict over 9 runs, each long enough to time.
function timeVerdict(engine, expected, typed) {
    const runs = [];
    const iterations = quick ? 10 : 20000;
    for (let r = 0; r < (quick ? 1 : 9); ++r) {
        const start = process.hrtime.bigint();
        for (let i = 0; i < iterations; ++i) engine.judgeText(expected, typed);
        runs.push(Number(process.hrtime.bigint() - start) / iterations);
    }
    runs.sort((a, b) => a - b);
    return runs[Math.floor(runs.length / 2)];
}

function nativeTimes() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vexal-bench-"));
    const json = path.join(dir, "native.json");
    execFileSync(nativeBench, ["--benchmark_filter=^AnswerChecker/vexal/(typical|worst259)$",
        `--benchmark_out=${json}`, "--benchmark_out_format=json",
        quick ? "--benchmark_min_time=0.01" : "--benchmark_repetitions=9", "--benchmark_report_aggregates_only=true"],
        { stdio: "ignore" });
    const report = JSON.parse(fs.readFileSync(json, "utf8"));
    fs.rmSync(dir, { recursive: true, force: true });
    const times = {};
    for (const b of report.benchmarks) {
        const name = b.run_name.split("/").pop();
        if (b.aggregate_name === "median" || (quick && !b.aggregate_name)) {
            times[name] = b.real_time * { ns: 1, us: 1e3, ms: 1e6 }[b.time_unit];
        }
    }
    return times;
}

(async () => {
    const engine = await VexalEngine.create();
    const native = nativeTimes();
    for (const [name, [expected, typed]] of Object.entries(cases)) {
        engine.judgeText(expected, typed);  // warm up
        const web = timeVerdict(engine, expected, typed);
        const ratio = web / native[name];
        console.log(`${name.padEnd(9)} engine ${web.toFixed(0).padStart(6)} ns   native ${native[name].toFixed(0).padStart(6)} ns   ` +
                    `ratio ${ratio.toFixed(2)} (goal 1.5 or less)`);
        if (!(web > 0) || !(native[name] > 0)) process.exit(1);
    }
    const size = fs.statSync(enginePath).size;
    console.log(`engine.js ${size} bytes (goal 65536 or less)`);
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
