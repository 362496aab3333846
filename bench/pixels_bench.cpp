// SPDX-License-Identifier: MIT
// pixels_bench - fb_put_pixels against memcpy and a plain vectorised XOR of
// two buffers, and what fb_save_png costs, on the same shared block.
#include "bench_surface.h"
#include "framebuffer.h"
#include "ratio_report.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Times full-screen fb_put_pixels in two draw modes beside a memcpy and an XOR loop over the same
// number of bytes. The benchmarks share one destination block, from surface(), and one source
// picture, built on first use. main hands the goals to run_with_ratios, which turns the timings
// into ratios and an exit code; save_png is timed without a goal.
constexpr size_t kScreen = size_t{FB_WIDTH} * FB_HEIGHT;

using bench::surface;

const uint8_t *source()
{
    static std::vector<uint8_t> src = [] {
        std::vector<uint8_t> v(kScreen);
        // Keeps bits 24 to 31 of the product, so neighbouring bytes differ: i = 1 gives 158, i = 2
        // gives 60.
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
        return v;
    }();
    return src.data();
}

// Called as users' code would call it: not turned into inline stores.
void *(*volatile const memcpy_call)(void *, const void *, size_t) = std::memcpy;

void anchor_memcpy_full(benchmark::State &state)
{
    uint8_t *p = &surface()->pixels[0][0];
    for (auto _ : state) {
        memcpy_call(p, source(), kScreen);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(anchor_memcpy_full);

void anchor_xor_buffers(benchmark::State &state)
{
    // __restrict promises that the buffers don't overlap, so the loop can be vectorised without
    // overlap checks.
    uint8_t *__restrict p = &surface()->pixels[0][0];
    const uint8_t *__restrict s = source();
    for (auto _ : state) {
        for (size_t i = 0; i < kScreen; ++i)
            p[i] ^= s[i];
        benchmark::ClobberMemory();
    }
}
BENCHMARK(anchor_xor_buffers);

void put_full(benchmark::State &state)
{
    surface()->draw_mode = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        fb_put_pixels(0, 0, FB_WIDTH, FB_HEIGHT, source(), FB_WIDTH);
        benchmark::ClobberMemory();
    }
    // The mode lives in the shared block and outlasts this benchmark; left at XOR, it would change
    // what later ones draw.
    surface()->draw_mode = FB_MODE_SET;
}
BENCHMARK(put_full)->Arg(FB_MODE_SET)->Arg(FB_MODE_XOR)->ArgName("mode");

void save_png(benchmark::State &state)
{
    std::string path = "/tmp/pixels_bench-" + std::to_string(getpid()) + ".png";
    surface(); // open, also when this benchmark runs alone
    fb_put_pixels(0, 0, FB_WIDTH, FB_HEIGHT, source(), FB_WIDTH);
    for (auto _ : state)
        if (fb_save_png(path.c_str()) != 0)
            state.SkipWithError("fb_save_png failed");
    unlink(path.c_str());
}
BENCHMARK(save_png)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    using G = bench::Goal;
    // Subjects must match the registered names, argument included; print_ratios passes over a name
    // it has no timing for, without counting a miss.
    return bench::run_with_ratios(argc, argv,
                                  {
                                      G{"put_full/mode:0", "anchor_memcpy_full", 1.2},
                                      G{"put_full/mode:2", "anchor_xor_buffers", 1.2},
                                  });
}
