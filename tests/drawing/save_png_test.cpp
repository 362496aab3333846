// SPDX-License-Identifier: MIT
// fb_save_png: the exact picture in the file the moment the call returns,
// or an error code and no file at all.
#include "odd_files.h"
#include "png_reader.h"
#include "process_util.h"
#include "surface_fixture.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using testutil::TempDir;

namespace
{

// Lists names directly in the folder, hidden ones included, so a leftover temporary file shows up.
// Iteration order is unspecified, hence the sort before comparing.
std::vector<std::string> names_in(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SavePng : public Surface
{
  protected:
    TempDir work;
    // Initialised from work, so it must stay declared after it.
    fs::path folder = work.path();
};

TEST_F(SavePng, FileHoldsTheIndicesAndThePaletteExactly)
{
    // The three channels differ so that swapped ones would show. Blue wraps at 256: entry 39 gets
    // 39 * 7 = 273, stored as 17.
    for (int i = 0; i < FB_PALETTE_SIZE; i += 3)
        fb_set_palette(static_cast<uint32_t>(i), i, 255 - i, (i * 7) & 0xFF);
    // Bars two pixels wide put every index from 0 to 255 in the picture: colour 255 fills columns
    // 510 and 511, and the columns from 512 on keep what they held.
    for (int i = 0; i < 256; ++i) {
        fb_set_color(i);
        fb_box(static_cast<uint32_t>(i * 2), 0, static_cast<uint32_t>(i * 2 + 1), 479);
    }
    fb_set_color(17);
    fb_circle(320, 240, 200);
    fs::path file = folder / "plot.png";
    ASSERT_EQ(fb_save_png(file.c_str()), 0u);

    IndexedImage png = read_indexed_png(file);
    ASSERT_EQ(png.color_type, 3) << "a palette image";
    EXPECT_EQ(png.bit_depth, 8);
    ASSERT_EQ(png.width, FB_WIDTH);
    ASSERT_EQ(png.height, FB_HEIGHT);
    // Fatal on mismatch, since the loop below indexes the palette that was read.
    ASSERT_EQ(png.palette.size(), size_t{FB_PALETTE_SIZE});
    for (int i = 0; i < FB_PALETTE_SIZE; ++i) {
        const PaletteEntry &e = block->palette[i];
        ASSERT_EQ(png.palette[i], (Rgb{e.red, e.green, e.blue})) << "entry " << i;
    }
    // The indices are one flat run, viewed here as rows of FB_WIDTH. That holds only because width
    // and height were asserted above.
    EXPECT_EQ(first_difference(reinterpret_cast<const uint8_t(*)[FB_WIDTH]>(png.indices.data()),
                               block->pixels),
              "");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"plot.png"}) << "no temporary file left";
}

TEST_F(SavePng, WritesOverARegularFileOrNothingKeepingItsModeAndOwner)
{
    // The cast keeps the low eight bits: x = 300 on row 0 gives 44.
    for (int y = 0; y < FB_HEIGHT; ++y)
        for (int x = 0; x < FB_WIDTH; ++x)
            block->pixels[y][x] = static_cast<uint8_t>(x ^ y);
    for (const oddfiles::Case &c : oddfiles::kCases) {
        SCOPED_TRACE(c.what);
        if (!oddfiles::can_make(c)) {
            std::printf("skipped as not root: %s\n", c.what);
            continue;
        }
        // A fresh folder for each case, so no case sees files left by another.
        TempDir row;
        fs::create_directory(row.path() / "elsewhere");
        c.make(row.path(), "plot.png");
        // Taken after the case's own files and "elsewhere" exist, so only what the save changes
        // can count as a difference.
        const oddfiles::Entries before = oddfiles::entries_under(row.path());
        // The umask belongs to the whole process, so it is put back right after the call. With
        // 022, a file created as 0666 ends up 0644, the mode passed to the check below.
        mode_t mask = umask(022);
        uint32_t rc = fb_save_png((row.path() / "plot.png").c_str());
        umask(mask);
        EXPECT_EQ(rc, c.rc);
        const fs::path landed = oddfiles::landing(c, row.path(), "plot.png");
        std::set<std::string> written;
        // An empty landing path means no picture is expected. The written set then stays empty,
        // and any change under the folder is reported.
        if (!landed.empty()) {
            written.insert(landed.lexically_relative(row.path()).string());
            IndexedImage png = read_indexed_png(landed);
            EXPECT_EQ(png.width, FB_WIDTH) << landed << " holds the picture";
            // The width check above is not fatal, so this guard keeps a picture of another width
            // from being read as rows of FB_WIDTH, while the folder check below still runs.
            if (png.width == FB_WIDTH) {
                EXPECT_EQ(first_difference(
                              reinterpret_cast<const uint8_t(*)[FB_WIDTH]>(png.indices.data()),
                              block->pixels),
                          "");
            }
        }
        EXPECT_EQ(
            oddfiles::changes_beyond(before, oddfiles::entries_under(row.path()), written, 0644),
            "")
            << "nothing replaced, no temporary file left; a new file as the umask says";
    }
}

