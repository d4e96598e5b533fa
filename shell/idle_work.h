// shell/idle_work.h: what the loop does with null events.
//
// A short idle pass serves the collaboration queue, script playback and the
// front-most idle-wanting window record; when the wait was cut short it only
// asks the loop to wait for the remainder. The full idle pass does the rest
// in a fixed order: the hover highlight, the cursor and marquee, the swap
// error, the live water-colour diffusion, the background tile work, the text
// caret, then the collaboration or text-layer idle work. Each lowers
// `event_sleep_ticks` to what it needs. User-interface thread only.
#pragma once
#include <cstdint>

struct OktEventRecord;

// What the short idle pass leaves to the loop.
enum class ShortIdleResult : uint8_t {
    kPassDone,  // idle time was spent (playback or a record's idle): end of pass
    kWaitAgain, // the wait was cut short: wait again for the remainder
    kFullIdle,  // go on with full_idle_pass
};
ShortIdleResult short_idle_pass(OktEventRecord* event);
void full_idle_pass(OktEventRecord* event);
// The front pass's cursor, marquee, tool-tip and crop work: the sleep it
// wants (100 when nothing asks for less).
int16_t idle_adjust_cursor(OktEventRecord* event);
// The end of every pass: the picture-change broadcasts and the font menu.
void end_of_pass_work();
// True when the current player reads the live collaboration stream.
bool playback_reads_live_stream();
// Stops the playback as a failed step does: closes the player, then clears
// the record and play states (or starts an armed recording) as the step would.
void stop_playback_as_failed();
