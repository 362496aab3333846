// ratio_report.h - Google Benchmark's console output, followed by a table
// of ratios between benchmarks of the same run, each against its goal.
#ifndef BENCH_RATIO_REPORT_H
#define BENCH_RATIO_REPORT_H

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench
{

// "subject is at most `limit` times anchor" (or, with at_least, at least).
struct Goal {
    std::string subject;
    std::string anchor;
    double limit;
    bool at_least = false;
};

class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.iterations > 0)
                seconds_[run.benchmark_name()] = run.real_accumulated_time / double(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints the table; returns how many goals were missed.
    int print_ratios(const std::vector<Goal> &goals) const
    {
        int missed = 0;
        std::printf("\n%-34s %-26s %8s %10s\n", "benchmark", "against", "ratio", "goal");
        for (const Goal &g : goals) {
            auto s = seconds_.find(g.subject), a = seconds_.find(g.anchor);
            if (s == seconds_.end() || a == seconds_.end())
                continue; // filtered out of this run
            double ratio = s->second / a->second;
            bool met = g.at_least ? ratio >= g.limit : ratio <= g.limit;
            missed += !met;
            std::printf("%-34s %-26s %7.2fx %s%6.2fx %s\n", g.subject.c_str(), g.anchor.c_str(),
                        ratio, g.at_least ? ">=" : "<=", g.limit, met ? "met" : "MISSED");
        }
        return missed;
    }

  private:
    std::map<std::string, double> seconds_;
};

// Runs the benchmarks selected on the command line, then the ratio table.
inline int run_with_ratios(int argc, char **argv, const std::vector<Goal> &goals)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios(goals);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench

#endif
