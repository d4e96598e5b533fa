// Drawing into a palette's window and putting the port back.
#include "palettes/palette_content_port.h"

#include <algorithm>

#include "platform/okt_colors.h"
#include "platform/okt_windows.h"

PalettePortScope::PalettePortScope(OktWindowRecord* window, const OktRect* clip)
{
    OktGetPort(&saved_port_);
    if (window == nullptr)
        return;
    port_ = window;
    OktSetPort(port_);
    OktGetForeColor(&saved_fore_);
    saved_clip_ = OktNewRgn();
    if (saved_clip_ != nullptr)
        OktGetClip(saved_clip_);
    if (clip != nullptr)
        OktClipRect(clip);
}

PalettePortScope::~PalettePortScope()
{
    if (port_ != nullptr) {
        OktSetPort(port_);
        if (saved_clip_ != nullptr)
            OktSetClip(saved_clip_);
        OktDisposeRgn(saved_clip_);
        OktRGBForeColor(&saved_fore_);
    }
    OktSetPort(saved_port_);
}

namespace {

// Whether every pixel of the rectangle is in the region already.
bool update_covers(const OktRegion& region, const OktRect& r)
{
    int32_t row = r.top;
    auto band = std::upper_bound(region.bands.begin(), region.bands.end(), row,
                                 [](int32_t v, const OktRgnBand& b) { return v < b.bottom; });
    for (; row < r.bottom; ++band) {
        if (band == region.bands.end() || band->top > row)
            return false;
        bool spanned = false;
        for (const OktRgnSpan& span : region.spans_of(*band))
            spanned = spanned || (span.left <= r.left && span.right >= r.right);
        if (!spanned)
            return false;
        row = band->bottom;
    }
    return true;
}

} // namespace

void palette_invalidate_rect(OktWindowRecord* window, const OktRect& rect)
{
    // A broadcast reaches many objects between two updates; an area that is
    // already waiting for its update needs no second union.
    if (window == nullptr || (window->updateRgn != nullptr && update_covers(*window->updateRgn, rect)))
        return;
    PalettePortScope scope(window);
    OktInvalRect(&rect);
}
