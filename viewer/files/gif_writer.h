// SPDX-License-Identifier: MIT
// gif_writer.h - an animated GIF written image by image through giflib,
// under a temporary name until it is whole.
#ifndef VIEWER_GIF_WRITER_H
#define VIEWER_GIF_WRITER_H

#include "partial_file.h"
#include "picture.h"

#include <cstdint>
#include <string>

struct GifFileType;

// One frame as recorded: the indices and the colours (red, green, blue)
// they are shown with.
struct RecordedFrame {
    uint8_t pixels[FB_HEIGHT][FB_WIDTH];
    uint8_t colours[FB_PALETTE_SIZE][3];
};

struct GifWriter {
    PartialFile out;
    GifFileType *gif = nullptr;
    int write_error = 0;                       // the first failed write's errno
    uint8_t first_colours[FB_PALETTE_SIZE][3]; // the file's global colour table
    GifWriter() = default;
    GifWriter(const GifWriter &) = delete; // giflib holds its address
    GifWriter &operator=(const GifWriter &) = delete;
    ~GifWriter(); // an unfinished file is removed
};

// Opens the encoder on a temporary file beside path. False, with *error
// ("cannot write PATH: reason"), when it cannot; nothing is left open then.
bool gif_open(GifWriter *w, const std::string &path, std::string *error);

// The screen, its global colour table (the first frame's colours) and the
// loop forever.
bool gif_write_head(GifWriter *w, const RecordedFrame &first);

// `rect` of frame *f, drawn over what is there and shown for delay_cs
// hundredths of a second; with the frame's own colour table when its
// colours are not the first frame's. A delay longer than one image can say
// goes on in one-pixel images that change nothing. (giflib takes the rows
// as writable.)
bool gif_write_frame(GifWriter *w, RecordedFrame *f, const Rect &rect, uint64_t delay_cs);

// Why the last write failed.
std::string gif_failure(const GifWriter &w);

// Closes the encoder and the file, which gets its name only when `whole`
// and everything was written. False, with *reason when it was whole, when
// the file did not get its name.
bool gif_close(GifWriter *w, bool whole, std::string *reason);

#endif
