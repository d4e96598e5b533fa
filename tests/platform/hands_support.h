// tests/platform/hands_support.h: the user's hands on the headless backend.
//
// Each helper posts raw input as a keyboard and a mouse give it (modifier
// keys pressed around the key or the click), then takes the event from the
// queue as a program's event loop would and answers it, so the code under
// test sees what it sees in the program: the event's point, character and
// modifiers.
#pragma once
#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

#include "platform/okt_events.h"
#include "platform/okt_headless.h"
#include "platform/okt_input.h"

namespace hands {

// The modifier keys behind the modifier bits.
inline void hold(uint16_t modifiers, bool down)
{
    uint16_t held = down ? 0 : modifiers;
    for (const auto& [bit, key] :
         {std::pair{kOktShiftKey, kOktKeyShift}, std::pair{kOktCmdKey, kOktKeyCommand},
          std::pair{kOktOptionKey, kOktKeyOption}}) {
        if (!(modifiers & bit))
            continue;
        held = uint16_t(down ? held | bit : held & ~bit);
        OktHeadlessPostKey(key, 0, held, down);
    }
}

// Takes the oldest event of `what`, dropping what came before it.
inline OktEventRecord take(int16_t what)
{
    OktEventRecord e;
    const bool found = OktGetNextEvent(uint16_t(1u << what), &e);
    EXPECT_TRUE(found) << "no event " << what;
    OktFlushEvents(kOktEveryEvent & ~kOktMouseUpMask, 0);
    return e;
}

// The left button goes down at the global point with the modifier keys held
// (released again at once): the mouse-down. The button stays down.
inline OktEventRecord press(OktPoint global, uint16_t modifiers = 0)
{
    OktFlushEvents(kOktEveryEvent, 0);
    hold(modifiers, true);
    OktHeadlessPostMouse(global.h, global.v, 1, true);
    hold(modifiers, false);
    return take(kOktMouseDown);
}

// A press and release at the global point: the mouse-down, with the
// mouse-up queued behind it.
inline OktEventRecord click(OktPoint global, uint16_t modifiers = 0)
{
    OktFlushEvents(kOktEveryEvent, 0);
    hold(modifiers, true);
    OktHeadlessPostMouse(global.h, global.v, 1, true);
    OktHeadlessPostMouse(global.h, global.v, 1, false);
    hold(modifiers, false);
    return take(kOktMouseDown);
}

// One key pressed and released with the modifier keys held: the key-down.
inline OktEventRecord key(uint8_t keycode, uint8_t character, uint16_t modifiers = 0)
{
    OktFlushEvents(kOktEveryEvent, 0);
    hold(modifiers, true);
    OktHeadlessPostKey(keycode, character, modifiers, true);
    OktHeadlessPostKey(keycode, character, modifiers, false);
    hold(modifiers, false);
    OktEventRecord e;
    while (OktGetNextEvent(kOktKeyDownMask, &e))
        if ((e.message >> 8 & 0xFF) == keycode)
            return e;
    ADD_FAILURE() << "no key-down of key " << int(keycode);
    return e;
}

} // namespace hands
