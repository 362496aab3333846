// SPDX-License-Identifier: MIT
// recording.cpp - the animated GIF, through giflib's frame-by-frame calls.
#include "recording.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{

constexpr uint64_t kNsPerCentisecond = 10'000'000;
constexpr uint64_t kLongestDelay = 0xFFFF; // what a frame's delay field holds
// Browsers play a delay below two hundredths as a tenth of a second: a
// picture on screen for less shares its frame with the one after it.
constexpr uint64_t kShortestDelay = 2;

// giflib ignores some failed writes (the trailer's): the first is kept.
int write_out(GifFileType *gif, const GifByteType *bytes, int n)
{
    Recording *r = static_cast<Recording *>(gif->UserData);
    size_t put = std::fwrite(bytes, 1, static_cast<size_t>(n), r->out.file);
    if (put != static_cast<size_t>(n) && r->write_error == 0)
        r->write_error = errno ? errno : EIO;
    return static_cast<int>(put);
}

std::string gif_reason(const Recording &r)
{
    if (r.write_error)
        return std::strerror(r.write_error);
    return r.gif ? GifErrorString(r.gif->Error) : "the GIF encoder failed";
}

// Closes the encoder and the file; the file keeps its name only when whole.
bool close_file(Recording *r, bool whole, std::string *reason)
{
    if (r->gif) {
        int error = 0;
        if (EGifCloseFile(r->gif, &error) != GIF_OK && whole) {
            *reason = GifErrorString(error);
            whole = false;
        }
        r->gif = nullptr;
        if (r->write_error && whole) {
            *reason = std::strerror(r->write_error);
            whole = false;
        }
    }
    return close_partial(&r->out, whole, reason);
}

// Said once: on standard error, and in the note for the window's title.
void stop_on(Recording *r, const std::string &why)
{
    std::fprintf(stderr, "Tevlar.Exe: %s; the viewer goes on without recording\n", why.c_str());
    r->note = "not recording: " + why;
    std::string ignored;
    close_file(r, false, &ignored);
    r->state = RecordingState::failed;
}

void fail(Recording *r, const std::string &reason)
{
    stop_on(r, "cannot write " + r->out.path + ": " + reason);
}

void take(RecordedFrame *f, const Picture &p)
{
    std::memcpy(f->pixels, p.pixels, sizeof f->pixels);
    for (int i = 0; i < FB_PALETTE_SIZE; ++i) {
        f->colours[i][0] = p.palette[i].red;
        f->colours[i][1] = p.palette[i].green;
        f->colours[i][2] = p.palette[i].blue;
    }
}

bool same_picture(const RecordedFrame &f, const Picture &p)
{
    for (int i = 0; i < FB_PALETTE_SIZE; ++i)
        if (f.colours[i][0] != p.palette[i].red || f.colours[i][1] != p.palette[i].green ||
            f.colours[i][2] != p.palette[i].blue)
            return false;
    return std::memcmp(f.pixels, p.pixels, sizeof f.pixels) == 0;
}

struct ColourTable {
    GifColorType colours[FB_PALETTE_SIZE];
    ColorMapObject map{FB_PALETTE_SIZE, 8, false, colours};
    explicit ColourTable(const uint8_t (*rgb)[3])
    {
        for (int i = 0; i < FB_PALETTE_SIZE; ++i)
            colours[i] = GifColorType{rgb[i][0], rgb[i][1], rgb[i][2]};
    }
};

// The screen, its global colour table (the first frame's) and the loop.
bool write_head(Recording *r, const RecordedFrame &first)
{
    ColourTable table(first.colours);
    std::memcpy(r->first_colours, first.colours, sizeof r->first_colours);
    static const GifByteType kLoopName[] = "NETSCAPE2.0";
    static const GifByteType kLoopForever[] = {1, 0, 0};
    EGifSetGifVersion(r->gif, true);
    return EGifPutScreenDesc(r->gif, FB_WIDTH, FB_HEIGHT, 8, 0, &table.map) == GIF_OK &&
           EGifPutExtensionLeader(r->gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(r->gif, 11, kLoopName) == GIF_OK &&
           EGifPutExtensionBlock(r->gif, 3, kLoopForever) == GIF_OK &&
           EGifPutExtensionTrailer(r->gif) == GIF_OK;
}

// One image: `rect` of frame f, drawn over what is there, shown for delay.
bool write_image(Recording *r, RecordedFrame *f, const Rect &rect, int delay)
{
    GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, delay, NO_TRANSPARENT_COLOR};
    GifByteType control[4];
    EGifGCBToExtension(&gcb, control);
    if (EGifPutExtension(r->gif, GRAPHICS_EXT_FUNC_CODE, 4, control) != GIF_OK)
        return false;
    // A palette other than the first goes with the image as its own table.
    bool own_table = std::memcmp(f->colours, r->first_colours, sizeof f->colours) != 0;
    ColourTable table(f->colours);
    if (!own_table && r->gif->Image.ColorMap) { // giflib would drop it unfreed
        GifFreeMapObject(r->gif->Image.ColorMap);
        r->gif->Image.ColorMap = nullptr;
    }
    if (EGifPutImageDesc(r->gif, rect.x, rect.y, rect.w, rect.h, false,
                         own_table ? &table.map : nullptr) != GIF_OK)
        return false;
    for (int y = rect.y; y < rect.y + rect.h; ++y)
        if (EGifPutLine(r->gif, &f->pixels[y][rect.x], rect.w) != GIF_OK)
            return false;
    return true;
}

