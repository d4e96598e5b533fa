// Dialog 67: the histogram with its two draggable point markers, the gamma
// slider, the points as ink density and the entire-image option; the
// document window previews the table through the display tables. And the
// command routine that counts the histogram, runs the dialog and applies.
#include <algorithm>
#include <cstring>

#include "color/brightness_contrast.h"
#include "color/color_tables.h"
#include "color/mask_view_for_command.h"
#include "effects/effect_dialog.h"
#include "effects/effect_frame.h"
#include "effects/equalize.h"
#include "layers/operation_scope.h"
#include "platform/okt_colors.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/effect_preview.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "toolkit/user_abort.h"

namespace {

// The counts of the last histogram, kept for the rest of the run.
uint32_t g_equalize_counts[256];

// The state of the one open dialog, shared by the draw, filter and drag routines, which get no
// context of their own. equalize_run_dialog fills dialog and slider and equalize_release clears
// them, while equalize_dialog sets and clears document around the run. entire has to outlast the
// dialog, since equalize_dialog hands it to equalize_apply afterwards.
struct EqualizeDialogState {
    OktDialogRecord* dialog = nullptr;
    DocumentRecord* document = nullptr;
    DialogSlider* slider = nullptr;
    bool entire = false;
    int16_t shown_black = -1; // the points the texts show; -1: none yet
    int16_t shown_white = -1;
};
EqualizeDialogState g_eq;

OktRect equalize_item_rect(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    return box;
}

// Draws one vertical line per level, scaled so that the highest count takes the full bar height.
// The lowest 8 pixels of the item stay outside the frame as room for the marker arrows.
void equalize_draw_histogram(OktDialogRecord*, const OktRect& item)
{
    OktRect frame = item;
    frame.bottom = int16_t(frame.bottom - 8);
    OktPenNormal();
    OktEraseRect(&frame);
    OktFrameRect(&frame);
    OktRect inner = frame;
    OktInsetRect(&inner, 1, 1);
    const uint32_t largest = *std::max_element(g_equalize_counts, g_equalize_counts + 256);
    // After a histogram that found no rows the counts are all 0: the frame stays empty and the
    // division below is not reached.
    if (largest == 0)
        return;
    const int64_t height = std::max(inner.bottom - inner.top - 5, 0);
    for (int16_t i = 0; i < 256 && inner.left + i < inner.right; ++i) {
        // The product is taken in 64 bits because a large count times the height can pass 32. With
        // a height of 80 and a largest count of 4000, a count of 1000 gives 20 pixels, and a count
        // of 49 gives 0 and no line.
        const int64_t h = int64_t(g_equalize_counts[i]) * height / largest;
        if (h == 0)
            continue;
        OktMoveTo(int16_t(inner.left + i), int16_t(inner.bottom - 1));
        // Both ends of the line are drawn, so from bottom - 1 up to bottom - h it is exactly h
        // pixels tall.
        OktLineTo(int16_t(inner.left + i), int16_t(inner.bottom - h));
    }
}

// A stepped arrow pointing up with its tip under the point's level.
void equalize_draw_marker(const OktRect& item, int16_t point, bool black)
{
    // Offsets from the tip, clockwise. They reach 2 pixels left, 3 right and 8 down, which puts
    // the base on item.bottom - 1, the last row that equalize_draw_markers erases.
    static constexpr int16_t kCorners[][2] = {{0, 0}, {1, 0},  {1, 2},  {2, 2},  {2, 5},  {3, 5},
                                              {3, 8}, {-2, 8}, {-2, 5}, {-1, 5}, {-1, 2}, {0, 2}};
    // The extra 1 steps over the frame line, as the histogram's inset does, so arrow and bar share
    // a column: point 20 has its tip at item.left + 21.
    const int16_t tip_h = int16_t(item.left + point + 1), tip_v = int16_t(item.bottom - 9);
    OktPolygon* poly = OktOpenPoly();
    OktMoveTo(tip_h, tip_v);
    for (const auto& corner : kCorners)
        OktLineTo(int16_t(tip_h + corner[0]), int16_t(tip_v + corner[1]));
    // Closed before the null test, so that opening and closing stay paired even when no polygon
    // was given.
    OktClosePoly();
    if (poly == nullptr)
        return;
    const OktRGBColor ink{0, 0, 0}, paper{0xFFFF, 0xFFFF, 0xFFFF};
    OktRGBForeColor(black ? &ink : &paper);
    OktPaintPoly(poly);
    // Back to black before framing: the white marker needs a black outline to show, and later
    // drawing finds the black foreground again.
    OktRGBForeColor(&ink);
    OktFramePoly(poly);
    OktKillPoly(poly);
}

void equalize_draw_markers(OktDialogRecord*, const OktRect& item)
{
    // Wider than the item, because an arrow is wider than its level's column: at point 0 its left
    // corner is at item.left - 1. A narrower strip would leave traces of the old arrows during a
    // drag.
    OktRect strip{int16_t(item.bottom - 9), int16_t(item.left - 3), item.bottom, int16_t(item.right + 4)};
    OktEraseRect(&strip);
    const EqualizeSettings& s = equalize_settings();
    equalize_draw_marker(item, s.black_point, true);
    equalize_draw_marker(item, s.white_point, false);
}

// The points as ink density: 100.0 % for level 0, 0.0 % for 255.
void equalize_show_point_texts(OktDialogRecord* dialog)
{
    const EqualizeSettings& s = equalize_settings();
    const struct {
        int16_t item, point;
        int16_t* shown;
    } texts[] = {{kEqualizeItemBlackText, s.black_point, &g_eq.shown_black},
                 {kEqualizeItemWhiteText, s.white_point, &g_eq.shown_white}};
    for (const auto& t : texts) {
        // Skips a text whose point has not moved, so that dragging one marker does not keep
        // setting the other marker's text.
        if (*t.shown == t.point)
            continue;
        *t.shown = t.point;
        uint8_t text[8];
        // Integer tenths, rounded down: point 51 gives 204 * 1000 / 255 = 800, shown as 80.0%, and
        // point 128 gives 498, shown as 49.8%. The buffer holds the count byte and six characters.
        format_tenths_percent((255 - t.point) * 1000 / 255, text);
        OktHandle handle = nullptr;
        OktGetDialogItem(dialog, t.item, nullptr, &handle, nullptr);
        OktSetDialogItemText(handle, text);
    }
}

void equalize_dialog_draw_item(OktDialogRecord* dialog, int16_t item)
{
    if (item == kEqualizeItemGamma) {
        // This routine is already installed on the histogram item before the slider is created, so
        // it has to cope with a null slider.
        if (g_eq.slider != nullptr)
            slider_draw(g_eq.slider, nullptr, g_eq.slider->position);
        return;
    }
    const OktRect box = equalize_item_rect(dialog, kEqualizeItemHistogram);
    equalize_draw_histogram(dialog, box);
    equalize_draw_markers(dialog, box);
    equalize_show_point_texts(dialog);
}

// The display tables hold the table of the current settings, the identity
// at the neutral ones, and the document window shows it.
void equalize_update_preview(bool entire)
{
    EqualizeSettings& s = equalize_settings();
    // The thumb position and track length go into the settings first, because equalize_build_table
    // is given only the table to fill and takes the rest from equalize_settings().
    if (g_eq.slider != nullptr) {
        s.gamma = g_eq.slider->position;
        s.gamma_width = g_eq.slider->length;
    }
    ColorCorrectionTables* tables = color_correction_tables();
    if (tables == nullptr)
        return;
    // One curve serves all four tables, so it is built once and copied.
    equalize_build_table(tables->red);
    std::memcpy(tables->green, tables->red, sizeof tables->red);
    std::memcpy(tables->blue, tables->red, sizeof tables->red);
    std::memcpy(tables->alpha, tables->red, sizeof tables->red);
    // At the neutral settings the tables just built are replaced by the exact identity, so an
    // untouched dialog leaves the picture's display unchanged.
    if (equalize_display_identity(s))
        identity_color_tables();
    else
        clear_color_tables_identity();
    DocumentRecord* document = g_eq.document;
    if (document == nullptr || front_document_window() == nullptr)
        return;
    if (entire) {
        picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
        return;
    }
    // The operation area is worked out again just before operation_rect is read, so that the
    // repaint covers the current area.
    uint8_t rect_only = 0, on_floater = 0;
    (void)compute_operation_area(document, &rect_only, &on_floater, nullptr, nullptr, 0);
    picture_invalidate_rect(document, document->operation_rect);
}

// A press in the histogram: the nearer marker follows the mouse.
void equalize_drag_marker(OktDialogRecord* dialog)
{
    EqualizeSettings& s = equalize_settings();
    const OktRect box = equalize_item_rect(dialog, kEqualizeItemHistogram);
    OktPoint mouse{};
    OktGetMouse(&mouse);
    const int16_t level = int16_t(mouse.h - box.left - 1);
    // On a tie the white marker is taken: with the points at 20 and 200, a press at level 110 is
    // 90 away from both and moves white.
    const bool black = std::abs(level - s.black_point) < std::abs(level - s.white_point);
    if (const OktCursor* cross = OktGetCursor(kOktCrossCursor))
        OktSetCursor(cross);
    // The first pass uses the position of the press itself, so a click without any movement
    // already places the marker.
    for (;;) {
        const int16_t at = int16_t(mouse.h - box.left - 1);
        // The clamps keep black at least one level below white, so the markers can meet but never
        // cross: with white at 200, black stops at 199.
        if (black)
            s.black_point = int16_t(std::clamp<int32_t>(at, 0, s.white_point - 1));
        else
            s.white_point = int16_t(std::clamp<int32_t>(at, s.black_point + 1, 255));
        equalize_draw_markers(dialog, box);
        equalize_show_point_texts(dialog);
        int16_t kind = 0;
        wait_mouse_move_or_up(OktGetDialogPort(dialog), &mouse, &kind);
        if (kind != kTrackMouseMoved)
            break;
    }
    OktInitCursor();
    // Only the markers and texts follow the mouse. The tables and the document window are brought
    // up to date once, after the button is released.
    equalize_update_preview(g_eq.entire);
}

bool equalize_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    // The cursor is chosen on idle events only: a cross over the histogram and the gamma slider,
    // the arrow elsewhere or when the cross cannot be had. Each event, idle or not, still goes on
    // to standard_dialog_filter.
    if (event != nullptr && event->what == kOktNullEvent) {
        const OktPoint local = OktGlobalToLocalIn(dialog, event->where);
        const OktRect bars = equalize_item_rect(dialog, kEqualizeItemHistogram);
        const OktRect gamma = equalize_item_rect(dialog, kEqualizeItemGamma);
        const OktCursor* cursor = (OktPtInRect(local, &bars) || OktPtInRect(local, &gamma))
                                      ? OktGetCursor(kOktCrossCursor)
                                      : nullptr;
        if (cursor != nullptr)
            OktSetCursor(cursor);
        else
            OktInitCursor();
    }
    return standard_dialog_filter(dialog, event, item);
}

