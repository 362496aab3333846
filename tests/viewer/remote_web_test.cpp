// SPDX-License-Identifier: MIT
// Which files the browser page's door serves: those under its folder, and
// nothing a request could reach outside it.
#include "process_util.h"
#include "remote_web.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace
{

TEST(RemoteWeb, OnlyRegularFilesUnderTheFolderAreServed)
{
    testutil::TempDir work;
    const fs::path root = work.path() / "novnc";
    fs::create_directories(root / "core");
    std::ofstream(root / "vnc.html") << "page";
    std::ofstream(root / "core" / "rfb.js") << "code";
    std::ofstream(work.path() / "secret") << "secret";
    fs::create_symlink("vnc.html", root / "vnc_auto.html");
    fs::create_symlink(work.path() / "secret", root / "out");
    fs::create_directory_symlink(work.path(), root / "up");
    const struct {
        const char *target;
        const char *file; // under root once links are followed; NULL: refused
    } kCases[] = {
        {"/vnc.html", "vnc.html"},
        {"/core/rfb.js", "core/rfb.js"},
        {"/core/rfb.js?v=1.3", "core/rfb.js"},
        {"/vnc_auto.html", "vnc.html"},
        {"/../secret", nullptr},
        {"/core/../../secret", nullptr},
        {"/core/../vnc.html", nullptr},
        {"/./vnc.html", nullptr},
        {"/%2e%2e/secret", nullptr},
        {"/core%2frfb.js", nullptr},
        {"/core\\rfb.js", nullptr},
        {"//etc/passwd", nullptr},
        {"vnc.html", nullptr},
        {"", nullptr},
        {"/core", nullptr},
        {"/core/", nullptr},
        {"/missing.js", nullptr},
        {"/out", nullptr},
        {"/up/secret", nullptr},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.target);
        std::string file;
        bool served = web_file(root.string(), c.target, &file);
        EXPECT_EQ(served, c.file != nullptr);
        if (c.file && served) {
            EXPECT_EQ(fs::path(file), fs::canonical(root / c.file));
        }
    }
}

} // namespace
