// Lists: drawing cells through their list definition, and the layer's own
// definition, which draws a cell's bytes as text.
#include "platform/okt_lists_internal.h"

#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"

namespace okt_list {

namespace {

// Text starts this far right of the cell's left edge.
constexpr int16_t kTextIndent = 4;

// The layer's definition: the text centred in the cell's height, a selected
// cell inverted (so that a change of highlight is the same inversion).
void text_def(int16_t message, bool selected, const OktRect* r, OktCell, const uint8_t* data, int16_t length,
              OktList*)
{
    switch (message) {
    case kOktListDrawMsg: {
        OktEraseRect(r);
        if (length > 0) {
            OktFontInfo info;
            OktGetFontInfo(&info);
            const int height = r->bottom - r->top;
            OktMoveTo(int16_t(r->left + kTextIndent),
                      int16_t(r->top + (height - info.ascent - info.descent) / 2 + info.ascent));
            OktDrawText(data, 0, length);
        }
        if (selected)
            OktInvertRect(r);
        return;
    }
    case kOktListHiliteMsg:
        OktInvertRect(r);
        return;
    default:
        return;
    }
}

OktListDefProc def_of(const OktList& l)
{
    return l.listDefProc ? l.listDefProc : &text_def;
}

bool shows(const OktList& l, OktCell c)
{
    return l.drawing && in_data(l, c) && c.v >= l.visible.top && c.v < l.visible.bottom &&
           c.h >= l.visible.left && c.h < l.visible.right;
}

// Draws or highlights one cell, clipped to its rectangle, the view and `rgn`.
void invoke(OktList& l, int16_t message, OktCell c, const OktRegion* rgn)
{
    const OktRect r = cell_rect(l, c);
    PortScope scope(l);
    if (!scope.clip_to(l, r, rgn))
        return;
    const std::vector<uint8_t>& data = l.cells[index_of(l, c)];
    const bool selected = is_selected(l, c) && (message == kOktListHiliteMsg || l.lActive);
    def_of(l)(message, selected, &r, c, data.data(), int16_t(data.size()), &l);
}

} // namespace

PortScope::PortScope(const OktList& l)
{
    OktGetPort(&saved_port_);
    port_ = l.port;
    OktSetPort(port_);
    pen_ = port_->pnLoc;
    OktGetClip(&clip_);
}

PortScope::~PortScope()
{
    OktSetClip(&clip_);
    port_->pnLoc = pen_;
    OktSetPort(saved_port_);
}

bool PortScope::clip_to(const OktList& l, const OktRect& r, const OktRegion* rgn)
{
    OktRect area;
    if (!OktSectRect(&l.rView, &r, &area))
        return false;
    OktRegion narrowed;
    OktRectRgn(&narrowed, &area);
    OktSectRgn(&narrowed, &clip_, &narrowed);
    if (rgn)
        OktSectRgn(&narrowed, rgn, &narrowed);
    OktSetClip(&narrowed);
    return !OktEmptyRgn(&narrowed);
}

void call_def(OktList& l, int16_t message, OktCell c)
{
    if (message == kOktListDrawMsg || message == kOktListHiliteMsg) {
        if (shows(l, c))
            invoke(l, message, c, nullptr);
        return;
    }
    PortScope scope(l);
    def_of(l)(message, false, &l.rView, c, nullptr, 0, &l);
}

void draw_cell(OktList& l, OktCell c)
{
    call_def(l, kOktListDrawMsg, c);
}

void draw_cells(OktList& l, const OktRegion* rgn)
{
    if (!l.drawing)
        return;
    for (int16_t v = l.visible.top; v < l.visible.bottom; ++v) {
        for (int16_t h = l.visible.left; h < l.visible.right; ++h) {
            const OktCell c{v, h};
            const OktRect r = cell_rect(l, c);
            if (in_data(l, c) && (!rgn || OktRectInRgn(&r, rgn)))
                invoke(l, kOktListDrawMsg, c, rgn);
        }
    }
    // The view's part below and right of the last cells shows nothing.
    const OktRect data_end = cell_rect(l, OktCell{l.dataBounds.bottom, l.dataBounds.right});
    OktRegion empty, cells;
    OktRectRgn(&empty, &l.rView);
    const OktRect data_area{l.rView.top, l.rView.left, data_end.top, data_end.left};
    OktRectRgn(&cells, &data_area);
    OktDiffRgn(&empty, &cells, &empty);
    if (OktEmptyRgn(&empty))
        return;
    PortScope scope(l);
    if (scope.clip_to(l, l.rView, rgn))
        OktEraseRgn(&empty);
}

} // namespace okt_list
