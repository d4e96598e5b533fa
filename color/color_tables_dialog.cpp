// Correct Colors: dialog 307, its curve graph and the four editing modes,
// previewed through the view while it is open, applied as one undo step.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "color/brightness_contrast.h"
#include "color/color_tables.h"
#include "color/color_tables_curves.h"
#include "color/current_colors.h"
#include "effects/effect_frame.h"
#include "layers/channel_list.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_sound.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_slider.h"
#include "shell/dialog_support.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/popup_binding.h"
#include "shell/view_render.h"
#include "toolkit/counted_string.h"
#include "toolkit/system_services.h"
#include "toolkit/user_abort.h"

namespace {

// Item numbers of the dialog resource. The code computes with the runs: a swatch's channel is its
// item minus 5, and a point's field is 27 + channel * 5 + point, so green's third point is item
// 34.
enum : int16_t {
    kCurvesItemGraph = 3,
    kCurvesItemMode = 4,
    kCurvesItemSwatchFirst = 5, // 5..8: red, green, blue, master
    kCurvesItemChannelName = 9,
    kCurvesItemReset = 10,
    kCurvesItemWidth = 11,
    kCurvesItemAuto = 12,
    kCurvesItemBlack = 13,
    kCurvesItemWhite = 14,
    kCurvesItemReadout = 15,
    kCurvesItemDisplay = 16,
    kCurvesItemContrast = 17,
    kCurvesItemBrightness = 18,
    kCurvesItemLabelFirst = 19, // 19..26
    kCurvesItemFieldFirst = 27, // 27..41: red points 0..4, green, blue
    kCurvesItemLast = 41,
};

constexpr int16_t kCurvesSliderLabels = 2; // string list of the slider labels
// Width of the margin between the item box and the curve area, where the black frame is drawn.
constexpr int16_t kCurvesGraphInset = 2;
// How far, in columns and in levels, a click may miss the curve or a handle and still grab it.
constexpr int16_t kCurvesHitSlop = 2;
constexpr int16_t kCurvesGrabCursor = 205; // the grabbing hand
constexpr uint32_t kCurvesGround = 0xA0A0A0;
constexpr uint32_t kCurvesGridDark = 0x808080;
constexpr uint32_t kCurvesWhite = 0xFFFFFF;
// Indexed by channel, for both the swatches and the curves.
constexpr uint32_t kCurveColors[kCurveChannels] = {0xFF0000, 0x00DF00, 0x0000FF, 0x555555};
constexpr int16_t kCurvePointInputs[kCurvePoints] = {0, 64, 128, 192, 255};

// A run of items with both ends included. {0, -1} is an empty run, because the loop over it ends
// before its first step.
struct ModeItems {
    int16_t first, last;
};
// The items each mode owns, modes 1 to 4.
constexpr ModeItems kModeItems[4][2] = {
    {{kCurvesItemContrast, kCurvesItemBrightness}, {0, -1}},
    {{kCurvesItemWidth, kCurvesItemWhite}, {0, -1}},
    {{kCurvesItemReadout, kCurvesItemDisplay}, {0, -1}},
    {{kCurvesItemLabelFirst, kCurvesItemLabelFirst + 7}, {kCurvesItemFieldFirst, kCurvesItemLast}},
};

// Everything the open dialog shares with its callbacks. Item drawing procedures receive only a
// dialog and an item number, and slider procedures only the slider, so they find the rest here.
struct CurvesDialogState {
    // Null while no dialog is open, which turns curves_redraw_item into a no-op.
    OktDialogRecord* dialog = nullptr;
    CurveChannel channels[kCurveChannels];
    DialogSlider* width_slider = nullptr;
    DialogSlider* contrast_slider = nullptr;
    DialogSlider* brightness_slider = nullptr;
    // The three slider values are 16.16 numbers that the sliders reach through pointers, so they
    // must outlive the sliders. Width runs from 1 to 256, the other two from -1 to 1 with 0
    // neutral.
    OktFixed width_value = 128 << 16;
    OktFixed contrast_value = 0;
    OktFixed brightness_value = 0;
    OktRect graph{}; // the 256 x 256 area inside item 3
    // Keys held at the latest mouse-down, noted by curves_filter because the modal loop hands back
    // only an item number.
    uint16_t click_modifiers = 0;
    int32_t readout_input = -1; // mode 3: the point under the mouse, -1 none
    int32_t readout_output = -1;
    // Set while the masked composite is shown for this dialog, so that closing knows to switch it
    // off.
    bool mask_view = false;
    int16_t saved_script = 0;
    // True while the keyboard script still has to be put back from saved_script.
    bool roman = false;
};
CurvesDialogState g_curves;

// The reference belongs to the channel selected at the time of the call. It does not follow a
// later change of channel.
CurveChannel& current_curve()
{
    return g_curves.channels[curve_editor_settings().channel];
}

// Changes the curves only. Tables, view and graph stay as they were until the caller refreshes
// them.
void reset_all_curves()
{
    for (CurveChannel& channel : g_curves.channels)
        reset_curve_channel(&channel);
}

// The tables from the curves, then the view shows them.
void refresh_curves_preview()
{
    // The order matters: the tables are composed, then the identity flag is settled, and only then
    // is the view rendered from them.
    compose_curve_tables(g_curves.channels, 0, 255);
    (void)check_tables_identity(g_curves.channels);
    if (DocumentRecord* document = g_front_document)
        (void)render_document_view(document, nullptr, nullptr);
}

void curves_pixel(int16_t h, int16_t v, uint32_t color)
{
    set_fore_color_rgb(color);
    // Rectangles are top, left, bottom, right, with the last two exclusive, so this covers one
    // pixel.
    const OktRect dot{v, h, int16_t(v + 1), int16_t(h + 1)};
    OktPaintRect(&dot);
}

void curves_draw_grid(const OktRect& g)
{
    for (int16_t at : {int16_t(64), int16_t(128), int16_t(192)}) {
        // The row is counted up from the bottom, so each pair of lines crosses where input equals
        // output, on the diagonal of an unchanged curve.
        const int16_t x = int16_t(g.left + at);
        const int16_t y = int16_t(g.bottom - 1 - at);
        for (int16_t i = 0; i < 256; ++i) {
            // Grey and white dots alternate along the line.
            const uint32_t dot = (i & 1) ? kCurvesGridDark : kCurvesWhite;
            curves_pixel(x, int16_t(g.top + i), dot);
            curves_pixel(int16_t(g.left + i), y, dot);
        }
        // A solid white line directly right of the dotted column and below the dotted row.
        set_fore_color_rgb(kCurvesWhite);
        OktMoveTo(int16_t(x + 1), g.top);
        OktLineTo(int16_t(x + 1), int16_t(g.bottom - 1));
        OktMoveTo(g.left, int16_t(y + 1));
        OktLineTo(int16_t(g.right - 1), int16_t(y + 1));
    }
}

void curves_draw_curve(const OktRect& g, const CurveChannel& channel, uint32_t color)
{
    set_fore_color_rgb(color);
    OktPenSize(1, 1);
    // Level 0 lies on the bottom row and 255 on the top row of the 256. Only levels within 0..255
    // stay inside the graph.
    OktMoveTo(g.left, int16_t(g.bottom - 1 - channel.levels[0]));
    for (int16_t i = 1; i < 256; ++i)
        OktLineTo(int16_t(g.left + i), int16_t(g.bottom - 1 - channel.levels[i]));
}

void curves_draw_diamond(int16_t h, int16_t v)
{
    set_fore_color_rgb(0x000000);
    // Fills the diamond with horizontal strokes from the middle outward, 7, 5, 3 and 1 pixels
    // long.
    for (int16_t d = 0; d <= 3; ++d) {
        OktMoveTo(int16_t(h - 3 + d), int16_t(v - d));
        OktLineTo(int16_t(h + 3 - d), int16_t(v - d));
        OktMoveTo(int16_t(h - 3 + d), int16_t(v + d));
        OktLineTo(int16_t(h + 3 - d), int16_t(v + d));
    }
}

void curves_draw_graph(OktDialogRecord*, int16_t)
{
    const OktRect& g = g_curves.graph;
    OktRect frame = g;
    // A negative inset enlarges the rectangle, putting the frame outside the curve area.
    OktInsetRect(&frame, -kCurvesGraphInset, -kCurvesGraphInset);
    set_fore_color_rgb(0x000000);
    OktFrameRect(&frame);
    set_fore_color_rgb(kCurvesGround);
    // The ground covers the previous drawing, so grid, curves and handles have to follow in this
    // order.
    OktPaintRect(&g);
    curves_draw_grid(g);
    const CurveEditorSettings& settings = curve_editor_settings();
    // The current curve last, over the others.
    for (int16_t c = 0; c < kCurveChannels; ++c)
        if (c != settings.channel)
            curves_draw_curve(g, g_curves.channels[c], kCurveColors[c]);
    curves_draw_curve(g, current_curve(), kCurveColors[settings.channel]);
    // The master has no point fields and so no handles. The others are placed at the curve's
    // level, not at the raw offset, which keeps a handle inside the graph when its offset points
    // beyond it.
    if (settings.mode == kCurveModePoints && settings.channel != kCurveMaster)
        for (int16_t j = 0; j < kCurvePoints; ++j)
            curves_draw_diamond(int16_t(g.left + kCurvePointInputs[j]),
                                int16_t(g.bottom - 1 - current_curve().levels[kCurvePointInputs[j]]));
    set_fore_color_rgb(0x000000);
}

void curves_draw_swatch(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    // Also the index into kCurveColors, so this procedure may only be installed on the four swatch
    // items.
    const int16_t channel = int16_t(item - kCurvesItemSwatchFirst);
    set_fore_color_rgb(kCurveColors[channel]);
    OktPaintRect(&box);
    if (channel != curve_editor_settings().channel)
        return;
    // The current one in white, inside a black line that shows it on a
    // white dialog too.
    set_fore_color_rgb(0x000000);
    OktFrameRect(&box);
    OktRect inner = box;
    OktInsetRect(&inner, 1, 1);
    OktPenSize(2, 2);
    set_fore_color_rgb(kCurvesWhite);
    OktFrameRect(&inner);
    // The pen goes back to one pixel, since the grid and the handles draw with whatever size is
    // set.
    OktPenSize(1, 1);
    set_fore_color_rgb(0x000000);
}

// A negative level means there is nothing to show. Percentages are cut, not rounded: 128 gives 50%
// and 254 gives 99%, so only 255 reads 100%.
void curves_level_text(int32_t level, char* text, size_t capacity)
{
    if (level < 0)
        std::snprintf(text, capacity, "-");
    else if (curve_editor_settings().show_levels)
        std::snprintf(text, capacity, "%d", int(level));
    else
        std::snprintf(text, capacity, "%d%%", int(level * 100 / 255));
}

void curves_draw_readout(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    // The old text is erased first because the new one may be shorter.
    OktEraseRect(&box);
    uint8_t input_label[256] = {}, output_label[256] = {};
    OktGetIndString(input_label, kGeneralMessagesList, kCurveInputLabel);
    OktGetIndString(output_label, kGeneralMessagesList, kCurveOutputLabel);
    // The line has room for two labels of 255 characters, both values and the spaces between them.
    char in_label[256], out_label[256], in_value[16], out_value[16], line[600];
    curves_level_text(g_curves.readout_input, in_value, sizeof in_value);
    curves_level_text(g_curves.readout_output, out_value, sizeof out_value);
    std::snprintf(line, sizeof line, "%s %s   %s %s", pstr_to_cstr(input_label, in_label), in_value,
                  pstr_to_cstr(output_label, out_label), out_value);
    uint8_t text[256];
    cstr_to_pstr(line, text);
    set_fore_color_rgb(0x000000);
    OktMoveTo(int16_t(box.left + 2), int16_t(box.bottom - 4));
    OktDrawString(text);
}

void curves_draw_display_toggle(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktEraseRect(&box);
    set_fore_color_rgb(0x000000);
    OktFrameRect(&box);
    uint8_t text[8];
    cstr_to_pstr(curve_editor_settings().show_levels ? "#" : "%", text);
    OktMoveTo(int16_t(box.left + 5), int16_t(box.bottom - 4));
    OktDrawString(text);
}

void curves_draw_slider(OktDialogRecord*, int16_t item)
{
    DialogSlider* slider = item == kCurvesItemWidth      ? g_curves.width_slider
                           : item == kCurvesItemContrast ? g_curves.contrast_slider
                                                         : g_curves.brightness_slider;
    // The item procedure is installed before the slider is created, so a draw can find no slider
    // yet.
    if (slider != nullptr)
        slider_draw(slider, nullptr, slider->position);
}

// Draws one item at once instead of waiting for an update event. The caller's port is restored,
// and items without a drawing of their own are ignored.
void curves_redraw_item(int16_t item)
{
    OktDialogRecord* dialog = g_curves.dialog;
    if (dialog == nullptr)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(dialog));
    switch (item) {
    case kCurvesItemGraph:
        curves_draw_graph(dialog, item);
        break;
    case kCurvesItemReadout:
        curves_draw_readout(dialog, item);
        break;
    case kCurvesItemDisplay:
        curves_draw_display_toggle(dialog, item);
        break;
    default:
        if (item >= kCurvesItemSwatchFirst && item < kCurvesItemSwatchFirst + kCurveChannels)
            curves_draw_swatch(dialog, item);
        break;
    }
    OktSetPort(saved);
}

