// SPDX-License-Identifier: MIT
// block_access.h - loads and stores of the block fields that the other
// process reads or writes while we run.
//
// The client stores a flag with release order after the pixels, and the
// viewer takes it with acquire order, so a viewer that sees the flag also
// sees the pixels written before it. Mode and colour are relaxed: they
// only need to be read whole and afresh.
#ifndef FB_PROTOCOL_BLOCK_ACCESS_H
#define FB_PROTOCOL_BLOCK_ACCESS_H

#include "framebuffer.h"

#include <atomic>
#include <cstdint>

namespace fb
{

template <typename T> inline T shared_load(const T &field)
{
    return std::atomic_ref<T>(const_cast<T &>(field)).load(std::memory_order_relaxed);
}

template <typename T> inline void shared_store(T &field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

inline void flag_store(uint32_t &flag, uint32_t value)
{
    std::atomic_ref<uint32_t>(flag).store(value, std::memory_order_release);
}

inline uint32_t flag_load(const uint32_t &flag)
{
    return std::atomic_ref<uint32_t>(const_cast<uint32_t &>(flag)).load(std::memory_order_acquire);
}

// The viewer's side of the hand-shake: true when the flag read
// FB_FLAG_CHANGED and is now FB_FLAG_SEEN. Never overwrites the client's
// FB_FLAG_GONE.
inline bool flag_take(uint32_t &flag)
{
    uint32_t expected = FB_FLAG_CHANGED;
    return std::atomic_ref<uint32_t>(flag).compare_exchange_strong(
        expected, FB_FLAG_SEEN, std::memory_order_acq_rel, std::memory_order_acquire);
}

// frame_sequence, odd while the client draws a frame. Acquire: a copy
// taken after an even value sees every pixel of the frames before it.
inline uint32_t sequence_load(const FrameBlock &block)
{
    return flag_load(block.frame_sequence);
}

inline void sequence_store(FrameBlock &block, uint32_t value)
{
    flag_store(block.frame_sequence, value);
}

} // namespace fb

#endif
