// SPDX-License-Identifier: MIT
// gd_peer.cpp - the workloads on a libgd palette image. Its rules: end
// points included, figures cut at the image; a circle is an ellipse of
// width and height 2r; no XOR mode; text in its 8x16 font ("large");
// polygons filled by its own edge rule, even-odd; thick lines left out.
#include <vector>

#include <gd.h>
#include <gdfontl.h>

#include "peers.h"

namespace peer
{
namespace
{

gdImagePtr image;
gdImagePtr sprite; // sprite32(), its key the transparent colour

bool open_gd()
{
    image = gdImageCreate(640, 480);
    if (!image)
        return false;
    sprite = gdImageCreate(32, 32);
    if (!sprite)
        return false;
    for (int i = 0; i < 256; ++i) {
        gdImageColorAllocate(image, i, i, i);
        gdImageColorAllocate(sprite, i, i, i);
    }
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c)
            gdImageSetPixel(sprite, c, r, sprite32()[r * 32 + c]);
    gdImageColorTransparent(sprite, kSpriteKey);
    return true;
}

struct Draw {
    void line(int x1, int y1, int x2, int y2, int c)
    {
        gdImageLine(image, x1, y1, x2, y2, c);
    }
    void hline(int x1, int x2, int y, int c)
    {
        gdImageLine(image, x1, y, x2, y, c);
    }
    void vline(int x, int y1, int y2, int c)
    {
        gdImageLine(image, x, y1, x, y2, c);
    }
    void rect(int x1, int y1, int x2, int y2, int c)
    {
        gdImageRectangle(image, x1, y1, x2, y2, c);
    }
    void box(int x1, int y1, int x2, int y2, int c)
    {
        gdImageFilledRectangle(image, x1, y1, x2, y2, c);
    }
    void circle(int x, int y, int r, int c)
    {
        gdImageEllipse(image, x, y, 2 * r, 2 * r, c);
    }
};

void put_sprite(int x, int y)
{
    gdImageCopy(image, sprite, x, y, 0, 0, 32, 32);
}

std::vector<gdPoint> points(const std::vector<int> &xy)
{
    std::vector<gdPoint> p;
    for (size_t i = 0; i < xy.size(); i += 2)
        p.push_back(gdPoint{xy[i], xy[i + 1]});
    return p;
}

void fill_triangles(uint8_t c)
{
    static std::vector<gdPoint> p = points(triangles());
    for (size_t i = 0; i < p.size(); i += 3)
        gdImageFilledPolygon(image, &p[i], 3, c);
}

void fill_star(uint8_t c)
{
    static std::vector<gdPoint> p = points(star());
    gdImageFilledPolygon(image, p.data(), int(p.size()), c);
}

void put_picture(const uint8_t *pixels)
{
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            image->pixels[y][x] = pixels[640 * y + x];
}

} // namespace

constexpr Library gd_text =
    with_text(library_through<Draw>("gd", open_gd, put_sprite), [](uint8_t c) {
        gdFontPtr font = gdFontGetLarge();
        for (int i = 0; i < 1000; ++i) {
            Point at = text_place(i);
            gdImageString(image, font, at.x, at.y,
                          reinterpret_cast<unsigned char *>(
                              const_cast<char *>(text_lines()[size_t(i)].c_str())),
                          c);
        }
    });

constexpr Library gd = with_curves(
    with_flood_fill(with_polygons(gd_text, fill_triangles, fill_star, nullptr), put_picture,
                    [](int x, int y, uint8_t c) { gdImageFill(image, x, y, c); }),
    // An ellipse of width and height 2r, as its circles are.
    [](int r, uint8_t c) { gdImageFilledEllipse(image, 320, 240, 2 * r, 2 * r, c); },
    [](int rx, int ry, uint8_t c) { gdImageFilledEllipse(image, 320, 240, 2 * rx, 2 * ry, c); });

} // namespace peer
