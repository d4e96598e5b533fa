// platform/okt_headless.h: the test hooks of the headless backend.
//
// A test posts raw input as a user would give it, lets the program run, and
// reads back the pixels the layer drew. Posted input waits in the headless
// backend until the layer next takes input (an event poll, OktStillDown); it
// then goes through the same translator as a real display's input. The
// posting hooks answer false, and post nothing, when the current backend is
// not the headless one.
//
// The idle hook replaces blocking: wherever the layer would wait for input
// (OktWaitNextEvent and the layer's modal loops) and, while the button is
// down, in OktStillDown, it calls the hook instead; the hook looks at the
// pixels and posts the next input. A hook that answers kOktIdleStop makes the
// waiting call return at once with a null event (OktStillDown: false), so a
// test whose input runs out cannot hang. Without a hook a headless wait
// sleeps its time out, as with a display and an idle user; an OktStillDown
// loop then spins until the button is released, so a test that holds the
// button down posts the release before or sets a hook.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_types.h"

struct OktWindowRecord;

// Raw input. Coordinates are global; button 1 is the left, 2 the middle and
// 3 the right button.
bool OktHeadlessPostMove(int16_t h, int16_t v);
bool OktHeadlessPostMouse(int16_t h, int16_t v, uint8_t button, bool down);
// One key press (down) or release: keycode a framework key number
// (okt_input.h), character in the system set, modifiers the modifier word's
// key bits held with it (command, shift, option).
bool OktHeadlessPostKey(uint8_t keycode, uint8_t character, uint16_t modifiers, bool down);
// Wheel turns at (h, v): positive away from the user.
bool OktHeadlessPostWheel(int16_t h, int16_t v, int16_t delta);
// Files dropped at (h, v): UTF-8 POSIX paths.
bool OktHeadlessPostDrop(int16_t h, int16_t v, const std::vector<std::string>& paths);
// The user asks to close the top-level window.
bool OktHeadlessPostCloseRequest();
// The top-level window gains (true) or loses the focus.
bool OktHeadlessPostActivate(bool active);

// Pixels of the screen, or of part of it: row 0 first, `rowWords` 32-bit
// words from one row to the next, red in bits 16-23, green 8-15, blue 0-7.
struct OktHeadlessPixels {
    const uint32_t* pixels = nullptr; // null when there is nothing to read
    int32_t rowWords = 0;
    OktPoint size{}; // v = height, h = width
    uint32_t at(int32_t h, int32_t v) const { return pixels[v * rowWords + h]; }
};
OktHeadlessPixels OktHeadlessScreenPixels();
// One window's content area as it shows on the screen (its content
// rectangle, cut to the screen); defined by the window module.
OktHeadlessPixels OktHeadlessWindowPixels(const OktWindowRecord* window);

// Saves the part of the screen inside `rect` (global; cut to the screen) as
// an uncompressed 24-bit BMP file at `path` (UTF-8), replacing it whole or
// not at all: 0, or the errno of the failure (EINVAL for an empty rectangle).
int OktHeadlessSaveBMP(const std::string& path, const OktRect& rect);

// Beeps (OktSysBeep) since the backend was opened.
int32_t OktHeadlessBeepCount();

enum OktIdleAnswer : uint8_t { kOktIdleContinue, kOktIdleStop };
using OktIdleHook = OktIdleAnswer (*)();
// Null removes the hook.
void OktHeadlessSetIdleHook(OktIdleHook hook);

// The keyboard script last asked for (OktKeyScript; -1 before any request).
int16_t OktHeadlessLastKeyScript();

// Back to the start state: no queued event, no raw input waiting, input
// state reset, no capture, no message filter, no idle hook, no key-script
// request.
void OktHeadlessResetEvents();
