// SPDX-License-Identifier: MIT
// draw_fuzz.cpp - the drawing calls driven by the fuzzer's bytes on a real
// picture with no viewer: every shape, the pen, the palette, the edge rule,
// the clip rectangle, text, pixels, sprites and frames, with coordinates
// on, near and far off the picture, sources inside the block itself, and a
// mode and palette count written into the block as another program may.
//
// Besides what the address and undefined-behaviour sanitizers catch, each
// call is held to what the header promises of the block: a drawing call
// changes no pixel outside the clip rectangle, and frame_flag only outside
// a frame; a palette call changes only the colours of entries below
// palette_count, never a reserved byte; the settings change nothing in it;
// the frame sequence is odd exactly inside a frame. A call that reads no
// pixel, drawn twice in XOR, leaves the picture as it was.
#include "framebuffer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// What a call may change in the block besides what every call may not.
enum Kind {
    kSetting,    // nothing
    kColor,      // current_color
    kMode,       // draw_mode
    kPalette,    // colours below palette_count, palette_flag
    kDraw,       // pixels in the clip rectangle, frame_flag; reads no pixel
    kDrawReads,  // the same, but the picture (or the block) is its source
    kFrameBegin, // frame_sequence
    kFrameEnd,   // frame_sequence, both flags
};

struct Call {
    Kind kind;
    std::function<void()> run;
};

// What the harness knows of the picture's settings.
struct State {
    bool clip_empty = false;
    int32_t clip[4] = {0, 0, FB_WIDTH - 1, FB_HEIGHT - 1}; // x0, y0, x1, y1
    bool in_frame = false;
} g_state;

FrameBlock *g_block;
FrameBlock g_before; // the block before each call

// As the drawing tests open it: no viewer on an empty PATH from the root.
FrameBlock *open_without_viewer()
{
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd))
        return nullptr;
    const char *path = std::getenv("PATH");
    std::string saved = path ? path : "";
    if (chdir("/") != 0)
        return nullptr;
    setenv("PATH", "", 1);
    fb_open(0);
    setenv("PATH", saved.c_str(), 1);
    if (chdir(cwd) != 0)
        return nullptr;
    return fb_block();
}

[[noreturn]] void fail(const char *what, const char *call)
{
    std::fprintf(stderr, "draw_fuzz: %s, after %s\n", what, call);
    std::abort();
}

// Mostly on the picture and around its edges, sometimes anywhere.
int32_t coordinate(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return in.ConsumeIntegral<int32_t>();
    case 1:
        return in.PickValueInArray<int32_t>(
            {INT32_MIN, INT32_MIN + 1, -65536, -1, 0, 1, 479, 480, 639, 640, 65536, INT32_MAX});
    default:
        return in.ConsumeIntegralInRange<int32_t>(-100, FB_WIDTH + 100);
    }
}

int32_t radius(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return in.ConsumeIntegral<int32_t>();
    case 1:
        return in.ConsumeIntegralInRange<int32_t>(-3, 3);
    default:
        return in.ConsumeIntegralInRange<int32_t>(0, 800);
    }
}

int32_t degrees(FuzzedDataProvider &in)
{
    return in.ConsumeBool() ? in.ConsumeIntegral<int32_t>()
                            : in.ConsumeIntegralInRange<int32_t>(-720, 720);
}

// Bytes of exactly n, so that a read past them is caught.
std::shared_ptr<std::vector<uint8_t>> bytes(FuzzedDataProvider &in, size_t n)
{
    auto v = std::make_shared<std::vector<uint8_t>>(n);
    std::vector<uint8_t> some = in.ConsumeBytes<uint8_t>(std::min<size_t>(n, 64));
    for (size_t i = 0; i < n && !some.empty(); ++i)
        (*v)[i] = some[i % some.size()];
    return v;
}