void curves_set_item_text(int16_t item, const char* text)
{
    uint8_t counted[256];
    cstr_to_pstr(text, counted);
    OktSetDialogItemText(dialog_item_handle(g_curves.dialog, item), counted);
}

void curves_show_channel_name()
{
    uint8_t name[256] = {};
    OktGetIndString(name, kGeneralMessagesList,
                    int16_t(kCurveChannelNameFirst + curve_editor_settings().channel));
    OktSetDialogItemText(dialog_item_handle(g_curves.dialog, kCurvesItemChannelName), name);
}

// Writes all fifteen fields, whichever channel is current, because mode 4 shows the three colours
// together.
void curves_fill_point_fields()
{
    for (int16_t c = kCurveRed; c <= kCurveBlue; ++c)
        for (int16_t j = 0; j < kCurvePoints; ++j) {
            char text[16];
            std::snprintf(text, sizeof text, "%d", int(g_curves.channels[c].points[j]));
            curves_set_item_text(int16_t(kCurvesItemFieldFirst + c * kCurvePoints + j), text);
        }
}

void curves_show_mode_items(int16_t mode, bool show)
{
    // The table is indexed by mode - 1, so a mode outside 1..4 has to be turned away.
    if (mode < 1 || mode > 4)
        return;
    for (const ModeItems& run : kModeItems[mode - 1])
        for (int16_t item = run.first; item <= run.last; ++item) {
            if (show)
                OktShowDialogItem(g_curves.dialog, item);
            else
                OktHideDialogItem(g_curves.dialog, item);
        }
}

