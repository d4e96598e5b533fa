// color/dropper.h: the dropper of the document windows: picks the colour
// under the mouse into the active colour slot while the button is held.
//
// The press chooses the source (the composited picture, or the current
// channel with Shift alone or while the document samples its layer); every
// move samples again and hands the colour on without recording; the release
// records one colour token for the active slot. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktEventRecord;

// The dropper's state: set from the press to the release.
extern uint8_t dropper_tracking;
struct DropperState {
    uint8_t sample_channel = 0;         // the current channel, not the composite
    OktPoint point{};                   // the last picture point (v, h)
    OktPoint window_point{};            // the last mouse point in the window
    DocumentRecord* document = nullptr; // the document sampled; not owned
};
DropperState& dropper_state();

// The press in a document window: `event->where` in the window's local
// coordinates.
void dropper_mouse_down(OktEventRecord* event, DocumentRecord* document);
// The idle step while the button is held: samples again when the mouse moved.
void dropper_track();
// The release: clears the state, records the active slot's colour and
// refreshes the two-point gradation.
void dropper_mouse_up();

// The colour at the remembered picture point from the chosen source: the
// composite's low 24 bits, or a channel value v as v x 0x01010101; with no
// channel to read, the top byte of the active colour.
uint32_t dropper_sample();
// Which paint colour takes the sample: 1 the primary (Option and F7), 2 the
// secondary (Option and F5), else 0 (the active slot's). From a key map of
// OktGetKeys (bit k % 8 of byte k / 8 is key k).
int16_t dropper_target_from_key_map(const uint8_t map[16]);
int16_t dropper_target_from_keys();
