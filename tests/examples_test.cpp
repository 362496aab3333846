// SPDX-License-Identifier: MIT
// The examples as a newcomer runs them: each with the real viewer, headless,
// no input; what each promises is in its final picture.
#include "png_reader.h"
#include "process_util.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <functional>
#include <set>

using namespace testutil;
namespace fs = std::filesystem;

namespace
{

// Packs each colour into one number so that a set can count it: (200, 30, 60) becomes 0xC81E3C.
size_t distinct_colours(const RgbImage &img)
{
    std::set<uint32_t> seen;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Rgb c = img.at(x, y);
            seen.insert(uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b);
        }
    return seen.size();
}

size_t frames_in(const fs::path &folder)
{
    size_t n = 0;
    // Searches subfolders too. rfind with position 0 can only match at the start of the name,
    // which makes it a prefix test.
    for (const auto &e : fs::recursive_directory_iterator(folder))
        n += e.path().filename().string().rfind("frame-", 0) == 0;
    return n;
}

// scene's title: black text in the sky, centred across the picture.
void centred_title(const RgbImage &img)
{
    // The box starts inside out, so the first black pixel sets all four sides, and right stays -1
    // when there is none.
    int left = img.width, right = -1, top = img.height, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < img.width; ++x) {
            Rgb c = img.at(x, y);
            if (c.r == 0 && c.g == 0 && c.b == 0) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    // Must come before the other checks, which mean nothing on the inside-out box.
    ASSERT_GE(right, 0) << "no title";
    EXPECT_GE(top, 16);
    // At scale 2 a 16-pixel cell is 32 high, so a line that starts at row 16 ends at row 47 at the
    // latest.
    EXPECT_LT(bottom, 16 + 2 * 16) << "one line at scale 2";
    // An exactly centred title has left + right = 639, for instance 200 and 439. The tolerance is
    // on the sum, so the middle may be off by 4 pixels.
    EXPECT_NEAR(left + right, img.width - 1, 8) << "centred: " << left << ".." << right;
    EXPECT_GT(right - left, 200) << "a title of some length";
}

// Both minima are lower bounds. An example without a check is judged by its exit status, its
// colours and its frames.
struct Example {
    const char *name;
    std::vector<std::string> argv; // "{out}" stands for the work folder
    size_t min_colours;
    size_t min_frames;
    std::function<void(const RgbImage &)> check = nullptr; // what else it promises
};

// GoogleTest finds this through the argument's namespace when it prints a parameter, so it must
// stay in the same namespace as Example.
void PrintTo(const Example &e, std::ostream *os)
{
    *os << e.name;
}

class Examples : public ::testing::TestWithParam<Example>
{
};

TEST_P(Examples, RunsHeadlessToItsPromisedPicture)
{
    const Example &e = GetParam();
    TempDir work;
    fs::path snaps = work.path() / "snapshots";
    Launch l;
    // Copied, not referenced, because the placeholder is replaced in place. It must be the whole
    // argument.
    for (std::string arg : e.argv) {
        if (arg == "{out}")
            arg = (work.path() / "saved.png").string();
        l.argv.push_back(arg);
    }
    l.cwd = work.path();
    // VIEWER_DIR comes first in PATH, so the viewer built there is found before an installed one.
    l.env = {{"PATH", std::string(VIEWER_DIR) + ":/usr/bin:/bin"},
             {"FB_VIEWER_SNAPSHOTS", snaps.string()},
             {"FRAMEBUFFER_LIB", FRAMEBUFFER_LIB}};
    std::string out;
    int status = run(l, &out);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    // Waits for the file, because the example's exit does not mean that the viewer has finished
    // writing.
    ASSERT_TRUE(eventually([&] { return fs::exists(snaps / "final.png"); }))
        << "the viewer wrote no final picture";
    RgbImage final_picture = read_png(snaps / "final.png");
    ASSERT_EQ(final_picture.width, 640);
    EXPECT_GE(distinct_colours(final_picture), e.min_colours);
    EXPECT_GE(frames_in(snaps), e.min_frames);
    if (std::find(e.argv.begin(), e.argv.end(), "{out}") != e.argv.end()) {
        RgbImage saved = read_png(work.path() / "saved.png");
        EXPECT_EQ(saved.data, final_picture.data) << "the saved file is the picture shown";
    }
    if (e.check)
        e.check(final_picture);
}

// plot: the curve reaches the top and bottom of its area and never leaves
// it, and the frame round the area is whole.
void check_plot(const RgbImage &img)
{
    const Rgb curve{200, 30, 60}, axes{40, 40, 40};
    // The sides belong to the plot area, so the frame lies one pixel outside: columns 59 and 600,
    // rows 39 and 440.
    const int left = 60, top = 40, right = 599, bottom = 439;
    int outside = 0, at_top = 0, at_bottom = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            if (!(img.at(x, y) == curve))
                continue;
            bool in = x >= left && x <= right && y >= top && y <= bottom;
            outside += !in;
            // Only curve pixels inside the area count here, so a curve that runs past the top
            // cannot make up for one that fails to reach it.
            at_top += in && y == top;
            at_bottom += in && y == bottom;
        }
    EXPECT_EQ(outside, 0) << "curve pixels outside the plot area";
    EXPECT_GE(at_top, 4) << "the branches leave through the top";
    EXPECT_GE(at_bottom, 4) << "and through the bottom";
    // Goes along the top and bottom edges with their corners, columns 59 to 600.
    for (int x = left - 1; x <= right + 1; ++x) {
        ASSERT_EQ(img.at(x, top - 1), axes) << "frame, top, column " << x;
        ASSERT_EQ(img.at(x, bottom + 1), axes) << "frame, bottom, column " << x;
    }
}

std::vector<Example> examples()
{
    std::vector<Example> list = {
        {"scene", {EXAMPLES_DIR "/scene"}, 7, 0, centred_title},
        {"bounce", {EXAMPLES_DIR "/bounce"}, 2, 50},
        {"palette_cycle", {EXAMPLES_DIR "/palette_cycle"}, 200, 30},
        {"mandelbrot", {EXAMPLES_DIR "/mandelbrot", "{out}"}, 50, 0},
        {"game, headless: walks by itself", {EXAMPLES_DIR "/game"}, 3, 50},
        {"plot", {EXAMPLES_DIR "/plot"}, 4, 0, check_plot},
    };
    // Added only when PYTHON3 names an interpreter; with an empty one the list holds the compiled
    // examples alone.
    if (PYTHON3[0])
        list.push_back({"plasma_py", {PYTHON3, EXAMPLES_SOURCE_DIR "/python/plasma.py"}, 200, 30});
    return list;
}

// GoogleTest allows only letters, digits and underscores in these names, so the name is cut at its
// first comma: "game, headless: walks by itself" becomes "game". Without a comma find returns npos
// and the whole name stays. What is left must be unique in the list.
INSTANTIATE_TEST_SUITE_P(, Examples, ::testing::ValuesIn(examples()), [](const auto &info) {
    std::string name = info.param.name;
    return name.substr(0, name.find(','));
});

} // namespace
