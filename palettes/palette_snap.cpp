// Magnetic edges: a palette being dragged lines up with the edges of the
// other palettes and of the frame's client area when it comes near them.
#include "palettes/palette_windows.h"

#include <cstdlib>

#include "palettes/palette_records.h"
#include "palettes/palette_snap_internal.h"
#include "platform/okt_geometry.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"

namespace {

const PaletteSnapDrag* g_snap_drag = nullptr;

// The smallest move along one axis that puts one of the dragged edges on
// one of the targets, within the snap distance; `best` keeps the smallest.
void consider(int16_t edge, int16_t target, int16_t* best)
{
    const int d = target - edge;
    if (std::abs(d) <= kPaletteSnapDistance && std::abs(d) < std::abs(*best))
        *best = int16_t(d);
}

// Whether the spans [a0, a1) and [b0, b1) come within the snap distance.
bool spans_near(int16_t a0, int16_t a1, int16_t b0, int16_t b1)
{
    return a0 <= b1 + kPaletteSnapDistance && b0 <= a1 + kPaletteSnapDistance;
}

constexpr int16_t kNoSnap = kPaletteSnapDistance + 1;

} // namespace

PaletteSnapDrag::PaletteSnapDrag(const PaletteRecord* const* group, int count) : group_(group), count_(count)
{
    previous_ = g_snap_drag;
    g_snap_drag = this;
}

PaletteSnapDrag::~PaletteSnapDrag()
{
    g_snap_drag = previous_;
}

bool PaletteSnapDrag::moves(const PaletteRecord* palette) const
{
    for (int i = 0; i < count_; ++i)
        if (group_[i] == palette)
            return true;
    return false;
}

bool snap_rect_to(OktRect* rect, const OktRect& client, const std::vector<OktRect>& others)
{
    int16_t dh = kNoSnap, dv = kNoSnap;
    consider(rect->left, client.left, &dh);
    consider(rect->right, client.right, &dh);
    consider(rect->top, client.top, &dv);
    consider(rect->bottom, client.bottom, &dv);
    for (const OktRect& other : others) {
        if (spans_near(rect->top, rect->bottom, other.top, other.bottom)) {
            consider(rect->left, other.right, &dh);
            consider(rect->right, other.left, &dh);
            consider(rect->left, other.left, &dh);
            consider(rect->right, other.right, &dh);
        }
        if (spans_near(rect->left, rect->right, other.left, other.right)) {
            consider(rect->top, other.bottom, &dv);
            consider(rect->bottom, other.top, &dv);
            consider(rect->top, other.top, &dv);
            consider(rect->bottom, other.bottom, &dv);
        }
    }
    if (dh == kNoSnap)
        dh = 0;
    if (dv == kNoSnap)
        dv = 0;
    if (dh == 0 && dv == 0)
        return false;
    OktOffsetRect(rect, dh, dv);
    return true;
}

bool snap_palette_rect(OktRect* rect)
{
    // Only a palette's own drag snaps, and never to what moves with it.
    if (g_snap_drag == nullptr || rect == nullptr)
        return false;
    std::vector<OktRect> others;
    for_each_in_added_order<PaletteRecord>(g_palette_list, [&](PaletteRecord* palette) {
        if (!palette_window_is_visible(palette) || g_snap_drag->moves(palette))
            return;
        OktRect r{};
        OktGetRegionBounds(palette->window->strucRgn, &r);
        others.push_back(r);
    });
    OktRect client{};
    OktGetRegionBounds(OktGetGrayRgn(), &client);
    return snap_rect_to(rect, client, others);
}