TEST_F(SavePng, FailuresReturnTheirCodeAndLeaveNoFile)
{
    fs::create_directories(folder / "a folder");
    // Longer than the 255 bytes that common Linux file systems allow for one name.
    std::string long_name(300, 'n');
    struct Case {
        const char *name;
        std::string path;
        uint32_t rc;
    } cases[] = {
        {"missing folder", (folder / "missing/plot.png").string(), ENOENT},
        {"a folder's name", (folder / "a folder").string(), EISDIR},
        {"name too long", (folder / long_name).string(), ENAMETOOLONG},
        {"empty path", "", ENOENT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fb_save_png(c.path.c_str()), c.rc);
    }
    // Kept out of the table because its paths are std::string, which cannot be built from a null
    // pointer.
    EXPECT_EQ(fb_save_png(nullptr), uint32_t{EINVAL});
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"a folder"});
}

TEST_F(SavePng, FullDiskLeavesNoPartOfTheFile)
{
    // A file size limit fails the writes as a full disk would.
    fs::path file = folder / "plot.png";
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // size limit applies.
    std::ofstream(file) << "the earlier picture";
    struct sigaction ignore = {}, saved;
    ignore.sa_handler = SIG_IGN;
    // By default SIGXFSZ ends the process. With it ignored, a write past the limit fails with
    // EFBIG instead, which the call is expected to return.
    sigaction(SIGXFSZ, &ignore, &saved);
    struct rlimit limit, small;
    getrlimit(RLIMIT_FSIZE, &limit);
    small = limit;
    // Only the soft limit drops. The hard limit stays, so the old value can be restored without
    // privileges.
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    for (int y = 0; y < FB_HEIGHT; ++y) // too varied to compress into 1000 bytes
        for (int x = 0; x < FB_WIDTH; ++x)
            block->pixels[y][x] = static_cast<uint8_t>((x * 7919 + y * 104729) >> 3);
    uint32_t rc = fb_save_png(file.c_str());
    // The limit goes back before the signal action, so no write can meet the small limit with the
    // default action in force, and before the checks, whose own output could be a file.
    setrlimit(RLIMIT_FSIZE, &limit);
    sigaction(SIGXFSZ, &saved, nullptr);
    EXPECT_EQ(rc, uint32_t{EFBIG});
    EXPECT_EQ(testutil::read_file(file), "the earlier picture") << "the old file stands";
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"plot.png"}) << "no temporary file left";
}

// A plain TEST without the Surface fixture, so no picture is opened and the call must give EBADF
// without creating the file.
TEST(SavePngClosed, WithoutAPictureNothingIsWritten)
{
    TempDir work;
    fs::path file = work.path() / "plot.png";
    EXPECT_EQ(fb_save_png(file.c_str()), uint32_t{EBADF});
    EXPECT_FALSE(fs::exists(file));
}

} // namespace
