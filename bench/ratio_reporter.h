#pragma once

// The benchmarks' console output followed by a summary of ratios between their figures.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tallyrook::bench {

// Console output that also keeps every run's real time (in the unit its benchmark reports in)
// and, once all have run, hands them to a summary that prints the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    using Summary = std::function<void(const RatioReporter&)>;

    explicit RatioReporter(Summary summary) : summary_(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        summary_(*this);
    }

    // The real time of the named benchmark, or 0 when it did not run: the median of its
    // repetitions when it was repeated (reported as "<name>/repeats:N_median"). A name also
    // finds its runs with a suffix such as "/real_time" or "/iterations:N".
    double time(const std::string& name) const {
        for (const auto& [key, t] : times_)
            if ((key == name || key.starts_with(name + "/")) && key.ends_with("_median")) return t;
        if (auto exact = times_.find(name); exact != times_.end()) return exact->second;
        for (const auto& [key, t] : times_)
            if (key.starts_with(name + "/")) return t;
        return 0;
    }

    // For each work W, the figure of BM_W_<side> beside that of BM_W_Bare and their ratio
    // against the budget (3x unless told); works without both figures are left out. Every
    // benchmark so compared reports in milliseconds.
    void print_against_bare(const char* side, const std::string& side_suffix, std::initializer_list<const char*> works,
                            int name_width, double budget = 3.0) const {
        for (const char* work : works) {
            std::string base = std::string("BM_") + work;
            double core = time(base + side_suffix), bare = time(base + "_Bare");
            if (core <= 0 || bare <= 0) continue;
            double ratio = core / bare;
            std::printf("%-*s %s %9.3f ms  bare %9.3f ms  ratio %.2fx  (%s %gx)\n", name_width, work, side, core, bare,
                        ratio, ratio <= budget ? "within" : "OVER", budget);
        }
    }

  private:
    Summary summary_;
    std::map<std::string, double> times_;
};

// The body of a benchmark program's main: runs the benchmarks the command line selects and
// ends with the summary.
inline int run_with_ratios(int argc, char** argv, RatioReporter::Summary summary) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(summary));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace tallyrook::bench
