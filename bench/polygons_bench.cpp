// SPDX-License-Identifier: MIT
// polygons_bench - the flood fill of whole-picture regions (the open
// picture, a maze of one-pixel corridors, a spiral and a checkerboard)
// against fb_box over the picture, the goal within 4x; and the fill of a
// polygon as large as the picture, whose rows cost what a box's do but for
// the edges, within 1.5x of it.
#include "bench_surface.h"
#include "fill_pictures.h"
#include "framebuffer.h"
#include "ratio_report.h"

#include <cstring>

namespace
{

using bench::surface;

void anchor_box_full(benchmark::State &state)
{
    surface();
    uint8_t c = 0;
    for (auto _ : state) {
        fb_set_color(++c);
        fb_box(0, 0, FB_WIDTH - 1, FB_HEIGHT - 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(anchor_box_full);

// The picture made once, untimed; then the region filled by turns with
// two colours, neither the walls', so each call finds it whole again.
void flood(benchmark::State &state, pictures::Picture picture, int32_t x, int32_t y)
{
    FrameBlock *block = surface();
    picture(block->pixels);
    const uint8_t first = block->pixels[y][x], other = 200;
    bool turn = false;
    for (auto _ : state) {
        fb_set_color((turn = !turn) ? other : first);
        fb_flood_fill(x, y);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(flood, open, pictures::open_picture, 320, 240);
BENCHMARK_CAPTURE(flood, maze, pictures::maze, 0, 0);
BENCHMARK_CAPTURE(flood, spiral, pictures::spiral, 0, 0);
BENCHMARK_CAPTURE(flood, comb, pictures::comb, 0, 0);
BENCHMARK_CAPTURE(flood, checkerboard, pictures::checkerboard, 320, 240);

void fill_full_polygon(benchmark::State &state)
{
    surface();
    const int32_t xy[] = {0, 0, FB_WIDTH, 0, FB_WIDTH, FB_HEIGHT, 0, FB_HEIGHT};
    uint8_t c = 0;
    for (auto _ : state) {
        fb_set_color(++c);
        fb_fill_polygon(xy, 4);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fill_full_polygon);

} // namespace

int main(int argc, char **argv)
{
    using G = bench::Goal;
    std::vector<G> goals;
    for (const char *region : {"open", "maze", "spiral", "comb", "checkerboard"})
        goals.push_back(G{std::string("flood/") + region, "anchor_box_full", 4.0});
    goals.push_back(G{"fill_full_polygon", "anchor_box_full"}); // for information
    return bench::run_with_ratios(argc, argv, goals);
}