// The mode 1 sliders follow the current channel without calling their procedures.
void curves_sync_tone_sliders()
{
    const CurveChannel& channel = current_curve();
    // Maps 0..100 to -1..1 in 16.16: contrast 75 becomes 0x8000, one half. Had the change
    // procedures run here, they would rebuild the curve and wipe out edits made in the other
    // modes.
    if (g_curves.contrast_slider != nullptr)
        slider_set_value(g_curves.contrast_slider, ((channel.contrast - 50) << 16) / 50);
    if (g_curves.brightness_slider != nullptr)
        slider_set_value(g_curves.brightness_slider, ((channel.brightness - 50) << 16) / 50);
}

// The inverse of the mapping in curves_sync_tone_sliders, rounded to the nearest step: 0x8000
// gives 75 and -0x8000 gives 25.
int16_t tone_from_slider(OktFixed value)
{
    return int16_t(((int64_t(value) * 50 + 0x8000) >> 16) + 50);
}

// The curve is rebuilt from brightness and contrast together, so moving this slider replaces
// anything drawn in the channel by another mode.
void curves_contrast_changed(DialogSlider*)
{
    current_curve().contrast = tone_from_slider(g_curves.contrast_value);
    curve_from_brightness_contrast(&current_curve());
    refresh_curves_preview();
    curves_redraw_item(kCurvesItemGraph);
}

// Works like the contrast slider: the channel's contrast is kept and takes part in the new curve.
void curves_brightness_changed(DialogSlider*)
{
    current_curve().brightness = tone_from_slider(g_curves.brightness_value);
    curve_from_brightness_contrast(&current_curve());
    refresh_curves_preview();
    curves_redraw_item(kCurvesItemGraph);
}

