// SPDX-License-Identifier: MIT
// curves_bench - discs, ellipses, arcs and slices against the boxes and
// circles of the same rows and radii, on the same shared block. A filled
// shape is a span a row, so its floor is fb_box over those spans: a
// full-screen disc is to cost within 1.2x of the full-screen box, and a
// disc of radius 240 within 1.2x of the boxes of its own 480 spans.
#include "bench_surface.h"
#include "framebuffer.h"
#include "ratio_report.h"

#include <cstdint>
#include <vector>

namespace
{

using bench::surface;

uint8_t next_colour()
{
    static uint8_t c = 0;
    return ++c;
}

void box_full(benchmark::State &state)
{
    surface();
    for (auto _ : state) {
        fb_set_color(next_colour());
        fb_box(0, 0, FB_WIDTH - 1, FB_HEIGHT - 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(box_full);

// Every row spans the picture: the disc is a box here.
void disc_2000(benchmark::State &state)
{
    surface();
    for (auto _ : state) {
        fb_set_color(next_colour());
        fb_disc(320, 240, 2000);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(disc_2000);

void fill_ellipse_2000(benchmark::State &state)
{
    surface();
    for (auto _ : state) {
        fb_set_color(next_colour());
        fb_fill_ellipse(320, 240, 2000, 1500);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(fill_ellipse_2000);

struct Span {
    uint32_t y, a, b;
};

// The spans of fb_disc(320, 240, 240), read back from the picture.
const std::vector<Span> &disc_240_spans()
{
    static const std::vector<Span> spans = [] {
        FrameBlock *block = surface();
        fb_set_color(0);
        fb_box(0, 0, FB_WIDTH - 1, FB_HEIGHT - 1);
        fb_set_color(1);
        fb_disc(320, 240, 240);
        std::vector<Span> v;
        for (uint32_t y = 0; y < FB_HEIGHT; ++y) {
            uint32_t a = 0, b = FB_WIDTH - 1;
            while (a < FB_WIDTH && block->pixels[y][a] == 0)
                ++a;
            while (b > a && block->pixels[y][b] == 0)
                --b;
            if (a < FB_WIDTH)
                v.push_back({y, a, b});
        }
        return v;
    }();
    return spans;
}

void boxes_of_disc_240(benchmark::State &state)
{
    const std::vector<Span> &spans = disc_240_spans();
    for (auto _ : state) {
        fb_set_color(next_colour());
        for (const Span &s : spans)
            fb_box(s.a, s.y, s.b, s.y);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(boxes_of_disc_240);

// Crosses the bottom edge, so it takes the path of the cut figures.
void disc_240(benchmark::State &state)
{
    disc_240_spans();
    for (auto _ : state) {
        fb_set_color(next_colour());
        fb_disc(320, 240, 240);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(disc_240);

// Wholly on the picture: the circle's own walk.
void disc_200(benchmark::State &state)
{
    surface();
    for (auto _ : state) {
        fb_set_color(next_colour());
        fb_disc(320, 240, 200);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(disc_200);

void pie_200(benchmark::State &state)
{
    surface();
    const int32_t start = int32_t(state.range(0)), end = int32_t(state.range(1));
    for (auto _ : state) {
        fb_set_color(next_colour());
        fb_pie(320, 240, 200, start, end);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(pie_200)->Args({0, 360})->Args({10, 100})->Args({300, 30});

void circle_200(benchmark::State &state)
{
    surface();
    for (auto _ : state) {
        fb_set_color(next_colour());
        fb_circle(320, 240, 200);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(circle_200);

void arc_200(benchmark::State &state)
{
    surface();
    const int32_t start = int32_t(state.range(0)), end = int32_t(state.range(1));
    for (auto _ : state) {
        fb_set_color(next_colour());
        fb_arc(320, 240, 200, start, end);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(arc_200)->Args({0, 360})->Args({10, 100});

void ellipse_outline_300x200(benchmark::State &state)
{
    surface();
    for (auto _ : state) {
        fb_set_color(next_colour());
        fb_ellipse(320, 240, 300, 200);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ellipse_outline_300x200);

// Radius 2^30 across the picture: the cost is the visible rows'.
void disc_huge_crossing(benchmark::State &state)
{
    surface();
    for (auto _ : state) {
        fb_set_color(next_colour());
        fb_disc(320, 240 + (1 << 30) - 100, 1 << 30);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(disc_huge_crossing);

} // namespace

int main(int argc, char **argv)
{
    using G = bench::Goal;
    return bench::run_with_ratios(argc, argv,
                                  {
                                      G{"disc_2000", "box_full", 1.2},
                                      G{"disc_240", "boxes_of_disc_240", 1.2},
                                      G{"fill_ellipse_2000", "box_full", 1.2},
                                      G{"disc_200", "boxes_of_disc_240", 0},
                                      G{"pie_200/0/360", "disc_200", 0},
                                      G{"pie_200/10/100", "disc_200", 0},
                                      G{"pie_200/300/30", "disc_200", 0},
                                      G{"arc_200/0/360", "circle_200", 0},
                                      G{"arc_200/10/100", "circle_200", 0},
                                      G{"ellipse_outline_300x200", "circle_200", 0},
                                      G{"disc_huge_crossing", "box_full", 0},
                                  });
}
