// Unfinished: bodies that build until the marquee lands.
#include "layers/selection_marquee.h"

#include "layers/selection_marquee_bitmaps.h"

int16_t marquee_phase = 0;
uint32_t marquee_last_tick = 0;
uint8_t marquee_bitmap_current = 0;

bool init_marquee_lists(DocumentRecord*)
{
    return false;
}
void free_marquee_pools(DocumentRecord*) {}
MarqueePools* marquee_lists(DocumentRecord*)
{
    return nullptr;
}
void clear_outline_list(DocumentRecord*, CircularList*) {}
bool grow_marquee_pool(MarqueePools*)
{
    return false;
}
MarqueeSegment* alloc_segment(DocumentRecord*)
{
    return nullptr;
}
bool append_segment(DocumentRecord*, CircularList*, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}
void offset_marquee_outline(DocumentRecord*, int16_t, int16_t) {}
bool emit_marquee_cell(DocumentRecord*, CircularList*, int16_t, int16_t, int16_t)
{
    return false;
}
OktRect build_marquee_outline(DocumentRecord*, const TileGrid*, const OktRect&, CircularList*)
{
    return {};
}
void update_selection_marquee(const OktRect*) {}
void clear_marquee() {}
void mark_marquee_erased()
{
    marquee_bitmap_current = 0;
}
void animate_marquee(int16_t) {}

const uint32_t kMarqueeDrawPattern[8] = {0xF0F0F0F0, 0xE1E1E1E1, 0xC3C3C3C3, 0x87878787,
                                         0x0F0F0F0F, 0x1E1E1E1E, 0x3C3C3C3C, 0x78787878};
const uint32_t kMarqueeStepPattern[8] = {0x11111111, 0x22222222, 0x44444444, 0x88888888,
                                         0x11111111, 0x22222222, 0x44444444, 0x88888888};
const OutlineBitmap& marquee_outline_bitmap()
{
    static OutlineBitmap none;
    return none;
}
const OutlineBitmap& marquee_band_bitmap()
{
    return marquee_outline_bitmap();
}
void free_marquee_bitmaps() {}
bool render_marquee_bitmaps(const OktRect&)
{
    return false;
}
void rasterize_marquee_segments(const DocumentRecord&, const CircularList*, const OutlineBitmap&) {}
void draw_marquee_bands(const OutlineBitmap&, const OutlineBitmap&, const OktPixMap*, const OktRect&, int16_t)
{
}
