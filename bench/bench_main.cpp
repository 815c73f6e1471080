// velmora-bench: Google Benchmark's own flags, with repetitions by default,
// and after the table one line per figure as a multiple of the floor.
#include "bench/bench_registry.h"
#include "bench/bench_setup.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

double ToNs(double value, benchmark::TimeUnit unit) {
    switch (unit) {
        case benchmark::kSecond: return value * 1e9;
        case benchmark::kMillisecond: return value * 1e6;
        case benchmark::kMicrosecond: return value * 1e3;
        default: return value;
    }
}

// A run that failed or was skipped has no time to keep. Google Benchmark 1.8
// replaced the run's error_occurred with skipped; either is read.
template <typename Run>
auto Unmeasured(const Run& run, int) -> decltype(run.error_occurred, bool()) {
    return run.error_occurred;
}
template <typename Run>
auto Unmeasured(const Run& run, long) -> decltype(run.skipped, bool()) {
    return static_cast<int>(run.skipped) != 0;
}

// Keeps each benchmark's CPU time per iteration: the median of the
// repetitions when there are any, else the single run. CPU time, because on
// a shared machine a preempted iteration would otherwise count the wait.
class FloorReporter : public benchmark::ConsoleReporter {
public:
    // Given its own reporter, the library no longer decides about colour.
    FloorReporter() : ConsoleReporter(::isatty(1) ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (Unmeasured(run, 0)) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string name = run.run_name.str();
            if (!ns_.count(name)) order_.push_back(name);
            if (median || !fromMedian_[name])
                ns_[name] = ToNs(run.GetAdjustedCPUTime(), run.time_unit);
            fromMedian_[name] = fromMedian_[name] || median;
        }
    }

    void PrintSummary() const {
        const auto floor = ns_.find(kFloorName);
        std::printf("\nmedian CPU time per iteration, and as a multiple of the floor (%s):\n",
                    kFloorName);
        for (const std::string& name : order_) {
            const double ns = ns_.at(name);
            if (floor != ns_.end() && floor->second > 0)
                std::printf("%s: %.0f ns, %.2f x floor\n", name.c_str(), ns, ns / floor->second);
            else
                std::printf("%s: %.0f ns\n", name.c_str(), ns);
        }
    }

private:
    std::vector<std::string> order_;
    std::map<std::string, double> ns_;
    std::map<std::string, bool> fromMedian_;
};

}  // namespace

int main(int argc, char** argv) {
    // Defaults first, so that the same flags given on the command line win.
    std::vector<char*> args{argv[0]};
    char repetitions[] = "--benchmark_repetitions=9";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    char minTime[] = "--benchmark_min_time=0.1";
    args.insert(args.end(), {repetitions, aggregates, minTime});
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;

    RegisterFloorBenchmark();
    RegisterFrameBenchmarks();
    RegisterKitBenchmarks();
    RegisterKeyScriptBenchmarks();

    FloorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    BenchKitEnd();
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
