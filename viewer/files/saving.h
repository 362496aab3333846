// SPDX-License-Identifier: MIT
// saving.h - the window's S: the picture on screen as a PNG file in a
// folder, under a name of its own.
#ifndef VIEWER_SAVING_H
#define VIEWER_SAVING_H

#include "picture.h"

#include <string>

// A path in folder that no file takes yet, for a picture of `title` saved
// at `when` (as saved_picture_name makes it, then "-2", "-3", ... when it
// is taken); "" when every counter is taken.
std::string free_path(const std::string &folder, const std::string &title, const std::string &when);

// Saves the picture as shown into folder under a free name for this
// second. Returns the note for the title: "saved " and the full path, or
// "not saved: " and why, which goes to standard error too. Never throws:
// the window goes on whatever happens.
std::string save_picture(const std::string &folder, const std::string &title,
                         const Picture &picture);

#endif
