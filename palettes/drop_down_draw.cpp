// palettes/drop_down_draw.cpp: drawing a selector's box in its palette, its
// pop-up window and the cells of its list.
#include "palettes/drop_down_list.h"

#include "palettes/drop_down_internal.h"
#include "palettes/palette_content_port.h"
#include "palettes/value_field.h"
#include "platform/okt_geometry.h"
#include "platform/okt_lists.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"
#include "shell/label_drawing.h"

// Draws a selector in two places: its box inside a palette (DrawBox and DrawBoxAt) and its pop-up
// window with the list cells (Draw, DrawViewButton and DrawCellContents). Draw, DrawBox and
// DrawBoxAt open a PalettePortScope on their window; the helpers and DrawCellContents open none
// and paint into the current port, so one must be set before they run. Colours are set just before
// each shape and put back with reset_port_colors.
void paint_selector_rect(const OktRect& rect, uint32_t color)
{
    set_field_colors(color);
    OktPaintRect(&rect);
}

void frame_selector_rect(const OktRect& rect, uint32_t color)
{
    set_field_colors(color);
    OktFrameRect(&rect);
}

OktRect box_square(const OktRect& box)
{
    return OktRect{box.top, box.left, box.bottom, int16_t(box.left + (box.bottom - box.top))};
}

// For a box 16 high that runs from 20 to 60, the square ends at 36 and the button starts at 35, so
// their frames share one line.
OktRect box_button_part(const OktRect& box)
{
    return OktRect{box.top, int16_t(box_square(box).right - 1), box.bottom, box.right};
}

void draw_box_button(const OktRect& box, bool pressed)
{
    const OktRect button = box_button_part(box);
    // A box narrower than it is high has no button: 16 high and 15 wide gives an empty rectangle.
    if (button.right <= button.left)
        return;
    OktDrawThemePart(kOktThemeComboBoxClass, kOktThemeDropDownPart,
                     pressed ? kOktThemePressed : kOktThemeNormal, &button);
    frame_selector_rect(button, kSelectorBoxFrameColor);
}

void CDropDownListControl::Draw(OktEventRecord* /*event*/)
{
    if (window_ == nullptr)
        return;
    PalettePortScope scope(window_);
    reset_port_colors();
    // The erase has to come first, as it would wipe out the cells and the view button.
    OktEraseRect(&window_->portRect);
    if (list_ != nullptr)
        OktLUpdate(window_->visRgn, list_);
    if (view_menu_ != nullptr)
        DrawViewButton(false);
    const OktRect& port = window_->portRect;
    // Measured from the port's corner rather than taken from size_box_, so the grip follows the
    // window's real size.
    const OktRect grip{int16_t(port.bottom - 15), int16_t(port.right - 15), port.bottom, port.right};
    OktDrawThemePart(kOktThemeScrollBarClass, kOktThemeSizeBoxPart, kOktThemeNormal, &grip);
}

void CDropDownListControl::DrawViewButton(bool pressed) const
{
    OktDrawThemePart(kOktThemeButtonClass, kOktThemePushButtonPart,
                     pressed ? kOktThemePressed : kOktThemeNormal, &view_button_);
    // A small triangle pointing right: columns 5, 3 and 1 pixels high.
    set_field_colors(0x000000);
    const int16_t h = int16_t(view_button_.left + 4), v = int16_t(view_button_.top + 3);
    for (int16_t column = 0; column < 3; ++column) {
        OktMoveTo(int16_t(h + column), int16_t(v + column));
        OktLineTo(int16_t(h + column), int16_t(v + 4 - column));
    }
}