void curves_width_changed(DialogSlider*)
{
    // Rounded to whole columns and held in 1..256. Nothing is redrawn, because the width matters
    // only to the next smooth drag.
    curve_editor_settings().width = int16_t(std::clamp((g_curves.width_value + 0x8000) >> 16, 1, 256));
}

// The modal loop has already consumed the click, so a mouse-down event is built from the present
// mouse position. If the mouse has left the slider by then, nothing is tracked.
void curves_track_slider(DialogSlider* slider)
{
    if (slider == nullptr)
        return;
    OktEventRecord event;
    event.what = kOktMouseDown;
    OktSetPort(OktGetDialogPort(g_curves.dialog));
    OktGetMouse(&event.where);
    // The event carries a global position, while the hit test below wants it in dialog
    // coordinates.
    OktLocalToGlobal(&event.where);
    if (slider_hit(OktGlobalToLocalIn(g_curves.dialog, event.where), slider))
        slider_track_click(slider, &event);
}

// The mouse in graph terms: column and output level.
int32_t graph_column(OktPoint local)
{
    // May be negative or above 255 when the mouse is outside the graph. Each caller clamps or
    // rejects it.
    return local.h - g_curves.graph.left;
}

int32_t graph_level(OktPoint local)
{
    // The reverse of the row used in curves_draw_curve: the bottom row is level 0. It is not
    // limited to 0..255 either.
    return g_curves.graph.bottom - 1 - local.v;
}

OktPoint graph_mouse()
{
    OktPoint where{};
    // The mouse position is given in the coordinates of the current port, so the dialog's port is
    // set first. It stays set afterwards.
    OktSetPort(OktGetDialogPort(g_curves.dialog));
    OktGetMouse(&where);
    return where;
}

// Follows the mouse until the button is released: `moved` gets each new
// place (dialog-local).
template <class Moved> void curves_track_mouse(Moved moved)
{
    OktPort* port = OktGetDialogPort(g_curves.dialog);
    for (;;) {
        OktPoint point{};
        int16_t kind = 0;
        wait_mouse_move_or_up(port, &point, &kind);
        // The place of the release is not passed on, so the last move reported is the one that
        // counts.
        if (kind == kTrackMouseUp)
            return;
        moved(point);
    }
}

// Mode 2: a grab on the curve moves it smoothly while the button is down.
void curves_smooth_drag_click(OktPoint where)
{
    int32_t column = graph_column(where);
    // Columns on the two-pixel frame count as the edge column, so the ends of the curve are as
    // easy to grab as its middle.
    if (column == -2 || column == -1)
        column = 0;
    if (column == 256 || column == 257)
        column = 255;
    if (column < 0 || column > 255)
        return;
    CurveChannel& channel = current_curve();
    // A click away from the curve does nothing, where freehand would move the curve to the mouse.
    if (std::abs(graph_level(where) - channel.levels[column]) > kCurvesHitSlop)
        return;
    CurveDrag drag;
    // Taken before the first move, since curve_smooth_drag computes every move from this copy.
    curve_drag_begin(channel, column, &drag);
    // The grabbed column is fixed, so only vertical movement matters. Skipping the rest saves
    // rendering the view again for an unchanged curve.
    int16_t last_row = where.v;
    curves_track_mouse([&](OktPoint point) {
        if (point.v == last_row)
            return;
        last_row = point.v;
        // The level may lie beyond the graph. The curve then flattens at the edge in its levels,
        // while its values go on past it.
        curve_smooth_drag(&channel, drag, graph_level(point), curve_editor_settings().width);
        refresh_curves_preview();
        curves_redraw_item(kCurvesItemGraph);
    });
    (void)check_tables_identity(g_curves.channels);
}

OktPoint clamp_to_graph(OktPoint where)
{
    // A point is written v first. The result holds a level and a column, not a place on the
    // screen, and must not go through graph_level or graph_column again.
    return OktPoint{int16_t(std::clamp<int32_t>(graph_level(where), 0, 255)),
                    int16_t(std::clamp<int32_t>(graph_column(where), 0, 255))};
}

void curves_show_readout(int32_t input, int32_t output)
{
    // Kept so that the item can be redrawn at any time and curves_idle can tell whether anything
    // has changed.
    g_curves.readout_input = input;
    g_curves.readout_output = output;
    curves_redraw_item(kCurvesItemReadout);
}

// Mode 3: freehand; the point (v = level, h = column) becomes the last point.
void curves_freehand_click(OktPoint where)
{
    CurveEditorSettings& settings = curve_editor_settings();
    CurveChannel& channel = current_curve();
    OktPoint at = clamp_to_graph(where);
    bool changed = false;
    // A last_h of -1 means no point has been set yet. The last point lives in the editor settings,
    // so it survives a change of channel and even closing the dialog.
    const bool has_last = settings.last_h >= 0 && settings.last_h <= 255;
    // A Shift click draws a straight line from the last point. On the same column there is no line
    // to draw, so the click is treated as a plain one.
    if ((g_curves.click_modifiers & kOktShiftKey) != 0 && has_last && settings.last_h != at.h) {
        changed = curve_draw_segment(&channel, settings.last_h, settings.last_v, at.h, at.v);
        settings.last_h = at.h;
        settings.last_v = at.v;
        refresh_curves_preview();
    } else {
        changed = curve_set_level(&channel, at.h, at.v);
        settings.last_h = at.h;
        settings.last_v = at.v;
        refresh_curves_preview();
        curves_show_readout(at.h, at.v);
        curves_track_mouse([&](OktPoint point) {
            at = clamp_to_graph(point);
            bool moved = false;
            // Within one column only that level is set, because curve_draw_segment refuses a
            // segment without width. Otherwise a segment joins the two places, so a fast mouse
            // leaves no gaps between columns.
            if (at.h == settings.last_h) {
                if (at.v != settings.last_v)
                    moved = curve_set_level(&channel, at.h, at.v);
            } else {
                moved = curve_draw_segment(&channel, settings.last_h, settings.last_v, at.h, at.v);
            }
            // Moved on even when no level changed, so the next segment starts where the mouse was
            // last seen.
            settings.last_h = at.h;
            settings.last_v = at.v;
            curves_show_readout(at.h, at.v);
            // The view and the graph are drawn again only when a level really changed.
            if (moved) {
                changed = true;
                refresh_curves_preview();
                curves_redraw_item(kCurvesItemGraph);
            }
        });
    }
    // Covers the Shift line and the first point of a stroke, neither of which has drawn the graph
    // yet.
    if (changed) {
        curves_redraw_item(kCurvesItemGraph);
        (void)check_tables_identity(g_curves.channels);
    }
}

