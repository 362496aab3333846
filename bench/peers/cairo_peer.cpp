// SPDX-License-Identifier: MIT
// cairo_peer.cpp - the workloads on a cairo A8 image (8 bits a pixel, the
// colour as its alpha), without antialiasing, each figure its own path
// and stroke as a user drawing figure by figure would. Its rules: a
// one-pixel stroke through pixel centres covers both end pixels of an
// axis-parallel line, a sloped line's pixels come from its coverage rather
// than a stepper, figures are cut at the surface; no bitwise XOR (its XOR
// operator is the compositing one). Polygons are filled by the even-odd
// rule, pixels whose centres lie inside as ours; thick lines are strokes
// with square caps; no flood fill.
#include <cairo.h>

#include "peers.h"

#include <cmath>

namespace peer
{
namespace
{

cairo_surface_t *surface;
cairo_t *cr;

bool open_cairo()
{
    surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 640, 480);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return false;
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_line_width(cr, 1);
    return cairo_status(cr) == CAIRO_STATUS_SUCCESS;
}

void colour(int c)
{
    cairo_set_source_rgba(cr, 0, 0, 0, c / 255.0);
}

void segment(double x1, double y1, double x2, double y2)
{
    cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
}

struct Draw {
    void hline(int x1, int x2, int y, int c)
    {
        colour(c);
        cairo_rectangle(cr, x1, y, x2 - x1 + 1, 1);
        cairo_fill(cr);
    }
    void vline(int x, int y1, int y2, int c)
    {
        colour(c);
        cairo_rectangle(cr, x, y1, 1, y2 - y1 + 1);
        cairo_fill(cr);
    }
    void rect(int x1, int y1, int x2, int y2, int c)
    {
        colour(c);
        cairo_rectangle(cr, x1 + 0.5, y1 + 0.5, x2 - x1, y2 - y1);
        cairo_stroke(cr);
    }
    void box(int x1, int y1, int x2, int y2, int c)
    {
        colour(c);
        cairo_rectangle(cr, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
        cairo_fill(cr);
    }
    void circle(int x, int y, int r, int c)
    {
        colour(c);
        cairo_arc(cr, x + 0.5, y + 0.5, r, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
};

void done()
{
    cairo_surface_flush(surface);
}

void fill_path(const int *xy, size_t n, uint8_t c)
{
    colour(c);
    cairo_move_to(cr, xy[0], xy[1]);
    for (size_t i = 1; i < n; ++i)
        cairo_line_to(cr, xy[2 * i], xy[2 * i + 1]);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void fill_triangles(uint8_t c)
{
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    for (size_t i = 0; i < triangles().size(); i += 6)
        fill_path(&triangles()[i], 3, c);
    done();
}

void fill_star(uint8_t c)
{
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fill_path(star().data(), star().size() / 2, c);
    done();
}

void thick_lines(uint8_t c)
{
    colour(c);
    cairo_set_line_width(cr, kThickWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    for (const Segment &s : sloped_lines()) {
        segment(s.x1, s.y1, s.x2, s.y2);
        cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, 1);
    done();
}

// A filled ellipse around the centre of pixel (x, y): the unit circle scaled.
void fill_ellipse(int x, int y, int rx, int ry, int c)
{
    colour(c);
    cairo_save(cr);
    cairo_translate(cr, x + 0.5, y + 0.5);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_fill(cr);
    done();
}

} // namespace

const Library cairo = with_curves(
    with_polygons(Library{
                      "cairo",
                      open_cairo,
                      [](uint8_t c) {
                          Draw{}.box(0, 0, 639, 479, c);
                          done();
                      },
                      nullptr,
                      [](uint8_t c) {
                          Draw d;
                          for (int y = 0; y < 480; ++y)
                              d.hline(0, 639, y, c);
                          done();
                      },
                      [](uint8_t c) {
                          Draw d;
                          for (int x = 0; x < 640; ++x)
                              d.vline(x, 0, 479, c);
                          done();
                      },
                      [](uint8_t c) {
                          colour(c);
                          for (int x = 0; x < 640; ++x)
                              cairo_rectangle(cr, x, 0, 1, 480);
                          cairo_fill(cr);
                          done();
                      },
                      [](uint8_t c) {
                          colour(c);
                          for (const Segment &s : sloped_lines()) {
                              segment(s.x1, s.y1, s.x2, s.y2);
                              cairo_stroke(cr);
                          }
                          done();
                      },
                      [](uint8_t c) {
                          Draw d;
                          for (const Segment &s : rectangles())
                              d.rect(s.x1, s.y1, s.x2, s.y2, c);
                          done();
                      },
                      [](int r, uint8_t c) {
                          Draw{}.circle(320, 240, r, c);
                          done();
                      },
                      [] {
                          Draw d;
                          draw_pattern(d);
                          done();
                      },
                      nullptr,
                  },
                  fill_triangles, fill_star, thick_lines),
    [](int r, uint8_t c) { fill_ellipse(320, 240, r, r, c); },
    [](int rx, int ry, uint8_t c) { fill_ellipse(320, 240, rx, ry, c); });

} // namespace peer
