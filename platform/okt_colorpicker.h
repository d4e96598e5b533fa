// platform/okt_colorpicker.h: the colour picker.
//
// A modal dialog of the layer's resource file: a hue and saturation square,
// a value slider beside it, red, green and blue fields (0 to 255), the
// colour the picker started with and the new one, OK and Cancel. A click or
// a drag in the square sets the hue and the saturation, on the slider the
// value; typing a number sets its channel. The picker chooses 8 bits a
// channel: it starts on each channel / 257, rounded, and answers each
// chosen channel x 257 (okt_colorpicker_model.h has the maths).
//
// Answers queued beforehand stand in for the user (OktHeadlessQueueColor...):
// the picker then takes the next one and shows nothing. With nothing queued
// it shows on screen, where the user answers it; the headless backend has no
// user, so there a picker with nothing queued cancels unless a test queued
// OktHeadlessQueueColorOnScreen and answers it with posted input.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// Shows the picker at `where` (global top-left; (0, 0) or less centres it on
// the screen below the menu bar) with `prompt` (a counted string, or null)
// starting on *in. True, with *out the chosen colour, when the user
// confirmed; false leaves *out unchanged (also when the picker's dialog
// cannot be made).
bool OktGetColor(OktPoint where, const uint8_t* prompt, const OktRGBColor* in, OktRGBColor* out);

// Test hooks: queue the next answer (confirmed with `chosen`, or cancelled),
// or let the user answer the next picker on screen; read the starting colour
// of the last picker asked for; empty the queue.
void OktHeadlessQueueColorReply(bool confirmed, OktRGBColor chosen);
void OktHeadlessQueueColorOnScreen();
OktRGBColor OktHeadlessLastColorShown();
void OktHeadlessResetColorReplies();
