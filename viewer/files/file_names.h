// SPDX-License-Identifier: MIT
// file_names.h - the names of the files and folders the viewer writes.
#ifndef VIEWER_FILE_NAMES_H
#define VIEWER_FILE_NAMES_H

#include <cstddef>
#include <string>

// The program's part of a title (after its last '/'), safe as a file name
// and at most `limit` bytes: control characters become '_', a leading '-'
// or '.' too (no option, no hidden file), a cut never splits a UTF-8
// character, and an empty name reads "picture".
std::string safe_name(const std::string &title, size_t limit);

// The name S saves under: the safe name, '-', `when`, then room for a
// "-NNNNN" counter, and ".png", in at most name_max bytes.
std::string saved_picture_name(const std::string &title, const std::string &when, size_t name_max);

// "frame-000042.png": six digits, so that names sort as numbers; past
// 999999 a '~' (after the digits in byte order) for each digit more, so
// that they still do: "frame-~1000000.png", "frame-~~10000000.png".
std::string frame_name(int number);

inline constexpr char kLatestName[] = "latest.png";

// The final picture of the open that the title names by its counter (the
// hexadecimal digits after its last ':'): "final.png" for the first open
// (and a title with no counter), "final-1.png", "final-1A.png" for later
// ones, so that each open of a program keeps its own.
std::string final_name(const std::string &title);

// Whether a name is one final_name gives.
bool is_final_picture(const std::string &name);

// Whether a name is of the pictures a headless viewer writes: a final
// picture, latest.png, or a frame_name.
bool is_snapshot_picture(const std::string &name);

#endif
