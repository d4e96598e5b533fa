// platform/okt_backend.h: what a display backend does for the layer.
//
// The layer owns the screen: a framebuffer of 32-bit pixels (okt_screen.h)
// that it draws the menu bar and the windows into. A backend only shows that
// framebuffer, delivers raw input, and offers the few services that need the
// host system: the cursor image, the bell, the title, the clipboard. Every
// decision above this interface (events, windows, drawing) is shared code, so
// the same input gives the same events and the same pixels on every backend.
//
// Two backends exist: headless (a framebuffer in memory, input posted by
// tests) and x11 (one top-level X window). User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/okt_types.h"

struct OktCursor;

// One piece of raw input, in the layer's terms: global screen coordinates,
// the framework's key numbers and system-set (Windows-1252) characters.
struct OktRawInput {
    enum class Kind : uint8_t {
        PointerMove,      // where
        Button,           // where, button, down
        Key,              // keycode, character, down
        Wheel,            // where, wheel (positive: away from the user)
        Drop,             // where, paths (UTF-8 POSIX paths)
        CloseRequest,     // the user asked to close the top-level window
        Resize,           // size: the new screen size in pixels
        Activate,         // down: the top-level window gained (true) or lost focus
        ClipboardChanged, // another program took the clipboard
        Lost,             // the display went away; the layer shuts down
    };
    Kind kind = Kind::PointerMove;
    OktPoint where{};
    uint8_t button = 0; // 1 left, 2 middle, 3 right
    bool down = false;
    uint8_t keycode = 0;   // framework key number (0..127)
    uint8_t character = 0; // system set; 0 for keys without one
    // Modifier keys held with this input, in the modifier word's bits
    // (command = Ctrl, shift, option = Alt); the button bits are the layer's.
    uint16_t modifiers = 0;
    int16_t wheel = 0;
    OktPoint size{}; // Resize: v = height, h = width
    std::vector<std::string> paths;
    // When the input happened, as a tick count, where the backend knows it
    // (the display's own time stamp); 0: when it is translated.
    uint32_t when = 0;
};

// What the clipboard exchanges with other programs.
enum class OktClipKind : uint8_t {
    Text,   // UTF-8 text
    Bitmap, // a BMP file (device-independent bitmap with its file header)
};

class OktBackend {
  public:
    virtual ~OktBackend() = default;

    // "headless" or "x11".
    virtual const char* name() const = 0;
    // The screen size chosen at open: v = height, h = width.
    virtual OktPoint screen_size() const = 0;

    // Shows the pixels of `dirty` (global, inside the screen) from the screen
    // framebuffer: `pixels` is its top-left, `row_words` 32-bit words a row.
    virtual void present(const uint32_t* pixels, int32_t row_words, const OktRect& dirty) = 0;

    // Waits up to `timeout_ms` (0: only looks) for raw input and appends what
    // arrived to `out`, in order. A backend whose display went away appends
    // one Lost input and returns at once from then on.
    virtual void wait_input(int32_t timeout_ms, std::vector<OktRawInput>& out) = 0;

    // Makes the wait_input in progress, or the next one, return at once, so
    // that a native message posted from another thread is delivered without
    // waiting out the sleep. Safe on any thread.
    virtual void wake() = 0;

    // The cursor to show; `id` is its resource id (0 when it has none).
    // Null hides the cursor.
    virtual void set_cursor(const OktCursor* cursor, int16_t id) = 0;
    virtual void bell() = 0;
    // The top-level window's title (UTF-8); the headless backend keeps it.
    virtual void set_title(const std::string& title) = 0;

    // The system clipboard: false when it holds nothing of that kind.
    virtual bool clipboard_read(OktClipKind kind, std::vector<uint8_t>& data) = 0;
    // Offers data of the kinds given; each call replaces the whole clipboard.
    virtual void clipboard_write(const std::vector<std::pair<OktClipKind, std::vector<uint8_t>>>& items) = 0;
};

// The backend the layer runs on. Before one is opened it is a headless
// backend of the default size, so code and tests that never start the layer
// still have a screen.
OktBackend& OktCurrentBackend();
// Replaces the current backend (null: back to a fresh headless one). The
// screen framebuffer is re-made at the new backend's size.
void OktSetBackend(std::unique_ptr<OktBackend> backend);

// The backend chosen at start: headless only when LUMARTI_BACKEND=headless
// asks for it (tests), otherwise x11 on the display DISPLAY names. Null,
// after a message on standard error saying that no X display is reachable,
// when DISPLAY is unset or empty or its display cannot be opened: a program
// with nobody able to see it must not run on unseen.
std::unique_ptr<OktBackend> OktOpenBackendFromEnvironment();

// The backends. The headless screen is LUMARTI_HEADLESS_SCREEN ("WxH",
// default 1280x1024) unless a size is given. The x11 backend is null when the
// display cannot be opened (`display`: null for DISPLAY).
std::unique_ptr<OktBackend> OktMakeHeadlessBackend(OktPoint size = {0, 0});
std::unique_ptr<OktBackend> OktMakeX11Backend(const char* display = nullptr);
