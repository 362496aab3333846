// SPDX-License-Identifier: MIT
// frame_bench - what whole frames and their pacing cost: fb_frame_begin and
// fb_frame_end against a full-screen box (under 1% of it), and how far
// fb_frame_wait's wake-ups fall from their ticks.
#include "bench_surface.h"
#include "framebuffer.h"
#include "ratio_report.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

using bench::surface;

void box_full(benchmark::State &state)
{
    surface();
    for (auto _ : state) {
        fb_box(0, 0, FB_WIDTH - 1, FB_HEIGHT - 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(box_full);

// The frame calls alone: what a frame adds to the drawing in it.
void frame_calls(benchmark::State &state)
{
    surface();
    for (auto _ : state) {
        fb_frame_begin();
        fb_frame_end();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(frame_calls);

double now_seconds()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// 300 ticks at 100 a second, each timed by how late its wake-up came: the
// time shown is the mean lateness, the counters its median and worst.
constexpr int kRate = 100;

void pacing_error(benchmark::State &state)
{
    std::vector<double> late;
    fb_frame_wait(kRate); // starts the clock
    double origin = now_seconds();
    int tick = 0;
    for (auto _ : state) {
        fb_frame_wait(kRate);
        double error = now_seconds() - (origin + double(++tick) / kRate);
        late.push_back(error);
        state.SetIterationTime(std::max(error, 1e-9));
    }
    std::sort(late.begin(), late.end());
    state.counters["worst_us"] = late.back() * 1e6;
    state.counters["median_us"] = late[late.size() / 2] * 1e6;
}
BENCHMARK(pacing_error)->UseManualTime()->Iterations(300)->Repetitions(1);

void tick_period(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(1.0 / kRate);
}
BENCHMARK(tick_period)->UseManualTime()->Iterations(1)->Repetitions(1);

} // namespace

int main(int argc, char **argv)
{
    using G = bench::Goal;
    return bench::run_with_ratios(argc, argv,
                                  {
                                      G{"frame_calls", "box_full", 0.01},
                                      G{"pacing_error/iterations:300/repeats:1/manual_time",
                                        "tick_period/iterations:1/repeats:1/manual_time", 0.05},
                                  });
}