// Mode 4: a handle of the colour channel's spline follows the mouse.
void curves_points_click(OktPoint where)
{
    const int16_t c = curve_editor_settings().channel;
    if (c == kCurveMaster)
        return;
    CurveChannel& channel = g_curves.channels[c];
    const int32_t column = graph_column(where);
    int handle = -1;
    // The handles are at least 63 columns apart and the slop is 2, so at most one can match.
    for (int j = 0; j < kCurvePoints; ++j)
        if (std::abs(column - kCurvePointInputs[j]) <= kCurvesHitSlop &&
            std::abs(graph_level(where) - channel.levels[kCurvePointInputs[j]]) <= kCurvesHitSlop)
            handle = j;
    if (handle < 0)
        return;
    curves_track_mouse([&](OktPoint point) {
        // Turns a distance in levels into hundredths of full level, 64 levels being 25. The handle
        // at 64 pulled to level 128 gets 25, which puts its knot at 0.25 + 0.25 = 0.5.
        const int32_t offset = (graph_level(point) - kCurvePointInputs[handle]) * 25 / 64;
        // The mouse can leave the graph, so the offset is held to the range the fields accept.
        channel.points[handle] = int16_t(std::clamp<int32_t>(offset, -100, 100));
        curve_from_points(&channel);
        refresh_curves_preview();
        curves_redraw_item(kCurvesItemGraph);
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(channel.points[handle]));
        // The field has to follow the handle: curves_points_edited reads all fields again, and an
        // old number there would undo the drag at the next keystroke.
        curves_set_item_text(int16_t(kCurvesItemFieldFirst + c * kCurvePoints + handle), text);
    });
}

void curves_graph_click()
{
    // Read once the modal loop has returned, then handed to the handler of the current mode.
    const OktPoint where = graph_mouse();
    switch (curve_editor_settings().mode) {
    // In this mode the curve is set by its sliders alone, so a click on the graph only beeps.
    case kCurveModeBrightnessContrast:
        OktSysBeep(1);
        return;
    case kCurveModeSmoothDrag:
        curves_smooth_drag_click(where);
        return;
    case kCurveModeFreehand:
        curves_freehand_click(where);
        return;
    case kCurveModePoints:
        curves_points_click(where);
        return;
    default:
        return;
    }
}

// Items 27..41: every field read again; a text that is not a number is
// message 12, a number outside -100..100 is not taken. An empty field or a
// lone minus sign is still being typed and is left alone.
void curves_points_edited()
{
    for (int16_t c = kCurveRed; c <= kCurveBlue; ++c)
        for (int16_t j = 0; j < kCurvePoints; ++j) {
            OktHandle handle =
                dialog_item_handle(g_curves.dialog, int16_t(kCurvesItemFieldFirst + c * kCurvePoints + j));
            uint8_t text[256] = {};
            OktGetDialogItemText(handle, text);
            if (text[0] == 0 || (text[0] == 1 && text[1] == '-'))
                continue;
            int16_t value = 0;
            // The limits are the full 16-bit range, which leaves the test for -100..100 to the
            // lines below. On a refused text the function returns before any curve is rebuilt,
            // though fields read earlier have already stored their offsets.
            if (!dialog_item_get_short(handle, &value, int16_t(-32768), int16_t(32767)))
                return;
            if (value >= -100 && value <= 100)
                g_curves.channels[c].points[j] = value;
        }
    // All three colour curves are rebuilt, not only the one whose field changed, so edits from
    // other modes in any of them give way to the splines. The master is left alone.
    for (int16_t c = kCurveRed; c <= kCurveBlue; ++c)
        curve_from_points(&g_curves.channels[c]);
    refresh_curves_preview();
    curves_redraw_item(kCurvesItemGraph);
}

void curves_select_channel(int16_t channel)
{
    // Set first, because everything redrawn below looks up the current channel.
    curve_editor_settings().channel = channel;
    // All four swatches are redrawn, since the former one has to lose its white border as well.
    for (int16_t c = 0; c < kCurveChannels; ++c)
        curves_redraw_item(int16_t(kCurvesItemSwatchFirst + c));
    curves_show_channel_name();
    if (curve_editor_settings().mode == kCurveModeBrightnessContrast)
        curves_sync_tone_sliders();
    curves_redraw_item(kCurvesItemGraph);
}

// Where the modes' items lie: right of the graph under the swatches, and
// under the graph.
constexpr OktRect kCurvesModeAreas[] = {{80, 280, 230, 580}, {286, 10, 460, 280}};