// A rectangle of pixels with its stride: from the fuzzer's bytes, or from
// anywhere in the block itself (which the calls must read whole first).
struct Source {
    std::shared_ptr<std::vector<uint8_t>> own;
    const uint8_t *pixels;
    uint32_t w, h;
    size_t stride;
};

Source source(FuzzedDataProvider &in)
{
    Source s{};
    s.w = in.ConsumeIntegralInRange<uint32_t>(0, in.ConsumeBool() ? 2 * FB_WIDTH : 40);
    s.h = in.ConsumeIntegralInRange<uint32_t>(0, in.ConsumeBool() ? 2 * FB_HEIGHT : 40);
    s.stride = s.w + in.ConsumeIntegralInRange<size_t>(0, 16);
    size_t need = s.w && s.h ? (s.h - 1) * s.stride + s.w : 0;
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        s.pixels = nullptr;
        break;
    case 1:
        if (need <= FB_BLOCK_SIZE) {
            size_t at = in.ConsumeIntegralInRange<size_t>(0, FB_BLOCK_SIZE - need);
            s.pixels = reinterpret_cast<const uint8_t *>(g_block) + at;
            break;
        }
        [[fallthrough]];
    default:
        s.own = bytes(in, need);
        s.pixels = s.own->data();
    }
    return s;
}

// A string of the fuzzer's bytes in memory of exactly its size.
std::shared_ptr<char[]> text(FuzzedDataProvider &in)
{
    std::string s = in.ConsumeRandomLengthString(48);
    std::shared_ptr<char[]> t(new char[s.size() + 1]);
    std::memcpy(t.get(), s.c_str(), s.size() + 1);
    return t;
}

void set_clip(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    fb_set_clip(x1, y1, x2, y2);
    int32_t lo[2] = {std::min(x1, x2), std::min(y1, y2)};
    int32_t hi[2] = {std::max(x1, x2), std::max(y1, y2)};
    const int32_t size[2] = {FB_WIDTH, FB_HEIGHT};
    g_state.clip_empty = false;
    for (int i = 0; i < 2; ++i) {
        g_state.clip_empty |= hi[i] < 0 || lo[i] >= size[i];
        g_state.clip[i] = std::max(lo[i], 0);
        g_state.clip[i + 2] = std::min(hi[i], size[i] - 1);
    }
}

