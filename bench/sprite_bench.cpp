// SPDX-License-Identifier: MIT
// sprite_bench - fb_put_sprite against a plain AVX2 masked copy of the same
// pixels, and fb_set_palette_range against a memcpy of the palette and
// its flag store, on the same shared block.
#include "bench_surface.h"
#include "framebuffer.h"
#include "ratio_report.h"

#include <immintrin.h>

#include <cstring>
#include <vector>

namespace
{

constexpr size_t kScreen = size_t{FB_WIDTH} * FB_HEIGHT;
constexpr uint8_t kKey = 0;

using bench::surface;

// About one pixel in four is the key, in no pattern a branch could learn.
const uint8_t *source()
{
    static std::vector<uint8_t> src = [] {
        std::vector<uint8_t> v(kScreen);
        for (size_t i = 0; i < v.size(); ++i) {
            uint32_t h = uint32_t(i) * 2654435761u;
            v[i] = (h >> 30) == 0 ? kKey : static_cast<uint8_t>(h >> 24 | 1);
        }
        return v;
    }();
    return src.data();
}

// What a program would write by hand: 32 bytes at a time, keep the picture
// where the source is the key.
__attribute__((target("avx2"))) void masked_copy_avx2(uint8_t *dst, const uint8_t *src, size_t n,
                                                      uint8_t key)
{
    const __m256i k = _mm256_set1_epi8(char(key));
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + i));
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(dst + i));
        __m256i keep = _mm256_cmpeq_epi8(s, k);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + i), _mm256_blendv_epi8(s, d, keep));
    }
    for (; i < n; ++i)
        dst[i] = src[i] == key ? dst[i] : src[i];
}

void anchor_masked_copy_avx2(benchmark::State &state)
{
    if (!__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    uint8_t *p = &surface()->pixels[0][0];
    for (auto _ : state) {
        masked_copy_avx2(p, source(), kScreen, kKey);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(anchor_masked_copy_avx2);

void sprite_full_keyed(benchmark::State &state)
{
    for (auto _ : state) {
        fb_put_sprite(0, 0, FB_WIDTH, FB_HEIGHT, source(), FB_WIDTH, kKey);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(sprite_full_keyed);

const PaletteEntry *entries()
{
    static std::vector<PaletteEntry> v = [] {
        std::vector<PaletteEntry> e(FB_PALETTE_SIZE);
        for (int i = 0; i < FB_PALETTE_SIZE; ++i)
            e[i] = PaletteEntry{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
        return e;
    }();
    return v.data();
}

// Called as users' code would call it: not turned into inline stores.
void *(*volatile const memcpy_call)(void *, const void *, size_t) = std::memcpy;

void anchor_palette_memcpy(benchmark::State &state)
{
    FrameBlock *block = surface();
    for (auto _ : state) {
        memcpy_call(block->palette, entries(), sizeof block->palette);
        __atomic_store_n(&block->palette_flag, FB_FLAG_CHANGED, __ATOMIC_RELEASE);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(anchor_palette_memcpy);

void palette_range_256(benchmark::State &state)
{
    for (auto _ : state) {
        fb_set_palette_range(0, FB_PALETTE_SIZE, entries());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(palette_range_256);

} // namespace

int main(int argc, char **argv)
{
    using G = bench::Goal;
    return bench::run_with_ratios(argc, argv,
                                  {
                                      G{"sprite_full_keyed", "anchor_masked_copy_avx2", 1.2},
                                      G{"palette_range_256", "anchor_palette_memcpy", 2.0},
                                  });
}