// The centiseconds since the start, to the nearest.
uint64_t total_at(const Recording &r, uint64_t ns)
{
    return (ns - r.start_ns + kNsPerCentisecond / 2) / kNsPerCentisecond;
}

// Writes the pending frame, on screen until end_ns. The delays are rounded
// on the time since the start, so that their sum stays true.
bool write_pending(Recording *r, uint64_t end_ns)
{
    RecordedFrame *f = r->pending.get();
    if (r->frames == 0 && !write_head(r, *f))
        return false;
    Rect rect = kWholePicture;
    // A palette change colours the whole picture anew: a whole frame. Else
    // only what the pictures since the frame written last changed can
    // differ from it.
    if (r->frames > 0 && std::memcmp(f->colours, r->written->colours, sizeof f->colours) == 0)
        rect = changed_rect(f->pixels, r->written->pixels, r->pending_damage);
    if (rect.w == 0)
        rect = Rect{0, 0, 1, 1};
    uint64_t total = total_at(*r, end_ns);
    uint64_t delay = total - r->centiseconds;
    // A longer hold than a delay takes goes on in one-pixel frames that
    // change nothing.
    do {
        uint64_t part = std::min(delay, kLongestDelay);
        if (!write_image(r, f, rect, static_cast<int>(part)))
            return false;
        delay -= part;
        rect = Rect{0, 0, 1, 1};
    } while (delay > 0);
    r->centiseconds = total;
    ++r->frames;
    std::swap(r->pending, r->written);
    r->has_pending = false;
    return true;
}

bool write_or_fail(Recording *r, uint64_t end_ns)
{
    errno = 0;
    if (write_pending(r, end_ns))
        return true;
    fail(r, gif_reason(*r));
    return false;
}

} // namespace

Recording::~Recording()
{
    std::string ignored;
    if (state == RecordingState::recording)
        close_file(this, false, &ignored);
}

bool recording_start(Recording *r, const std::string &path)
{
    std::string error;
    if (!open_partial(path, "-recording", &r->out, &error)) {
        stop_on(r, error);
        return false;
    }
    r->state = RecordingState::recording;
    r->pending = std::make_unique<RecordedFrame>();
    r->written = std::make_unique<RecordedFrame>();
    int gif_error = 0;
    r->gif = EGifOpen(r, write_out, &gif_error);
    if (!r->gif) {
        fail(r, GifErrorString(gif_error));
        return false;
    }
    return true;
}

void recording_show(Recording *r, const Picture &picture, const Rect &damage, uint64_t now_ns)
{
    if (r->state != RecordingState::recording)
        return;
    if (r->has_pending) {
        if (same_picture(*r->pending, picture))
            return; // still the same on screen
        // Nothing drawn yet is no frame, unless it is all there ever is.
        bool drop = r->frames == 0 && r->pending_is_opening;
        if (!drop && total_at(*r, now_ns) - r->centiseconds < kShortestDelay) {
            take(r->pending.get(), picture); // too short for a frame: this one takes its place
            r->pending_damage = rect_union(r->pending_damage, damage);
            r->pending_is_opening = is_opening_picture(picture);
            return;
        }
        if (!drop && !write_or_fail(r, now_ns))
            return;
    }
    take(r->pending.get(), picture);
    r->pending_damage = damage; // against the frame just written, the one before this
    r->pending_is_opening = is_opening_picture(picture);
    r->has_pending = true;
    r->pending_since_ns = now_ns;
    if (r->frames == 0)
        r->start_ns = now_ns;
}

bool recording_finish(Recording *r, uint64_t now_ns)
{
    if (r->state != RecordingState::recording)
        return r->state != RecordingState::failed;
    if (r->has_pending && !write_or_fail(r, std::max(now_ns, r->pending_since_ns + kFinalHoldNs)))
        return false;
    std::string reason = "nothing was shown";
    if (!close_file(r, r->frames > 0, &reason)) {
        fail(r, reason);
        return false;
    }
    r->state = RecordingState::done;
    return true;
}

const std::string &recording_note(const Recording &r)
{
    return r.note;
}
