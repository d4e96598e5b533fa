// palettes/palette_buddy.h: the control a hosted area (type 20) hands its
// drawing, clicks and moves to. The area owns its buddy and deletes it with
// itself; it calls MoveBy after moving its own rectangle. The window is the
// palette window that holds the area, the rectangle the area's rectangle in
// that window. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/counted_string.h"

struct OktWindowRecord;

class CPalettedBuddy {
  public:
    virtual ~CPalettedBuddy() = default;

    // True when the buddy handled the click at the local point.
    virtual bool Click(OktWindowRecord* window, const OktRect& rect, OktPoint point, uint32_t ticks,
                       uint16_t modifiers) = 0;
    virtual void Draw(OktWindowRecord* window, const OktRect& rect) = 0;
    // True when the point names an item; the name (possibly empty) goes to out.
    virtual bool ItemNameAt(const OktRect& rect, OktPoint point, CountedString& name) = 0;
    virtual void MoveBy(int16_t /*dh*/, int16_t /*dv*/) {}
};
