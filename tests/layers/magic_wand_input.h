// tests/layers/magic_wand_input.h: the magic wand's press and rectangle drag
// as a person makes them, at window points that the tests' views map to the
// same picture points.
#pragma once
#include <cstdint>

#include <gtest/gtest.h>

#include "layers/magic_wand.h"
#include "platform/okt_events.h"
#include "platform/okt_headless.h"

// A press (and release without a move) at the window point (x, y).
inline void wand_click(int16_t x, int16_t y, int16_t mode, uint16_t modifiers = 0)
{
    OktEventRecord event{};
    event.what = kOktMouseDown;
    event.where = OktPoint{y, x};
    event.modifiers = modifiers;
    (void)magic_wand_select_at(&event, mode);
}

// The rectangle drag from one window point (v, h) to another.
inline void wand_drag(OktPoint from, OktPoint to)
{
    OktEventRecord event{};
    event.what = kOktMouseDown;
    event.where = from;
    ASSERT_TRUE(magic_wand_mouse_down(&event));
    ASSERT_TRUE(OktHeadlessPostMove(to.h, to.v));
    (void)OktStillDown();
    magic_wand_idle_feedback(&event);
    event.what = kOktMouseUp;
    event.where = to;
    magic_wand_mouse_up(&event);
}
