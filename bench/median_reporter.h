// A console reporter that also keeps each benchmark's time, the median when
// repetitions ran, else the single run's, for benchmarks that print ratios
// between implementations once everything has run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class MedianReporter : public benchmark::ConsoleReporter {
public:
    enum class Clock { Real, Cpu };
    explicit MedianReporter(Clock clock) : clock_(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = r.run_name.function_name;
            const double time = clock_ == Clock::Cpu ? r.GetAdjustedCPUTime() : r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                median_[name] = time;
            else if (r.run_type == Run::RT_Iteration)
                single_[name] = time;
        }
    }

protected:
    // The time of benchmark `name`, 0 when it did not run.
    double timeOf(const std::string& name) const {
        auto m = median_.find(name);
        if (m != median_.end()) return m->second;
        auto s = single_.find(name);
        return s != single_.end() ? s->second : 0;
    }

private:
    Clock clock_;
    std::map<std::string, double> median_, single_;
};
