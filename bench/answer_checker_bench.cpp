// judgeAnswer against the first checker (full distance tables and bubble sorts,
// kept as the tests' reference) and against one plain bit-parallel distance of
// the same pair: AnswerChecker/<impl>/<case>. Ends with the ratios.
//   impl: vexal (judgeAnswer), reference (the first checker), distance (editDistance alone)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "answer_checker_reference.h"
#include "median_reporter.h"
#include "evaluation/answer_checker.h"

namespace {

// 259 bytes in descending order: the bubble sort's longest run.
std::string descending(unsigned char top) {
    std::string s;
    for (int i = 0; i < 259; ++i) s += static_cast<char>(top - i * 90 / 259);
    return s;
}

std::string upper(std::string s) {
    upcaseAscii(&s[0]);
    return s;
}

struct Case {
    const char* name;
    std::string expected, typed;
};

std::vector<Case> cases() {
    std::string anagram = descending('z');
    std::string longPiece = descending('z').substr(0, 230);
    return {
        // Distinct texts of the same length: not equal, not an anagram, no piece
        // of the other, so every rule up to the likeness runs.
        {"worst259", descending('z'), descending('y')},
        {"anagram259", descending('z'), std::string(anagram.rbegin(), anagram.rend())},
        {"right259", upper(descending('z')), descending('z')},
        // 29 characters short and a piece: the distance cannot decide.
        {"piece259", descending('z'), longPiece},
        {"typical", "CHRISTOPHE COLOMB", "cristofe colomb"},
        {"right", "PARIS", "  paris "},
    };
}

const char* const kImpls[] = {"vexal", "reference", "distance"};

void run(benchmark::State& state, const Case* c, std::string impl) {
    const char* e = c->expected.c_str();
    const char* t = c->typed.c_str();
    if (judgeAnswer(e, t) != reference::judgeAnswer(e, t)) {
        state.SkipWithError("verdict differs from the reference");
        return;
    }
    if (impl == "vexal") {
        for (auto _ : state) benchmark::DoNotOptimize(judgeAnswer(e, t));
    } else if (impl == "reference") {
        for (auto _ : state) benchmark::DoNotOptimize(reference::judgeAnswer(e, t));
    } else {
        for (auto _ : state) benchmark::DoNotOptimize(editDistance(e, t));
    }
}

// The console output, then per case judgeAnswer's time over one distance's and
// the reference's time over judgeAnswer's, from the medians of the CPU time
// when repetitions ran (CPU time: a thread put aside by the machine's other
// work does not count).
class RatioReporter : public MedianReporter {
public:
    explicit RatioReporter(std::vector<Case> cases) : MedianReporter(Clock::Cpu), cases_(std::move(cases)) {}
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\njudgeAnswer / one editDistance of the same pair, and reference / judgeAnswer (median CPU time):\n");
        for (const Case& c : cases_) {
            double own = timeOf("vexal", c.name), dist = timeOf("distance", c.name), ref = timeOf("reference", c.name);
            if (own <= 0 || dist <= 0 || ref <= 0) continue;
            std::printf("ratio %-10s vexal/distance %5.2f  reference/vexal %6.0f  (vexal %8.1f ns, distance %8.1f ns)\n",
                        c.name, own / dist, ref / own, own, dist);
        }
    }

private:
    double timeOf(const char* impl, const char* name) const {
        return MedianReporter::timeOf(std::string("AnswerChecker/") + impl + "/" + name);
    }
    std::vector<Case> cases_;
};

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of the three implementations take turns, so that a change in
    // the machine's load weighs on all of them alike.
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    static const std::vector<Case> all = cases();
    for (const Case& c : all) {
        for (const char* impl : kImpls) {
            const std::string name = std::string("AnswerChecker/") + impl + "/" + c.name;
            benchmark::RegisterBenchmark(name.c_str(), run, &c, std::string(impl))->Unit(benchmark::kNanosecond);
        }
    }
    RatioReporter reporter(all);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