// The release callback given to EffectDialogFrame. Clearing slider matters because the draw
// routine and equalize_update_preview test it for null. document and entire are left alone for
// equalize_dialog.
void equalize_release()
{
    slider_dispose(g_eq.slider);
    g_eq.slider = nullptr;
    g_eq.dialog = nullptr;
}

void equalize_show_entire(OktDialogRecord* dialog, bool covers_picture, bool on_layer)
{
    OktControl* box = dialog_item_control(dialog, kEqualizeItemEntireImage);
    if (box == nullptr)
        return;
    OktSetControlValue(box, g_eq.entire ? 1 : 0);
    // The box is inactive (255) where it offers no choice: the area already is the whole picture,
    // or the work is on a floating layer.
    OktHiliteControl(box, covers_picture || on_layer ? 255 : 0);
}

// The dialog over the counted histogram; true for OK with the settings kept.
bool equalize_run_dialog(const EffectFrame& frame, bool covers_picture)
{
    EqualizeSettings& s = equalize_settings();
    // No point equals -1, so both texts are written afresh for the new dialog, even when the
    // points are the same as last time.
    g_eq.shown_black = g_eq.shown_white = -1;
    OktInitCursor();
    EffectDialogFrame window(kDialogEqualize, &equalize_release);
    OktDialogRecord* dialog = window.get();
    if (dialog == nullptr)
        return false;
    g_eq.dialog = dialog;
    OktRect histogram = equalize_item_rect(dialog, kEqualizeItemHistogram);
    OktSetDialogItem(dialog, kEqualizeItemHistogram, kOktUserItem, &equalize_dialog_draw_item, &histogram);
    reset_measured_string_width_max();
    g_eq.slider =
        effect_dialog_slider(dialog, kEqualizeItemGamma, &equalize_dialog_draw_item, 0, 0x10000,
                             &s.gamma_slider, nullptr, kEqualizeGammaLabel, equalize_gamma_format, 0x100);
    if (g_eq.slider == nullptr)
        return false;
    // The gamma starts in the middle at each opening, whatever value the last run left; the points
    // come from the fresh histogram.
    slider_set_value(g_eq.slider, kEqualizeGammaMiddle);
    s.gamma_width = g_eq.slider->length;
    g_eq.entire = covers_picture;
    equalize_update_preview(g_eq.entire);
    equalize_show_entire(dialog, covers_picture, frame.on_floater);
    effect_dialog_show(dialog);
    for (;;) {
        int16_t item = 0;
        OktModalDialog(equalize_filter, &item);
        switch (item) {
        case 1:
            s.gamma = g_eq.slider->position;
            return true;
        case kEqualizeItemEntireImage:
            g_eq.entire = !g_eq.entire;
            equalize_show_entire(dialog, covers_picture, frame.on_floater);
            equalize_update_preview(g_eq.entire);
            break;
        case kEqualizeItemGamma:
            slider_track_item_press(g_eq.slider);
            equalize_update_preview(g_eq.entire);
            break;
        case kEqualizeItemHistogram:
            equalize_drag_marker(dialog);
            break;
        default:
            // Item 2 and anything not positive count as Cancel; other items are ignored and the
            // loop goes on.
            if (item == 2 || item <= 0)
                return false;
            break;
        }
    }
}

} // namespace

