// platform/okt_colorpicker.h: the colour picker.
//
// Channels are 16-bit; the picker chooses 8 bits per channel, so callers
// widen by x 257 and narrow by / 257. The headless backend shows nothing: it
// answers from a queue of replies that tests fill, and cancels when the queue
// is empty. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// Shows the picker at `where` (global; (0, 0) centres it on the screen) with
// `prompt` (a counted string, or null) starting on *in. True, with *out the
// chosen colour, when the user confirmed; false leaves *out unchanged.
bool OktGetColor(OktPoint where, const uint8_t* prompt, const OktRGBColor* in, OktRGBColor* out);

// Headless test hooks: queue the next answer (confirmed with `chosen`, or
// cancelled), read the starting colour of the last picker shown, and empty the queue.
void OktHeadlessQueueColorReply(bool confirmed, OktRGBColor chosen);
OktRGBColor OktHeadlessLastColorShown();
void OktHeadlessResetColorReplies();
