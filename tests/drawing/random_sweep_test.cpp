// SPDX-License-Identifier: MIT
// A seeded random sweep: thousands of operations, drawn on top of each
// other, by the library and by the plain per-pixel rules, with coordinates
// on, near and far off the picture, under the opening settings and then
// under both edge rules and changing clip rectangles. The pictures must
// agree after each.
#include "reference_draw.h"
#include "surface_fixture.h"

#include <memory>
#include <random>
#include <sstream>

namespace
{

class Sweep : public Surface
{
  protected:
    std::mt19937 rng{20261222};

    uint32_t pick(uint32_t lo, uint32_t hi)
    {
        return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
    }

    // Mostly on the picture, often at its edges, sometimes far off it or
    // negative.
    uint32_t coordinate(uint32_t size)
    {
        switch (pick(0, 9)) {
        case 0:
            return size - 3 + pick(0, 5); // around the last row or column
        case 1:
            return pick(0, 3); // around the first
        case 2:
            return static_cast<uint32_t>(-static_cast<int32_t>(pick(1, 2000)));
        case 3:
            return pick(size, 0xFFFFFFFFu);
        default:
            return pick(0, size - 1);
        }
    }

    // The same, with the ends of the signed range too.
    uint32_t signed_coordinate(uint32_t size)
    {
        switch (pick(0, 11)) {
        case 0:
            return 0x80000000u + pick(0, 3); // INT32_MIN and just above
        case 1:
            return 0x7FFFFFFFu - pick(0, 3); // INT32_MAX and just below
        default:
            return coordinate(size);
        }
    }

    // A clip rectangle as a program might give it: on the picture, reaching
    // off it, off it altogether, or the whole picture.
    ref::Edges edges()
    {
        auto corner = [&](uint32_t size) {
            return pick(0, 5) == 0 ? int32_t(pick(0, 2 * size)) - int32_t(size / 2)
                                   : int32_t(pick(0, size - 1));
        };
        ref::Edges e;
        e.cut = pick(0, 1);
        if (pick(0, 4) != 0)
            e = {e.cut, corner(FB_WIDTH), corner(FB_HEIGHT), corner(FB_WIDTH), corner(FB_HEIGHT)};
        return e;
    }
};

// Draws one operation with the library and with the model, under `rules`
// or, when there are none, the opening rules; gives its name. A circle
// takes a, b and c as its centre and radius.
const char *draw_both(FrameBlock *model, const ref::Edges *rules, int op, uint32_t a, uint32_t b,
                      uint32_t c, uint32_t d)
{
    switch (op) {
    case 0:
        fb_line(a, b, c, d);
        rules ? ref::line(model, *rules, a, b, c, d) : ref::line(model, a, b, c, d);
        return "fb_line";
    case 1:
        fb_rect(a, b, c, d);
        rules ? ref::rect(model, *rules, a, b, c, d) : ref::rect(model, a, b, c, d);
        return "fb_rect";
    case 2:
        fb_box(a, b, c, d);
        rules ? ref::box(model, *rules, a, b, c, d) : ref::box(model, a, b, c, d);
        return "fb_box";
    default:
        fb_circle(int32_t(a), int32_t(b), int32_t(c));
        rules ? ref::circle(model, *rules, int32_t(a), int32_t(b), int32_t(c))
              : ref::circle(model, int32_t(a), int32_t(b), int32_t(c));
        return "fb_circle";
    }
}

TEST_F(Sweep, LibraryAgreesWithThePlainRules)
{
    auto model = std::make_unique<FrameBlock>();
    std::memcpy(model.get(), block, sizeof *block);
    const uint8_t modes[] = {FB_MODE_SET, FB_MODE_OR, FB_MODE_XOR, FB_MODE_AND, 9};
    for (int i = 0; i < 6000; ++i) {
        uint8_t mode = modes[pick(0, 4)];
        uint8_t color = static_cast<uint8_t>(pick(0, 255));
        block->draw_mode = model->draw_mode = mode;
        fb_set_color(color);
        model->current_color = color;
        uint32_t x1 = coordinate(FB_WIDTH), y1 = coordinate(FB_HEIGHT);
        uint32_t x2 = coordinate(FB_WIDTH), y2 = coordinate(FB_HEIGHT);
        int op = int(pick(0, 3));
        if (op == 3) {
            x1 = uint32_t(static_cast<int32_t>(pick(0, 1400)) - 380);
            y1 = uint32_t(static_cast<int32_t>(pick(0, 1200)) - 360);
            x2 = uint32_t(pick(0, 20) == 0 ? -static_cast<int32_t>(pick(1, 100))
                                           : static_cast<int32_t>(pick(0, 900)));
            y2 = 0;
        }
        std::ostringstream what;
        what << draw_both(model.get(), nullptr, op, x1, y1, x2, y2) << "(" << int32_t(x1) << ", "
             << int32_t(y1) << ", " << int32_t(x2) << ", " << int32_t(y2) << ")";
        std::string diff = first_difference(block->pixels, model->pixels);
        ASSERT_EQ(diff, "") << "operation " << i << ": " << what.str() << " in mode " << int(mode)
                            << ", colour " << int(color);
    }
}

// The same under both edge rules and changing clip rectangles.
TEST_F(Sweep, CutAndClipAgreeWithThePlainRules)
{
    auto model = std::make_unique<FrameBlock>();
    std::memcpy(model.get(), block, sizeof *block);
    ref::Edges e;
    for (int i = 0; i < 6000; ++i) {
        if (i % 40 == 0) {
            e = edges();
            fb_set_edges(e.cut ? FB_EDGES_CUT : FB_EDGES_CLAMP);
            fb_set_clip(e.clip_x1, e.clip_y1, e.clip_x2, e.clip_y2);
        }
        uint8_t mode = uint8_t(pick(0, 3));
        uint8_t color = static_cast<uint8_t>(pick(0, 255));
        block->draw_mode = model->draw_mode = mode;
        fb_set_color(color);
        model->current_color = color;
        uint32_t x1 = signed_coordinate(FB_WIDTH), y1 = signed_coordinate(FB_HEIGHT);
        uint32_t x2 = signed_coordinate(FB_WIDTH), y2 = signed_coordinate(FB_HEIGHT);
        int op = int(pick(0, 3));
        if (op == 3) {
            x1 = uint32_t(static_cast<int32_t>(pick(0, 1400)) - 380);
            y1 = uint32_t(static_cast<int32_t>(pick(0, 1200)) - 360);
            x2 = uint32_t(static_cast<int32_t>(pick(0, 900)) - 20), y2 = 0;
        }
        std::ostringstream what;
        what << draw_both(model.get(), &e, op, x1, y1, x2, y2) << "(" << int32_t(x1) << ", "
             << int32_t(y1) << ", " << int32_t(x2) << ", " << int32_t(y2) << ")"
             << (e.cut ? " cut" : " clamped") << ", clip " << e.clip_x1 << ", " << e.clip_y1 << ", "
             << e.clip_x2 << ", " << e.clip_y2;
        std::string diff = first_difference(block->pixels, model->pixels);
        ASSERT_EQ(diff, "") << "operation " << i << ": " << what.str() << " in mode " << int(mode)
                            << ", colour " << int(color);
    }
}

} // namespace
