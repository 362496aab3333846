// SPDX-License-Identifier: MIT
// input_wire.h - the messages on the socket between the library and the
// viewer. Every message is one 16-byte FbEvent record; the types below
// FB_WIRE_FIRST never reach a program, the library acts on them itself.
//
// Viewer to library: HELLO first (key: protocol version, x: features),
// then events once asked for; a STATE_BEGIN, one STATE_KEY per key held
// and a STATE_END (x, y: the pointer; button: the button mask) when the
// library asks for the state again. Library to viewer: ENABLE (key: the
// FB_INPUT_* flags) and STATE.
#ifndef FRAMEBUFFER_INPUT_WIRE_H
#define FRAMEBUFFER_INPUT_WIRE_H

#include "framebuffer.h"

#include <cstdint>

inline constexpr uint8_t FB_WIRE_FIRST = 0x80;
inline constexpr uint8_t FB_WIRE_HELLO = 0x80;
inline constexpr uint8_t FB_WIRE_STATE_BEGIN = 0x81;
inline constexpr uint8_t FB_WIRE_STATE_KEY = 0x82;
inline constexpr uint8_t FB_WIRE_STATE_END = 0x83;
inline constexpr uint8_t FB_WIRE_ENABLE = 0xC0;
inline constexpr uint8_t FB_WIRE_STATE = 0xC1;

inline constexpr uint32_t FB_WIRE_VERSION = 1;
inline constexpr int16_t FB_WIRE_FEATURE_INPUT = 1; // a window whose input it passes on

#endif
