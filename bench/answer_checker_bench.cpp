// judgeAnswer at the 259-character limit, where a call does the most work: two
// full distance tables and two bubble sorts of reversed texts.
#include <benchmark/benchmark.h>

#include <string>

#include "evaluation/answer_checker.h"

namespace {

// 259 bytes in descending order: the bubble sort's longest run.
std::string descending(unsigned char top) {
    std::string s;
    for (int i = 0; i < 259; ++i) s += static_cast<char>(top - i * 90 / 259);
    return s;
}

void judgeWorstCase(benchmark::State& state) {
    // Distinct texts of the same length: not equal, not an anagram, no piece of
    // the other, so every rule up to the likeness runs.
    std::string expected = descending('z');
    std::string typed = descending('y');
    for (auto _ : state) benchmark::DoNotOptimize(judgeAnswer(expected.c_str(), typed.c_str()));
}
BENCHMARK(judgeWorstCase);

void judgeAnagramAtLimit(benchmark::State& state) {
    std::string expected = descending('z');
    std::string typed(expected.rbegin(), expected.rend());
    for (auto _ : state) benchmark::DoNotOptimize(judgeAnswer(expected.c_str(), typed.c_str()));
}
BENCHMARK(judgeAnagramAtLimit);

void editDistanceAtLimit(benchmark::State& state) {
    std::string a(259, 'A'), b(259, 'B');
    for (auto _ : state) benchmark::DoNotOptimize(editDistance(a.c_str(), b.c_str()));
}
BENCHMARK(editDistanceAtLimit);

void judgeTypical(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(judgeAnswer("CHRISTOPHE COLOMB", "cristofe colomb"));
}
BENCHMARK(judgeTypical);

}  // namespace

BENCHMARK_MAIN();