void CDropDownListControl::DrawCellContents(bool selected, const OktRect& rect, OktPoint cell)
{
    // Cells run row by row: with 5 columns, row 2 and column 3 give index 13. A grid has whole
    // rows and at least the visible ones, so 7 cells in 4 rows of 5 leave 13 places that are only
    // erased.
    const int32_t index = cell.h + int32_t(columns_) * cell.v;
    if (index >= cell_count_ || index >= int32_t(cells_.size())) {
        reset_port_colors();
        OktEraseRect(&rect);
        return;
    }
    // One pixel larger to the right and below, so that neighbouring cells share a frame line.
    OktRect frame{rect.top, rect.left, int16_t(rect.bottom + 1), int16_t(rect.right + 1)};
    frame_selector_rect(frame, kSelectorCellFrameColor);
    OktRect inner = frame;
    OktInsetRect(&inner, 1, 1);
    paint_selector_rect(inner, 0xFFFFFF);
    if (selected) {
        // A grid cell shows its selection by the inner frame alone; the other modes fill the whole
        // cell as well.
        if (view_mode_ != kViewModeGrid)
            paint_selector_rect(inner, kSelectorHighlightColor);
        frame_selector_rect(inner, kSelectorHighlightColor);
    }
    const CellInfo& info = *cells_[size_t(index)];
    OktRect picture = inner;
    OktInsetRect(&picture, 2, 2);
    // The frame adds 1 pixel, its lines take 2 and the margin 4, which leaves the cell height less
    // 5: 16 for a height of 21.
    const int16_t side = int16_t(cell_height_ - 5);
    picture.bottom = int16_t(picture.top + side);
    picture.right = int16_t(picture.left + side);
    if (info.picture != nullptr)
        pixmap_draw(info.picture, &picture);
    if (view_mode_ == kViewModeGrid)
        return;
    const OktRect text{rect.top, int16_t(picture.right + 3), rect.bottom, rect.right};
    draw_label_text_color(info.name, text, kSelectorLabelKind, kLabelAlignLeft,
                          selected ? kSelectorHighlightTextColor : 0x000000);
    reset_port_colors();
}

void CDropDownListControl::DrawBox()
{
    if (box_port_ == nullptr)
        return;
    PalettePortScope scope(box_port_);
    const OktRect square = box_square(box_);
    // An index that GetCellItem refuses, or a cell without a picture, leaves just the frame and
    // the button.
    if (PixelMapHandle picture = GetCellItem(current_cell_))
        pixmap_draw(picture, &square);
    frame_selector_rect(square, kSelectorBoxFrameColor);
    draw_box_button(box_, list_shown_ != 0);
    reset_port_colors();
}

void CDropDownListControl::DrawBoxAt(OktWindowRecord* port, const OktRect& rect, int16_t mode)
{
    // Mode 0 also remembers the port and rectangle, which later DrawBox calls use. Other modes
    // draw once and leave the remembered box alone.
    if (mode == 0) {
        box_port_ = port;
        box_ = rect;
        DrawBox();
        return;
    }
    if (port == nullptr)
        return;
    PalettePortScope scope(port);
    if (PixelMapHandle picture = GetCellItem(current_cell_))
        pixmap_draw(picture, &rect);
    frame_selector_rect(rect, 0x000000);
    // These are the lines just inside the frame: for a rectangle from 0 to 20 the frame lies on 0
    // and 19, the inner lines on 1 and 18.
    const int16_t top = int16_t(rect.top + 1), left = int16_t(rect.left + 1);
    const int16_t bottom = int16_t(rect.bottom - 2), right = int16_t(rect.right - 2);
    set_field_colors(0xFFFFFF);
    // One pen path runs round the inside, each line starting where the last one ended: white up
    // the left and along the top, then grey down the right and back along the bottom. Reordering
    // the calls would break the path.
    OktMoveTo(left, bottom);
    OktLineTo(left, top);
    OktLineTo(right, top);
    set_field_colors(kSelectorCellFrameColor);
    OktLineTo(right, bottom);
    OktLineTo(left, bottom);
    // The corner mark: short diagonal strokes, white and black by turns.
    for (int16_t n = 0; n < 4; ++n) {
        set_field_colors(n % 2 == 0 ? 0xFFFFFF : 0x000000);
        // The strokes cut the bottom right corner at distances 3, 4, 5 and 6, so they lie side by
        // side.
        const int16_t reach = int16_t(3 + n);
        OktMoveTo(int16_t(right - reach), bottom);
        OktLineTo(right, int16_t(bottom - reach));
    }
    reset_port_colors();
}
