// SPDX-License-Identifier: MIT
// surface_fixture.h - an open surface with no viewer, and checks of which
// pixels a drawing operation writes and how often.
#ifndef TESTS_SURFACE_FIXTURE_H
#define TESTS_SURFACE_FIXTURE_H

#include "framebuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Opens a real surface while no viewer can be found, so that drawing goes
// to a real block with nobody watching.
FrameBlock *open_surface_without_viewer();

// How often each pixel is to be written; 0 for most.
class Writes
{
  public:
    Writes() : counts_(FB_WIDTH * FB_HEIGHT, 0)
    {
    }
    Writes &point(uint32_t x, uint32_t y, int times = 1)
    {
        counts_[y * FB_WIDTH + x] += times;
        return *this;
    }
    Writes &hspan(uint32_t y, uint32_t a, uint32_t b)
    {
        for (uint32_t x = std::min(a, b); x <= std::max(a, b); ++x)
            point(x, y);
        return *this;
    }
    Writes &vspan(uint32_t x, uint32_t a, uint32_t b)
    {
        for (uint32_t y = std::min(a, b); y <= std::max(a, b); ++y)
            point(x, y);
        return *this;
    }
    int at(uint32_t x, uint32_t y) const
    {
        return counts_[y * FB_WIDTH + x];
    }

  private:
    std::vector<int> counts_;
};

// "" when the pictures agree, else the first differing pixel; then the two
// pictures and their difference are written as <test name>-actual.png,
// -expected.png and -difference.png into the working folder, and the text
// says where.
std::string first_difference(const uint8_t (*actual)[FB_WIDTH],
                             const uint8_t (*expected)[FB_WIDTH]);

// Draws twice on a cleared picture: in SET mode, to see which pixels are
// written, and in XOR mode, to see whether each is written an odd or even
// number of times. Both must match `expected`.
void expect_writes(FrameBlock *block, const std::function<void()> &draw, const Writes &expected);

class Surface : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        block = open_surface_without_viewer();
        ASSERT_NE(block, nullptr);
    }
    void TearDown() override
    {
        fb_close();
    }
    void clear(uint8_t value = 0)
    {
        std::memset(block->pixels, value, sizeof block->pixels);
    }
    FrameBlock *block = nullptr;
};

// In each of `modes`, on pictures that paint() makes: draw() on the block
// and model() on a plain block of its own leave the same picture, and
// draw() raises frame_flag. `what` names the call in a failure.
void expect_as_model(FrameBlock *block, std::initializer_list<uint8_t> modes,
                     void (*paint)(uint8_t (*)[FB_WIDTH]), const std::function<void()> &draw,
                     const std::function<void(FrameBlock *)> &model, const std::string &what);

// A picture of zeros, for paint.
void cleared(uint8_t (*pixels)[FB_WIDTH]);

// Both draw calls write the same pixels the same number of times (mod 2).
void expect_same_writes(FrameBlock *block, const std::function<void()> &a,
                        const std::function<void()> &b);
#endif
