// SPDX-License-Identifier: MIT
// wide_clones.h - FB_WIDE_CLONES: a function built once for each vector
// width, where the compiler can (FB_HAVE_TARGET_CLONES, found by the
// build); the loader picks the widest this processor has.
#ifndef FRAMEBUFFER_WIDE_CLONES_H
#define FRAMEBUFFER_WIDE_CLONES_H

#if FB_HAVE_TARGET_CLONES
#define FB_WIDE_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define FB_WIDE_CLONES
#endif

#endif