// The next call from the fuzzer's bytes; its name for a failure.
Call next_call(FuzzedDataProvider &in, const char **name)
{
    switch (in.ConsumeIntegralInRange(0, 29)) {
    case 0: {
        int c = in.ConsumeIntegral<int>();
        *name = "fb_set_color";
        return {kColor, [=] { fb_set_color(c); }};
    }
    case 1: {
        int m = in.ConsumeBool() ? in.ConsumeIntegral<int>() : in.ConsumeIntegralInRange(-1, 4);
        *name = "fb_set_mode";
        return {kMode, [=] { fb_set_mode(m); }};
    }
    case 2: { // another program's mode, any value
        uint8_t m = in.ConsumeIntegral<uint8_t>();
        *name = "a draw_mode written into the block";
        return {kMode, [=] { g_block->draw_mode = m; }};
    }
    case 3: {
        uint32_t i =
            in.ConsumeBool() ? in.ConsumeIntegral<uint32_t>() : in.ConsumeIntegralInRange(0, 300);
        int r = in.ConsumeIntegral<int>(), g = in.ConsumeIntegral<int>(),
            b = in.ConsumeIntegral<int>();
        *name = "fb_set_palette";
        return {kPalette, [=] { fb_set_palette(i, r, g, b); }};
    }
    case 4: {
        uint32_t first =
            in.ConsumeBool() ? in.ConsumeIntegral<uint32_t>() : in.ConsumeIntegralInRange(0, 300);
        uint32_t count = in.ConsumeIntegralInRange(0, 300);
        std::shared_ptr<std::vector<uint8_t>> own;
        const PaletteEntry *entries = nullptr;
        if (uint32_t where = in.ConsumeIntegralInRange(0, 3); where == 1) {
            size_t at = in.ConsumeIntegralInRange<size_t>(0, FB_BLOCK_SIZE - size_t{count} * 4);
            entries =
                reinterpret_cast<const PaletteEntry *>(reinterpret_cast<uint8_t *>(g_block) + at);
        } else if (where > 1) {
            own = bytes(in, size_t{count} * sizeof(PaletteEntry));
        }
        *name = "fb_set_palette_range";
        return {kPalette, [=] {
                    auto *from =
                        own ? reinterpret_cast<const PaletteEntry *>(own->data()) : entries;
                    fb_set_palette_range(first, count, from);
                }};
    }
    case 5: {
        int which = in.ConsumeIntegralInRange(-1, 3);
        *name = "fb_use_palette";
        return {kPalette, [=] { fb_use_palette(which); }};
    }
    case 6: { // another program's count, below and above the palette's size
        uint32_t n = in.ConsumeIntegralInRange(0, 300);
        *name = "a palette_count written into the block";
        return {kSetting, [=] {
                    g_block->palette_count = n;
                    g_before.palette_count = n;
                }};
    }
    case 7: {
        int rule = in.ConsumeIntegralInRange(-1, 2);
        *name = "fb_set_edges";
        return {kSetting, [=] { fb_set_edges(rule); }};
    }
    case 8: {
        int32_t x1 = coordinate(in), y1 = coordinate(in), x2 = coordinate(in), y2 = coordinate(in);
        *name = "fb_set_clip";
        return {kSetting, [=] { set_clip(x1, y1, x2, y2); }};
    }
    case 9:
    case 10:
    case 11: {
        static void (*const calls[])(uint32_t, uint32_t, uint32_t, uint32_t) = {fb_line, fb_rect,
                                                                                fb_box};
        static const char *const names[] = {"fb_line", "fb_rect", "fb_box"};
        uint32_t which = in.ConsumeIntegralInRange(0, 2);
        uint32_t x1 = coordinate(in), y1 = coordinate(in), x2 = coordinate(in), y2 = coordinate(in);
        *name = names[which];
        return {kDraw, [=] { calls[which](x1, y1, x2, y2); }};
    }
    case 12:
    case 13: {
        int32_t cx = coordinate(in), cy = coordinate(in), r = radius(in);
        bool disc = in.ConsumeBool();
        *name = disc ? "fb_disc" : "fb_circle";
        return {kDraw, [=] { (disc ? fb_disc : fb_circle)(cx, cy, r); }};
    }
    case 14:
    case 15: {
        int32_t cx = coordinate(in), cy = coordinate(in), rx = radius(in), ry = radius(in);
        bool fill = in.ConsumeBool();
        *name = fill ? "fb_fill_ellipse" : "fb_ellipse";
        return {kDraw, [=] { (fill ? fb_fill_ellipse : fb_ellipse)(cx, cy, rx, ry); }};
    }
    case 16:
    case 17: {
        int32_t cx = coordinate(in), cy = coordinate(in), r = radius(in);
        int32_t start = degrees(in), end = degrees(in);
        bool pie = in.ConsumeBool();
        *name = pie ? "fb_pie" : "fb_arc";
        return {kDraw, [=] { (pie ? fb_pie : fb_arc)(cx, cy, r, start, end); }};
    }
    case 18:
    case 19: {
        uint32_t n = in.ConsumeIntegralInRange(0, 40);
        std::shared_ptr<std::vector<int32_t>> xy;
        if (!in.ConsumeBool() || n == 0) { // NULL, or exactly n points
            xy = std::make_shared<std::vector<int32_t>>(2 * n);
            for (int32_t &v : *xy)
                v = coordinate(in);
        }
        bool fill = in.ConsumeBool();
        *name = fill ? "fb_fill_polygon" : "fb_polygon";
        return {kDraw,
                [=] { (fill ? fb_fill_polygon : fb_polygon)(xy ? xy->data() : nullptr, n); }};
    }
    case 20: {
        int32_t x1 = coordinate(in), y1 = coordinate(in), x2 = coordinate(in), y2 = coordinate(in);
        uint32_t w =
            in.ConsumeBool() ? in.ConsumeIntegral<uint32_t>() : in.ConsumeIntegralInRange(0, 60);
        *name = "fb_thick_line";
        return {kDraw, [=] { fb_thick_line(x1, y1, x2, y2, w); }};
    }
    case 21: {
        int32_t x = coordinate(in), y = coordinate(in);
        *name = "fb_flood_fill";
        return {kDrawReads, [=] { fb_flood_fill(x, y); }};
    }
    case 22:
    case 23: {
        int32_t x = coordinate(in), y = coordinate(in);
        Source s = source(in);
        bool sprite = in.ConsumeBool();
        uint32_t key = in.ConsumeIntegralInRange(0, 300);
        Kind kind = s.own ? kDraw : kDrawReads;
        *name = sprite ? "fb_put_sprite" : "fb_put_pixels";
        if (sprite)
            return {kind, [=] { fb_put_sprite(x, y, s.w, s.h, s.pixels, s.stride, key); }};
        return {kind,
                [=] { fb_put_pixels(uint32_t(x), uint32_t(y), s.w, s.h, s.pixels, s.stride); }};
    }
    case 24:
    case 25: {
        int32_t x = coordinate(in), y = coordinate(in);
        std::shared_ptr<char[]> t = in.ConsumeBool() ? text(in) : nullptr;
        *name = "fb_text";
        return {kDraw, [=] { fb_text(x, y, t.get()); }};
    }
    case 26: {
        uint32_t scale = in.ConsumeIntegralInRange(0, 9);
        int direction = in.ConsumeIntegralInRange(-1, 2);
        *name = "fb_set_text_style";
        return {kSetting, [=] { fb_set_text_style(scale, direction); }};
    }
    case 27: {
        std::shared_ptr<char[]> t = in.ConsumeBool() ? text(in) : nullptr;
        *name = "fb_text_width";
        return {kSetting, [=] { (void)fb_text_width(t.get()); }};
    }
    case 28:
        *name = "fb_frame_begin";
        return {kFrameBegin, [] {
                    fb_frame_begin();
                    g_state.in_frame = true;
                }};
    default:
        if (in.ConsumeBool()) {
            *name = "fb_frame_wait(0)";
            return {kSetting, [] { (void)fb_frame_wait(0); }};
        }
        *name = "fb_frame_end";
        return {kFrameEnd, [] {
                    fb_frame_end();
                    g_state.in_frame = false;
                }};
    }
}

