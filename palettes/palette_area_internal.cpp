// palettes/palette_area_internal.cpp: the shared geometry of the picture areas.
#include "palettes/palette_area_internal.h"

#include "palettes/palette_obj.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"

bool palette_rects_meet(const OktRect& a, const OktRect& b)
{
    OktRect meet{};
    return OktSectRect(&a, &b, &meet);
}

// Both results are the same overlap, shifted to two origins: with `at` starting at row 100 and
// `clip` at row 120, the overlap starts at row 20 of the picture and row 0 of the off-screen
// picture. When there is no overlap, neither output is written.
bool area_under_clip(const OktRect& at, const OktRect& clip, OktRect* in_picture, OktRect* in_offscreen)
{
    OktRect meet{};
    if (!OktSectRect(&at, &clip, &meet))
        return false;
    *in_picture = meet;
    OktOffsetRect(in_picture, int16_t(-at.left), int16_t(-at.top));
    *in_offscreen = meet;
    OktOffsetRect(in_offscreen, int16_t(-clip.left), int16_t(-clip.top));
    return true;
}

namespace {

int16_t moving_anchor_axis(uint32_t flags, uint32_t follows, uint32_t stays, int16_t change)
{
    if (!(flags & follows))
        return 0;
    // Halving truncates toward zero, so a change of 5 moves the object by 2 and a change of -5 by
    // -2.
    return (flags & stays) ? int16_t(change / 2) : change;
}

} // namespace

OktPoint moving_anchor_offset(uint32_t flags, int16_t dh, int16_t dv)
{
    return OktPoint{moving_anchor_axis(flags, kObjAnchorBottomFollows, kObjAnchorTopStays, dv),
                    moving_anchor_axis(flags, kObjAnchorRightFollows, kObjAnchorLeftStays, dh)};
}

void redraw_owner_rect(const palette_obj& object, const OktRect& rect, bool mode)
{
    OktWindowRecord* window = object.OwnerWindow();
    if (object.owner == nullptr || window == nullptr)
        return;
    if (mode) {
        draw_palette_objects(object.owner, &rect, 0);
        return;
    }
    // Invalidation works on the current port, so the palette's window is made current for the call
    // and the caller's port is put back afterwards.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(window);
    OktInvalRect(&rect);
    OktSetPort(saved);
}

bool store_disabled(uint8_t& disabled, bool enabled)
{
    const uint8_t now = enabled ? 0 : 1;
    if (now == disabled)
        return false;
    // The byte holds the opposite of `enabled`: 0 when enabled, 1 when disabled.
    disabled = now;
    return true;
}
