// platform/okt_draw_batch.h: many small drawings into one port, its clip
// worked out once.
//
// While a batch lives, lines, rectangles, ovals and regions drawn into the
// port that was current when it opened paint exactly the pixels they paint
// without it: the port's drawable area (its pixel map, rectangle, visible and
// clip regions) is intersected once, at the opening, instead of for every
// drawing, and lines of a 1 x 1 pen and plain rectangles are painted row by
// row without building a region. The port's pixel map, rectangle, visible
// and clip regions must therefore stay as they are until the batch closes;
// its pen, colours and patterns may change. What was drawn is noted on the
// screen when the batch closes. A batch opened while another is open does
// nothing. User-interface thread only.
#pragma once

namespace okt_draw_internal {
struct DrawBatch;
}

class OktDrawBatch {
  public:
    OktDrawBatch();
    ~OktDrawBatch();
    OktDrawBatch(const OktDrawBatch&) = delete;
    OktDrawBatch& operator=(const OktDrawBatch&) = delete;

  private:
    okt_draw_internal::DrawBatch* batch_ = nullptr; // owned; null when another batch is open
};
