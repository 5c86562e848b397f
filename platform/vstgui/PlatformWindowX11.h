#pragma once
// The pure parts of the XCB window: turning the back buffer into the
// server's pixels and key events into the toolkit's keys.
#include <cstddef>
#include <cstdint>

namespace brv::x11 {

// A TrueColor ZPixmap format as the server describes it.
struct PixelFormat {
    int bitsPerPixel = 32;   // 16, 24 or 32
    int scanlinePad = 32;    // bits each row is padded to
    bool msbFirst = false;   // the server's image byte order
    uint32_t redMask = 0xff0000, greenMask = 0xff00, blueMask = 0xff;
};

bool IsSupported(const PixelFormat& format);
// Bytes of one padded row of width pixels.
size_t RowBytes(const PixelFormat& format, int width);
// Writes width RGBA pixels (alpha ignored) as the server's pixels.
void PackRow(const PixelFormat& format, const uint8_t* rgba, int width, uint8_t* out);

// Modifier bits of a key or button event's state.
enum : uint16_t {
    kStateShift = 1,
    kStateLock = 2,
    kStateControl = 4,
    kStateMod1 = 8,      // Alt
    kStateMod2 = 16,     // Num Lock
    kStateMod5 = 128,    // AltGr (third level)
};

// The keysym a key gives under the state, from the key's row of the
// keyboard mapping (perKeycode keysyms, 0 for none).
uint32_t KeysymOf(const uint32_t* syms, int perKeycode, uint16_t state);
// The toolkit's key code for a keysym, with its UTF-8 text for a character
// (utf8 holds at least 5 bytes; empty for other keys). False when the key
// means nothing to the toolkit, or Control or Alt make it a shortcut.
bool TranslateKeysym(uint32_t keysym, uint16_t state, int32_t* key, char* utf8);

} // namespace brv::x11
