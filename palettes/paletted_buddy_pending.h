// palettes/paletted_buddy_pending.h: the palette buddy interface the hosted
// areas hand their drawing and clicks to, as the list buddies code against
// it until its own header is in the tree.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktWindowRecord;

class CPalettedBuddy {
  public:
    CPalettedBuddy() = default;
    CPalettedBuddy(const CPalettedBuddy&) = delete;
    CPalettedBuddy& operator=(const CPalettedBuddy&) = delete;
    virtual ~CPalettedBuddy() = default;
    virtual bool Click(OktWindowRecord* window, const OktRect& bounds, OktPoint point, uint32_t when,
                       uint16_t modifiers) = 0;
    virtual void Draw(OktWindowRecord* window, const OktRect& bounds) = 0;
    virtual bool ItemNameAt(const OktRect& bounds, OktPoint point, uint8_t* name) = 0;
    virtual void MoveBy(int16_t /*dh*/, int16_t /*dv*/) {}
};
