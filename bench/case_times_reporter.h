#pragma once
// Console output, plus the real time of each run as times()["<case>"]["<kind>"] for
// benchmarks named "<case>/<kind>" (with repetitions, the median), so a program
// can print ratios between kinds when it finalizes.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class CaseTimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const std::string name = run.run_name.str();
            const size_t slash = name.rfind('/');
            times_[name.substr(0, slash)][name.substr(slash + 1)] = run.GetAdjustedRealTime();
        }
    }

protected:
    const std::map<std::string, std::map<std::string, double>>& times() const { return times_; }

private:
    std::map<std::string, std::map<std::string, double>> times_;
};

// Runs every registered benchmark, reporting through a fresh `Reporter`.
template <class Reporter>
void RunBenchmarksReportingWith(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
