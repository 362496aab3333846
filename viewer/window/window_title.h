// SPDX-License-Identifier: MIT
// window_title.h - what the window's title says, made from its fields.
#ifndef VIEWER_WINDOW_TITLE_H
#define VIEWER_WINDOW_TITLE_H

#include "layout.h"
#include "picture.h"

#include <string>

struct TitleFields {
    std::string base;       // the client's title
    bool closed = false;    // the client is gone
    bool held_open = false; // the picture is what a frame held open left
    std::string pixel;      // the pixel under the pointer (pixel_text); "" for none
    std::string note;       // what S did last; "" for nothing
    std::string recording;  // the recording's note; "" while all is well
};

// "demo:0 (closed) - x=10 y=20 index=7 #F8F8F8 - saved /tmp/demo.png", each
// field there only when it has something to say.
std::string window_title(const TitleFields &fields);

// The pixel at `at` as the title names it: "x=10 y=20 index=7 #F8F8F8" (its
// colour as red, green, blue); "" off the picture.
std::string pixel_text(const Picture &picture, PicturePoint at);

#endif
