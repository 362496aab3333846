// SPDX-License-Identifier: MIT
// wire.h - the messages on the socket between the library and the viewer.
// Every message is one 16-byte FbEvent record; the types below never reach
// a program, the library acts on them itself.
//
// Viewer to library: HELLO first (key: protocol version, x: features),
// then STATUS once, before the viewer acknowledges (key: 0 when it shows or
// writes the picture, else the errno value of why not; x: kWireStatusFiles
// when it writes files); DONE once those files are whole after the client
// has closed or ended; a NOTE with each
// line it says (the text follows the record); SHOWN (key: the frame's
// number; x: kWireShownAtRefresh when showing waits for the display's
// refresh) once it has shown a frame whose FRAME asked for it; events
// once asked for; a
// STATE_BEGIN, one STATE_KEY per key held and a STATE_END (x, y: the
// pointer; button: the button mask) when the library asks for the state
// again. Library to viewer: ENABLE (key: the FB_INPUT_* flags), STATE,
// TITLE (the window's new title follows the record), LINGER (key: 1 to
// keep the window open once the client is gone, 0 to close it) and FRAME
// when a whole frame is ready (key: its number, the block's
// frame_sequence; x: kWireFrameAskShown to be told once it is shown).
//
// A message with text is the record and then up to kWireTextMax bytes of
// UTF-8; a peer that knows no such message reads the record alone and
// passes over its type.
#ifndef FB_PROTOCOL_WIRE_H
#define FB_PROTOCOL_WIRE_H

#include "framebuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace fb
{

inline constexpr uint8_t kWireHello = 0x80;
inline constexpr uint8_t kWireStateBegin = 0x81;
inline constexpr uint8_t kWireStateKey = 0x82;
inline constexpr uint8_t kWireStateEnd = 0x83;
inline constexpr uint8_t kWireStatus = 0x84;
inline constexpr uint8_t kWireNote = 0x85;
inline constexpr uint8_t kWireDone = 0x86;
inline constexpr uint8_t kWireShown = 0x87;
inline constexpr uint8_t kWireEnable = 0xC0;
inline constexpr uint8_t kWireState = 0xC1;
inline constexpr uint8_t kWireTitle = 0xC2;
inline constexpr uint8_t kWireLinger = 0xC3;
inline constexpr uint8_t kWireFrame = 0xC4;

inline constexpr size_t kWireTextMax = 496;

// The largest message either side sends.
struct WireMessage {
    FbEvent head;
    char text[kWireTextMax];
};

inline constexpr uint32_t kWireVersion = 1;
inline constexpr int16_t kWireFeatureInput = 1;   // a window whose input it passes on
inline constexpr int16_t kWireStatusFiles = 1;    // pictures or a recording written to files
inline constexpr int16_t kWireFrameAskShown = 1;  // FRAME: answer with SHOWN
inline constexpr int16_t kWireShownAtRefresh = 1; // SHOWN: it came at the display's refresh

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

// A message of the given type with `text` after the record, cut to
// kWireTextMax bytes (never inside a UTF-8 sequence). The size to send.
inline size_t wire_text_message(WireMessage *m, uint8_t type, const char *text)
{
    m->head = wire_message(type);
    size_t len = std::strlen(text);
    if (len > kWireTextMax) {
        len = kWireTextMax;
        while (len > 0 && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80)
            --len;
    }
    std::memcpy(m->text, text, len);
    return sizeof m->head + len;
}

// The text of a message received whole in `size` bytes.
inline std::string_view wire_text_of(const WireMessage &m, long size)
{
    size_t len = size > long{sizeof m.head} ? static_cast<size_t>(size) - sizeof m.head : 0;
    return std::string_view(m.text, len);
}

} // namespace fb

#endif
