// SPDX-License-Identifier: MIT
// wire.h - the messages on the socket between the library and the viewer.
// Every message is one 16-byte FbEvent record; the types below never reach
// a program, the library acts on them itself.
//
// Viewer to library: HELLO first (key: protocol version, x: features),
// then events once asked for; a STATE_BEGIN, one STATE_KEY per key held
// and a STATE_END (x, y: the pointer; button: the button mask) when the
// library asks for the state again. Library to viewer: ENABLE (key: the
// FB_INPUT_* flags) and STATE.
#ifndef FB_PROTOCOL_WIRE_H
#define FB_PROTOCOL_WIRE_H

#include "framebuffer.h"

#include <cstdint>

namespace fb
{

inline constexpr uint8_t kWireHello = 0x80;
inline constexpr uint8_t kWireStateBegin = 0x81;
inline constexpr uint8_t kWireStateKey = 0x82;
inline constexpr uint8_t kWireStateEnd = 0x83;
inline constexpr uint8_t kWireEnable = 0xC0;
inline constexpr uint8_t kWireState = 0xC1;

inline constexpr uint32_t kWireVersion = 1;
inline constexpr int16_t kWireFeatureInput = 1; // a window whose input it passes on

// Whether a viewer that says HELLO with this version speaks our messages.
// A later version that changes them gets a number of its own; the library
// then takes no events from it rather than misreading them.
inline bool wire_version_understood(uint32_t version)
{
    return version == kWireVersion;
}

// A message of the given type, naming no pixel.
inline FbEvent wire_message(uint8_t type)
{
    FbEvent m = {};
    m.type = type;
    m.x = m.y = -1;
    return m;
}

} // namespace fb

#endif
