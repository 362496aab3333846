// SPDX-License-Identifier: MIT
// shared_access.h - loads and stores of the block fields that another
// process reads or writes while we run.
//
// Flags are stored with release order so that a viewer that sees the flag
// also sees the pixels written before it. Mode and colour are relaxed: they
// only need to be read whole and afresh.
#ifndef FRAMEBUFFER_SHARED_ACCESS_H
#define FRAMEBUFFER_SHARED_ACCESS_H

#include <atomic>
#include <cstdint>

template <typename T> inline T shared_load(T &field)
{
    return std::atomic_ref<T>(field).load(std::memory_order_relaxed);
}

template <typename T> inline void shared_store(T &field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

inline void flag_store(uint32_t &flag, uint32_t value)
{
    std::atomic_ref<uint32_t>(flag).store(value, std::memory_order_release);
}

inline uint32_t flag_load(uint32_t &flag)
{
    return std::atomic_ref<uint32_t>(flag).load(std::memory_order_acquire);
}

#endif
