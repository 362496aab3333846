// SPDX-License-Identifier: MIT
// mandelbrot.cpp - the Mandelbrot set in C++, one palette index per escape
// count, then the picture saved as a PNG file when a name is given:
//
//     mandelbrot [FILE.png]
//
// Waits for Enter (or the end of input) before it ends.
#include <framebuffer.h>

#include <cmath>
#include <complex>
#include <cstdio>

int main(int argc, char **argv)
{
    unsigned rc = fb_open(1);
    if (!fb_block()) {
        std::fprintf(stderr, "mandelbrot: cannot open the picture (error %u)\n", rc);
        return 1;
    }
    // Index 0: inside the set, black; 1 to 255: colours that cycle, so that
    // neighbouring escape counts differ.
    fb_set_palette(0, 0, 0, 0);
    for (int i = 1; i < 256; ++i) {
        double t = i * 0.3;
        fb_set_palette(i, static_cast<int>(128 + 127 * std::sin(t)),
                       static_cast<int>(128 + 127 * std::sin(t + 2.1)),
                       static_cast<int>(128 + 127 * std::sin(t + 4.2)));
    }

    const int max_steps = 255;
    uint8_t row[FB_WIDTH];
    for (int y = 0; y < FB_HEIGHT; ++y) {
        for (int x = 0; x < FB_WIDTH; ++x) {
            std::complex<double> c(-2.2 + x * 3.2 / FB_WIDTH, -1.2 + y * 2.4 / FB_HEIGHT), z;
            int n = 0;
            while (n < max_steps && std::norm(z) <= 4.0) {
                z = z * z + c;
                ++n;
            }
            row[x] = static_cast<uint8_t>(n == max_steps ? 0 : 1 + n % 255);
        }
        fb_put_pixels(0, y, FB_WIDTH, 1, row, sizeof row); // a row at a time
    }

    if (argc > 1) {
        if (unsigned err = fb_save_png(argv[1]))
            std::fprintf(stderr, "mandelbrot: cannot save %s (error %u)\n", argv[1], err);
        else
            std::printf("saved %s\n", argv[1]);
    }
    std::printf("Press Enter to end.\n");
    std::getchar();
    return static_cast<int>(fb_close());
}