// Switching the mode changes which controls are shown but leaves the curves as they are. A curve
// is recomputed only when a control of the new mode is used.
void curves_set_mode(int16_t old_mode, int16_t mode)
{
    // Hidden before the new items appear, because the modes share the same parts of the dialog.
    curves_show_mode_items(old_mode, false);
    curves_show_mode_items(mode, true);
    // The sliders draw themselves: what the old mode showed is erased and
    // the dialog drawn again.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(g_curves.dialog));
    for (const OktRect& area : kCurvesModeAreas)
        OktEraseRect(&area);
    OktDrawDialog(g_curves.dialog);
    OktSetPort(saved);
    if (mode == kCurveModePoints) {
        // The fields are refilled because the offsets may have changed while they were hidden, by
        // a reset for example.
        curves_fill_point_fields();
        // The result says whether the keyboard script must be put back later, on leaving the mode
        // or on closing the dialog.
        g_curves.roman = keyboard_script_to_roman(g_curves.saved_script);
    } else if (old_mode == kCurveModePoints && g_curves.roman) {
        keyboard_script_restore(g_curves.saved_script);
        g_curves.roman = false;
    }
    // The channel may have been switched in another mode, which does not move these sliders.
    if (mode == kCurveModeBrightnessContrast)
        curves_sync_tone_sliders();
    curves_redraw_item(kCurvesItemGraph);
}

// Items 13 and 14: with Option the active colour takes the point, else the
// point takes the active colour and the curves follow.
void curves_point_button(bool white)
{
    CurveEditorSettings& settings = curve_editor_settings();
    // A reference into the editor settings, so a point taken from the active colour is still there
    // when the dialog is opened again.
    uint32_t& point = white ? settings.white_points : settings.black_points;
    if ((g_curves.click_modifiers & kOktOptionKey) != 0) {
        if (current_color_slot != nullptr) {
            *current_color_slot = point & 0x00FFFFFFu;
            apply_current_color(0);
        }
        return;
    }
    if (current_color_slot != nullptr)
        point = *current_color_slot & 0x00FFFFFFu;
    // Draws the red, green and blue curves afresh from both points, not only the one just set. The
    // master curve stays, and still acts on the result.
    apply_black_white_points(g_curves.channels,
                             BlackWhitePoints{settings.black_points, settings.white_points});
    // The tables are already composed at this point; this call is what brings them into the view.
    refresh_curves_preview();
    curves_redraw_item(kCurvesItemGraph);
}

void curves_auto()
{
    // A local copy, so a failed search leaves the stored points and the curves as they were.
    BlackWhitePoints points;
    if (!find_black_white_points(&points))
        return;
    CurveEditorSettings& settings = curve_editor_settings();
    // Stored as well as applied, so an Option click on the black or white item can pick up what
    // was found.
    settings.black_points = points.black;
    settings.white_points = points.white;
    apply_black_white_points(g_curves.channels, points);
    refresh_curves_preview();
    curves_redraw_item(kCurvesItemGraph);
}

void curves_set_cursor(int16_t id)
{
    if (const OktCursor* cursor = OktGetCursor(id))
        OktSetCursor(cursor);
}

// Whether the point lies on the current curve (mode 2) or on one of its
// handles (mode 4, colour channels only).
bool curves_grab_under(OktPoint where)
{
    const CurveEditorSettings& settings = curve_editor_settings();
    const int32_t column = graph_column(where);
    if (settings.mode == kCurveModeSmoothDrag) {
        // Columns up to two outside the graph are accepted just as in curves_smooth_drag_click, so
        // the index is clamped before the level is looked up.
        const int32_t at = std::clamp<int32_t>(column, 0, 255);
        return column >= -2 && column <= 257 &&
               std::abs(graph_level(where) - current_curve().levels[at]) <= kCurvesHitSlop;
    }
    // From here on the question is about handles. curves_idle asks only in modes 2 and 4, and mode
    // 2 has been answered above.
    if (settings.channel == kCurveMaster)
        return false;
    for (int16_t input : kCurvePointInputs)
        if (std::abs(column - input) <= kCurvesHitSlop &&
            std::abs(graph_level(where) - current_curve().levels[input]) <= kCurvesHitSlop)
            return true;
    return false;
}

// Over the graph the cursor says what a click would do; in mode 3 the
// read-out follows the mouse.
void curves_idle()
{
    const OktPoint where = graph_mouse();
    OktRect graph = g_curves.graph;
    // Enlarged by the frame, so the cursor also changes over the margin where a grab still works.
    OktInsetRect(&graph, -kCurvesGraphInset, -kCurvesGraphInset);
    if (!OktPtInRect(where, &graph)) {
        curves_set_cursor(kOktArrowCursor);
        return;
    }
    switch (curve_editor_settings().mode) {
    case kCurveModeFreehand: {
        curves_set_cursor(kOktCrossCursor);
        const OktPoint at = clamp_to_graph(where);
        // Shows the curve's own level at that column, not the height of the mouse. The comparison
        // keeps the text from being erased and redrawn on every idle event.
        if (at.h != g_curves.readout_input || current_curve().levels[at.h] != g_curves.readout_output)
            curves_show_readout(at.h, current_curve().levels[at.h]);
        return;
    }
    case kCurveModeSmoothDrag:
    case kCurveModePoints:
        curves_set_cursor(curves_grab_under(where) ? kCurvesGrabCursor : int16_t(kOktPlusCursor));
        return;
    default:
        curves_set_cursor(kOktArrowCursor);
        return;
    }
}

