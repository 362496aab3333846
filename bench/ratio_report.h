// SPDX-License-Identifier: MIT
// ratio_report.h - Google Benchmark's console output, followed by a table
// of ratios between benchmarks of the same run, each against its goal.
#ifndef BENCH_RATIO_REPORT_H
#define BENCH_RATIO_REPORT_H

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace bench
{

// "subject is at most `limit` times anchor" (or, with at_least, at least).
// A limit of 0 shows the ratio for information, with no goal.
struct Goal {
    std::string subject;
    std::string anchor;
    double limit = 0;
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
        // The median of the repetitions where there are several, else the one run.
        for (const Run &run : runs) {
            if (run.error_occurred) // it ran, and failed: its goals are missed
                failed_[run.run_name.str()] = run.error_message;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.iterations > 0 &&
                           !seconds_.count(run.run_name.str())))
                seconds_[run.run_name.str()] =
                    median ? run.GetAdjustedRealTime() / time_unit_per_second(run.time_unit)
                           : run.real_accumulated_time / double(run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints every ratio in one table; returns how many goals were missed.
    int print_ratios(const std::vector<Goal> &goals) const
    {
        int missed = 0, checked = 0;
        std::printf("\n%-36s %-30s %8s %10s\n", "benchmark", "against", "ratio", "goal");
        for (const Goal &g : goals) {
            auto s = seconds_.find(g.subject), a = seconds_.find(g.anchor);
            const std::string *why = failure(g.subject) ? failure(g.subject) : failure(g.anchor);
            if (why) {
                ++missed;
                ++checked;
                std::printf("%-36s %-30s %8s %10s MISSED: %s\n", g.subject.c_str(),
                            g.anchor.c_str(), "-", "", why->c_str());
                continue;
            }
            if (s == seconds_.end() || a == seconds_.end())
                continue; // filtered out of this run, or a peer not built
            double ratio = s->second / a->second;
            if (g.limit <= 0) {
                std::printf("%-36s %-30s %7.2fx %10s info\n", g.subject.c_str(), g.anchor.c_str(),
                            ratio, "");
                continue;
            }
            bool met = g.at_least ? ratio >= g.limit : ratio <= g.limit;
            missed += !met;
            ++checked;
            std::printf("%-36s %-30s %7.2fx %s%6.2fx %s\n", g.subject.c_str(), g.anchor.c_str(),
                        ratio, g.at_least ? ">=" : "<=", g.limit, met ? "met" : "MISSED");
        }
        if (missed)
            std::printf("\n%d of %d goals MISSED\n", missed, checked);
        else
            std::printf("\nall %d goals met\n", checked);
        return missed;
    }

  private:
    const std::string *failure(const std::string &name) const
    {
        auto it = failed_.find(name);
        return it == failed_.end() ? nullptr : &it->second;
    }

    static double time_unit_per_second(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond:
            return 1;
        case benchmark::kMillisecond:
            return 1e3;
        case benchmark::kMicrosecond:
            return 1e6;
        default:
            return 1e9;
        }
    }

    std::map<std::string, double> seconds_;
    std::map<std::string, std::string> failed_; // benchmark: its error
};

// Keeps the processor busy for a moment, so that the first benchmark, an
// anchor, does not run while its clock is still rising.
inline void warm_up()
{
    static unsigned char scratch[1 << 20];
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    for (unsigned char v = 0; std::chrono::steady_clock::now() < until; ++v) {
        std::memset(scratch, v, sizeof scratch);
        benchmark::ClobberMemory();
    }
}

// Runs the benchmarks selected on the command line, then the ratio table;
// exits non-zero when a goal is missed.
// Unless told otherwise, each benchmark runs five times and the ratios use
// the medians: the machines these run on are seldom quiet.
inline int run_with_ratios(int argc, char **argv, const std::vector<Goal> &goals)
{
    std::vector<char *> args(argv, argv + argc);
    bool repetitions_given = false;
    for (char *a : args)
        repetitions_given |= std::strncmp(a, "--benchmark_repetitions", 23) == 0;
    static char repetitions[] = "--benchmark_repetitions=5";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (!repetitions_given) {
        args.push_back(repetitions);
        args.push_back(aggregates);
    }
    args.push_back(nullptr);
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    warm_up();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    int missed = reporter.print_ratios(goals);
    benchmark::Shutdown();
    return missed ? 1 : 0;
}

} // namespace bench

#endif