void equalize_dialog(uint8_t)
{
    DocumentRecord* document = front_document();
    // The display tables must exist before the dialog opens, since the preview is written into
    // them.
    if (document == nullptr || !alloc_color_tables())
        return;
    MaskViewForCommand mask_view(document);
    EffectFrame frame;
    if (!effect_frame_scope(document, EffectFrameCommit::kAsk, &frame))
        return;
    const bool covers_picture = !frame.on_floater && frame.blend == 0 && frame.rect.top == 0 &&
                                frame.rect.left == 0 && frame.rect.bottom == document->height &&
                                frame.rect.right == document->width;
    EqualizeSettings& s = equalize_settings();
    // Copied before the histogram is counted, because equalize_histogram overwrites the points
    // with the automatic ones. Cancel needs the earlier values.
    const EqualizeSettings saved = s;
    user_cancelled = 0;
    (void)equalize_histogram(frame, g_equalize_counts);
    // The flag was cleared just before counting, so a value here means the user stopped the count;
    // no dialog is opened then.
    if (user_cancelled != 0)
        return;
    g_eq.document = document;
    const bool accepted = equalize_run_dialog(frame, covers_picture);
    // Done for OK and Cancel alike, and before equalize_apply touches the picture.
    mask_view.restore();
    if (!accepted) {
        reset_color_adjust_sliders();
        s.black_point = saved.black_point;
        s.white_point = saved.white_point;
        s.gamma_slider = saved.gamma_slider;
        g_eq.document = nullptr;
        update_menus();
        return;
    }
    g_eq.document = nullptr;
    (void)equalize_apply(g_eq.entire);
    update_menus();
}