// Adds to the standard handling without replacing it: modifiers are noted, idle work is done, and
// every event still goes on to the standard filter, whose answer is returned.
bool curves_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (event->what == kOktMouseDown)
        g_curves.click_modifiers = event->modifiers;
    if (event->what == kOktNullEvent)
        curves_idle();
    return standard_dialog_filter(dialog, event, item);
}

// The dialog with its sliders and pop-up, closed on every way out.
class CurvesDialog {
  public:
    // The result can be null. The caller tests get(), and the destructor then skips everything
    // that needs a dialog.
    CurvesDialog() : dialog_(open_dialog(kDialogCorrectColors, nullptr, kOktDialogInFront)) {}
    ~CurvesDialog()
    {
        slider_dispose(g_curves.width_slider);
        slider_dispose(g_curves.contrast_slider);
        slider_dispose(g_curves.brightness_slider);
        // Cleared together, so that a later draw or sync finds no slider instead of a disposed
        // one.
        g_curves.width_slider = g_curves.contrast_slider = g_curves.brightness_slider = nullptr;
        if (g_curves.roman)
            keyboard_script_restore(g_curves.saved_script);
        g_curves.roman = false;
        // Undone only if this dialog switched it on.
        if (g_curves.mask_view)
            show_masked_composite_temporarily(false);
        g_curves.mask_view = false;
        g_curves.dialog = nullptr;
        if (dialog_ == nullptr)
            return;
        // The sliders and pop-ups belong to the dialog and go before it does.
        dialog_dispose_popups(dialog_);
        disable_menus_for_modal(false);
        OktDisposeDialog(dialog_);
        update_menus();
    }
    // Copying is ruled out because two owners would dispose the same dialog twice.
    CurvesDialog(const CurvesDialog&) = delete;
    CurvesDialog& operator=(const CurvesDialog&) = delete;
    OktDialogRecord* get() const { return dialog_; }

  private:
    OktDialogRecord* dialog_;
};

DialogSlider* curves_make_slider(int16_t item, OktFixed minimum, OktFixed maximum, OktFixed* value,
                                 SliderChangeProc change, int16_t label_index, SliderValueFormatter formatter,
                                 OktFixed step)
{
    OktRect box{};
    OktGetDialogItem(g_curves.dialog, item, nullptr, nullptr, &box);
    // Turns the item into one drawn by curves_draw_slider while keeping its box. The slider then
    // takes its place from that same box.
    OktSetDialogItem(g_curves.dialog, item, kOktUserItem, &curves_draw_slider, &box);
    uint8_t label[256] = {};
    OktGetIndString(label, kCurvesSliderLabels, label_index);
    char text[256];
    return slider_new(box, minimum, maximum, value, g_curves.dialog, change, pstr_to_cstr(label, text),
                      formatter, step, true);
}

void curves_set_user_item(int16_t item, OktUserItemProc proc)
{
    OktRect box{};
    OktGetDialogItem(g_curves.dialog, item, nullptr, nullptr, &box);
    OktSetDialogItem(g_curves.dialog, item, kOktUserItem, proc, &box);
}

bool curves_make_controls()
{
    OktRect box{};
    OktGetDialogItem(g_curves.dialog, kCurvesItemGraph, nullptr, nullptr, &box);
    // A fixed 256 by 256 area, one column per input and one row per level. The drawing and the
    // mouse mapping both depend on that size.
    g_curves.graph =
        OktRect{int16_t(box.top + kCurvesGraphInset), int16_t(box.left + kCurvesGraphInset),
                int16_t(box.top + kCurvesGraphInset + 256), int16_t(box.left + kCurvesGraphInset + 256)};
    curves_set_user_item(kCurvesItemGraph, &curves_draw_graph);
    for (int16_t c = 0; c < kCurveChannels; ++c)
        curves_set_user_item(int16_t(kCurvesItemSwatchFirst + c), &curves_draw_swatch);
    curves_set_user_item(kCurvesItemReadout, &curves_draw_readout);
    curves_set_user_item(kCurvesItemDisplay, &curves_draw_display_toggle);
    // Starts from the width in the settings, so the last width used comes back when the dialog is
    // opened again.
    g_curves.width_value = OktFixed(curve_editor_settings().width) << 16;
    // Zero is the neutral middle, matching the brightness and contrast of 50 that correct_colors
    // has just reset.
    g_curves.contrast_value = 0;
    g_curves.brightness_value = 0;
    g_curves.width_slider =
        curves_make_slider(kCurvesItemWidth, 1 << 16, 256 << 16, &g_curves.width_value, curves_width_changed,
                           kCurveWidthLabel, format_real1_value, 1 << 16);
    // The range -1..1 moves in hundredths. A tone step is one fiftieth, so two slider steps make
    // one step of contrast.
    g_curves.contrast_slider = curves_make_slider(
        kCurvesItemContrast, -0x10000, 0x10000, &g_curves.contrast_value, curves_contrast_changed,
        kCurveContrastLabel, format_real2_value, OktFixRatio(1, 100));
    g_curves.brightness_slider = curves_make_slider(
        kCurvesItemBrightness, -0x10000, 0x10000, &g_curves.brightness_value, curves_brightness_changed,
        kCurveBrightnessLabel, format_real2_value, OktFixRatio(1, 100));
    // One missing slider is enough to fail. Those already created are disposed by the CurvesDialog
    // destructor.
    return g_curves.width_slider != nullptr && g_curves.contrast_slider != nullptr &&
           g_curves.brightness_slider != nullptr;
}

