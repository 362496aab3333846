// SPDX-License-Identifier: MIT
// gif_reader.cpp - DGifSlurp, then each image composed onto the screen.
#include "gif_reader.h"

#include <gif_lib.h>

#include <cstring>

namespace
{

// Decodes a whole GIF through giflib and rebuilds the screen as it stands after each image.
// read_gif carries one RGB screen from image to image: draw paints an image's visible pixels onto
// it through fill, a copy goes into the frame, and only then is the disposal applied, so it shapes
// the next frame and not the one just stored. fill checks no bounds, so its callers must pass
// rectangles inside the picture.
void fill(RgbImage *img, int x0, int y0, int w, int h, Rgb c)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            uint8_t *p = &img->data[(static_cast<size_t>(y) * img->width + x) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
}

bool loops(const SavedImage &first)
{
    // The loop stops one short, so the identifying block counts only when another block follows
    // it; an image with a single extension block never matches.
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock &b = first.ExtensionBlocks[i];
        if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
            std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0)
            return true;
    }
    return false;
}

// Draws image i onto screen; false when it falls outside or has no colours.
bool draw(const GifFileType *gif, int i, int transparent, RgbImage *screen, GifFrame *frame)
{
    const SavedImage &im = gif->SavedImages[i];
    const GifImageDesc &d = im.ImageDesc;
    const ColorMapObject *map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    // The image must lie wholly on the screen, as fill writes unchecked: on a screen 10 wide, Left
    // 4 with Width 6 passes and Width 7 is refused.
    if (!map || d.Left < 0 || d.Top < 0 || d.Left + d.Width > screen->width ||
        d.Top + d.Height > screen->height)
        return false;
    for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) {
            int index = im.RasterBits[y * d.Width + x];
            if (index >= map->ColorCount)
                return false;
            // A skipped pixel keeps what was on the screen before. Without a transparent colour
            // the value is -1, which no raster byte equals.
            if (index == transparent)
                continue;
            const GifColorType &c = map->Colors[index];
            fill(screen, d.Left + x, d.Top + y, 1, 1, Rgb{c.Red, c.Green, c.Blue});
        }
    frame->x = d.Left, frame->y = d.Top, frame->width = d.Width, frame->height = d.Height;
    return true;
}

} // namespace

GifAnimation read_gif(const std::filesystem::path &path)
{
    GifAnimation out;
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) {
        out.error = GifErrorString(error);
        return out;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        out.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return out;
    }
    out.width = gif->SWidth, out.height = gif->SHeight;
    out.loops = gif->ImageCount > 0 && loops(gif->SavedImages[0]);
    RgbImage screen{out.width, out.height,
                    std::vector<uint8_t>(static_cast<size_t>(out.width) * out.height * 3)};
    Rgb background{0, 0, 0};
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType &c = gif->SColorMap->Colors[gif->SBackGroundColor];
        background = Rgb{c.Red, c.Green, c.Blue};
    }
    fill(&screen, 0, 0, out.width, out.height, background);
    for (int i = 0; i < gif->ImageCount; ++i) {
        // These defaults stand when the image has no graphics control block.
        GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        // Copied before drawing, since DISPOSE_PREVIOUS has to bring back the screen without this
        // image.
        RgbImage before = screen;
        GifFrame frame;
        if (!draw(gif, i, gcb.TransparentColor, &screen, &frame)) {
            out.error = "image " + std::to_string(i) + " is outside the screen or has no colours";
            // Leaves the loop instead of returning, so the file is still closed; frames already
            // read stay in the result.
            break;
        }
        frame.picture = screen;
        frame.delay = gcb.DelayTime;
        out.frames.push_back(frame);
        if (gcb.DisposalMode == DISPOSE_BACKGROUND)
            fill(&screen, frame.x, frame.y, frame.width, frame.height, background);
        else if (gcb.DisposalMode == DISPOSE_PREVIOUS)
            screen = before;
    }
    DGifCloseFile(gif, &error);
    return out;
}