bool same(const void *a, const void *b, size_t n)
{
    return std::memcmp(a, b, n) == 0;
}

// Whether a pixel outside the clip rectangle differs from before.
bool changed_outside_clip(const FrameBlock &now)
{
    if (g_state.clip_empty)
        return !same(now.pixels, g_before.pixels, sizeof now.pixels);
    const int32_t x0 = g_state.clip[0], y0 = g_state.clip[1], x1 = g_state.clip[2],
                  y1 = g_state.clip[3];
    for (int32_t y = 0; y < FB_HEIGHT; ++y) {
        const uint8_t *a = now.pixels[y], *b = g_before.pixels[y];
        if (y < y0 || y > y1) {
            if (!same(a, b, FB_WIDTH))
                return true;
        } else if (!same(a, b, size_t(x0)) ||
                   !same(a + x1 + 1, b + x1 + 1, size_t(FB_WIDTH - 1 - x1))) {
            return true;
        }
    }
    return false;
}

// Holds the block after a call to what its kind may change.
void check(Kind kind, const char *name)
{
    const FrameBlock &now = *g_block;
    if (now.block_size != g_before.block_size || now.palette_count != g_before.palette_count ||
        !same(now.reserved, g_before.reserved, sizeof now.reserved) ||
        !same(now.reserved_end, g_before.reserved_end, sizeof now.reserved_end))
        fail("a field no call writes changed", name);
    if (kind != kColor && now.current_color != g_before.current_color)
        fail("the colour changed", name);
    if (kind != kMode && now.draw_mode != g_before.draw_mode)
        fail("the draw mode changed", name);
    if (kind != kFrameBegin && kind != kFrameEnd && now.frame_sequence != g_before.frame_sequence)
        fail("the frame sequence changed", name);
    if ((now.frame_sequence & 1) != uint32_t(g_state.in_frame))
        fail("the frame sequence is odd outside a frame, or even inside one", name);

    const uint32_t settable = std::min<uint32_t>(now.palette_count, FB_PALETTE_SIZE);
    for (uint32_t i = 0; i < FB_PALETTE_SIZE; ++i) {
        const PaletteEntry &a = now.palette[i], &b = g_before.palette[i];
        if (a.reserved != b.reserved)
            fail("a palette entry's reserved byte changed", name);
        if ((kind != kPalette || i >= settable) && !same(&a, &b, sizeof a))
            fail("a palette entry changed that the call may not set", name);
    }
    if (kind != kPalette && kind != kFrameEnd && now.palette_flag != g_before.palette_flag)
        fail("palette_flag changed", name);

    bool draws = kind == kDraw || kind == kDrawReads;
    if (draws ? changed_outside_clip(now) : !same(now.pixels, g_before.pixels, sizeof now.pixels))
        fail(draws ? "a pixel outside the clip rectangle changed" : "a pixel changed", name);
    bool may_raise = (draws && !g_state.in_frame) || kind == kFrameEnd;
    if (!may_raise && now.frame_flag != g_before.frame_flag)
        fail("frame_flag changed", name);
}