// Runs the dialog: true for OK.
bool curves_run_dialog()
{
    CurvesDialog frame;
    OktDialogRecord* dialog = frame.get();
    if (dialog == nullptr)
        return false;
    // Set before any control is made, because the helpers take the dialog from g_curves and not
    // from an argument.
    g_curves.dialog = dialog;
    CurveEditorSettings& settings = curve_editor_settings();
    // The dialog opens in mode 1 on the master curve whatever was used last, which agrees with the
    // items hidden further down.
    settings.mode = kCurveModeBrightnessContrast;
    settings.channel = kCurveMaster;
    g_curves.readout_input = g_curves.readout_output = -1;
    if (document_current_channel_kind(g_front_document) == int16_t(kChannelKindDocumentMask)) {
        show_masked_composite_temporarily(true);
        g_curves.mask_view = true;
        redraw_document_window(g_front_document);
    }
    // Returning here is enough to clean up, since `frame` closes the dialog and releases what was
    // made.
    if (!curves_make_controls()) {
        alert_message(kColorTablesNoMemory);
        return false;
    }
    PopupBinding popup;
    // The pop-up is bound straight to settings.mode, so a choice changes the mode before the loop
    // below hears of it.
    dialog_popup_bind(&popup, OktCurResFile(), dialog, kDialogCorrectColors, kCurvesItemMode, -1,
                      kMenuCurveModes, nullptr, &settings.mode, nullptr, true, true);
    // Done before the window is shown, so that only the items of mode 1 ever appear at the start.
    for (int16_t mode = kCurveModeSmoothDrag; mode <= kCurveModePoints; ++mode)
        curves_show_mode_items(mode, false);
    curves_show_channel_name();

    OktInitCursor();
    OktShowWindow(dialog);
    draw_default_button_ring(dialog);
    disable_menus_for_modal(true);
    for (;;) {
        int16_t item = 0;
        // Remembered now because popup_item_click overwrites settings.mode, and curves_set_mode
        // needs the old mode to hide its items.
        const int16_t mode_before = settings.mode;
        OktModalDialog(curves_filter, &item);
        switch (item) {
        case kItemOk:
            return true;
        case kItemCancel:
            return false;
        case kCurvesItemGraph:
            curves_graph_click();
            break;
        case kCurvesItemMode:
            if (popup_item_click(&popup) && settings.mode != mode_before)
                curves_set_mode(mode_before, settings.mode);
            break;
        case kCurvesItemReset:
            // Resets all four curves, not just the current one. The smooth-drag width and the
            // stored black and white points are kept.
            reset_all_curves();
            refresh_curves_preview();
            curves_redraw_item(kCurvesItemGraph);
            // Only the controls now on show are brought up to date. Those of another mode are
            // refreshed by curves_set_mode when it is chosen.
            if (settings.mode == kCurveModePoints)
                curves_fill_point_fields();
            if (settings.mode == kCurveModeBrightnessContrast)
                curves_sync_tone_sliders();
            break;
        case kCurvesItemWidth:
            curves_track_slider(g_curves.width_slider);
            break;
        case kCurvesItemAuto:
            curves_auto();
            break;
        case kCurvesItemBlack:
        case kCurvesItemWhite:
            curves_point_button(item == kCurvesItemWhite);
            break;
        case kCurvesItemDisplay:
            // The read-out is redrawn along with the button, since the same setting decides
            // between levels and percent there.
            settings.show_levels = !settings.show_levels;
            curves_redraw_item(kCurvesItemDisplay);
            curves_redraw_item(kCurvesItemReadout);
            break;
        case kCurvesItemContrast:
            curves_track_slider(g_curves.contrast_slider);
            break;
        case kCurvesItemBrightness:
            curves_track_slider(g_curves.brightness_slider);
            break;
        default:
            // Swatches and point fields are recognised by their ranges. An item of 0 or less
            // closes the dialog like Cancel, and other items are ignored.
            if (item >= kCurvesItemSwatchFirst && item < kCurvesItemSwatchFirst + kCurveChannels)
                curves_select_channel(int16_t(item - kCurvesItemSwatchFirst));
            else if (item >= kCurvesItemFieldFirst && item <= kCurvesItemLast)
                curves_points_edited();
            else if (item <= 0)
                return false;
            break;
        }
    }
}

} // namespace

void correct_colors(int16_t)
{
    DocumentRecord* document = g_front_document;
    if (document == nullptr || color_correction_tables() == nullptr)
        return;
    EffectFrame scope;
    // Asked before the dialog opens, so it does not appear when there is no area to work on.
    if (!effect_frame_scope(document, EffectFrameCommit::kAsk, &scope))
        return;
    // Every run starts from straight curves and identity tables, so no earlier correction carries
    // over.
    reset_all_curves();
    identity_color_tables();
    const bool ok = curves_run_dialog();
    if (!ok) {
        // Back to the identity: the preview goes.
        reset_all_curves();
        // Composes the straight curves and renders the view once more, which takes the preview off
        // the screen.
        refresh_curves_preview();
        return;
    }
    // When applying fails, the cancel flag is cleared so that it does not reach the next
    // operation. The tables return to the identity and the window is redrawn without the preview.
    if (!apply_color_tables(kCorrectColorsUndoLabel)) {
        user_cancelled = 0;
        identity_color_tables();
        redraw_document_window(document);
        return;
    }
    // Reached only after the tables were applied, so a cancelled dialog is not recorded.
    record_correct_colors();
    reset_color_adjust_sliders();
    // The whole picture, given as top, left, bottom, right.
    picture_invalidate_rect(document, OktRect{0, 0, document->height, document->width});
}

void bind_correct_colors_commands()
{
    // The command opens the same dialog and answers true even when the user cancels it.
    bind_command_routine("correct_colors", [](const CommandCall&) {
        correct_colors(0);
        return true;
    });
}