// Drawn twice in XOR, a call that reads no pixel leaves the picture as it
// was; the mode and frame_flag are put back after.
void check_xor_twice(const Call &call, const char *name)
{
    fb_set_mode(FB_MODE_XOR);
    call.run();
    call.run();
    g_block->draw_mode = g_before.draw_mode;
    g_block->frame_flag = g_before.frame_flag;
    if (!same(g_block->pixels, g_before.pixels, sizeof g_block->pixels))
        fail("drawn twice in XOR, the picture is not as it was", name);
}

// Each input starts from the picture as fb_open leaves it.
void reset()
{
    if (g_state.in_frame)
        fb_frame_end();
    g_state = State{};
    fb_set_edges(FB_EDGES_CLAMP);
    fb_set_clip(0, 0, FB_WIDTH - 1, FB_HEIGHT - 1);
    fb_set_text_style(1, FB_TEXT_RIGHT);
    fb_set_color(255);
    fb_set_mode(FB_MODE_SET);
    g_block->palette_count = FB_PALETTE_SIZE;
    fb_use_palette(FB_PALETTE_OPENING);
    std::memset(g_block->pixels, 0, sizeof g_block->pixels);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_block = open_without_viewer();
    if (!g_block) {
        std::fprintf(stderr, "draw_fuzz: no picture could be opened\n");
        std::exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    reset();
    FuzzedDataProvider in(data, size);
    while (in.remaining_bytes() > 0) {
        const char *name = "";
        Call call = next_call(in, &name);
        bool xor_twice = call.kind == kDraw && in.ConsumeBool();
        g_block->frame_flag = g_block->palette_flag = FB_FLAG_SEEN; // as a viewer takes them
        std::memcpy(&g_before, g_block, sizeof g_before);
        if (xor_twice)
            check_xor_twice(call, name);
        call.run();
        check(call.kind, name);
    }
    return 0;
}
