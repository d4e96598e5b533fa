// shell/grid_dialog.cpp: the grid options dialog (102): the kind, both
// spacings and the thickness each in a unit of its own, and the line and
// background colours. It edits the overlay's settings or Grid Paper's.
#include "shell/grid.h"

#include "platform/okt_colorpicker.h"
#include "platform/okt_colors.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_input.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/dialog_units.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/popup_binding.h"
#include "toolkit/system_services.h"

namespace {

// Runs the modal grid options dialog on a working copy and writes the caller's settings only when
// OK passes every range check. open_grid_items loads the copy, the loop in grid_options_dialog
// sends each hit to the field, pop-up or swatch code, and accept_grid_dialog stores the result.
// Sizes are kept in pixels and only written out in a unit: the pop-ups change units, while
// shown_units tells which unit the text is still in, and the difference between them triggers a
// conversion. The swatch callback receives no run data, so it finds the run through g_grid_dialog.
enum : int16_t {
    kGridItemOk = 1,
    kGridItemCancel = 2,
    kGridItemKind = 3,
    // The text, unit and label items come in threes in the same order, so one index from 0 to 2 is
    // added to each first number: index 2 is text 6, pop-up 9 and label 14.
    kGridItemSpacingX = 4, // 5 vertical spacing, 6 thickness
    kGridItemUnitsX = 7,   // 8, 9
    kGridItemLineSwatch = 10,
    kGridItemBackgroundSwatch = 11,
    kGridItemLabelX = 12, // 13, 14
    kGridItemLinesGroup = 15,
    kGridItemLinesCaption = 16,
    kGridItemColorsGroup = 17,
    kGridItemColorsCaption = 18,
};
constexpr int16_t kGridKindMenu = 120;
// The first of three menus in a row; field i uses menu 117 + i.
constexpr int16_t kGridFirstUnitMenu = 117;
constexpr int16_t kGridLinePrompt = 396;
constexpr int16_t kGridBackgroundPrompt = 397;
constexpr double kGridDefaultResolution = 72.0;
// Slightly under one pixel, so a size of 1 pixel is still accepted after a small loss in unit
// conversion.
constexpr double kGridLeastPixels = 0.9;
constexpr double kGridMostSpacingPixels = 16383.0;
constexpr double kGridMostThicknessPixels = 0.1 * 16383.0;

// The live state of one run.
struct GridDialog {
    OktDialogRecord* dialog = nullptr;
    int16_t kind = kGridLines;
    int16_t units[3] = {};       // the pop-ups' variables
    int16_t shown_units[3] = {}; // the units the fields are written in
    double pixels[3] = {};       // spacing x, spacing y, thickness in pixels
    uint32_t colors[2] = {};     // line, background
    double resolution = kGridDefaultResolution;
    // The bindings hold the addresses of kind and units in this same object, so it must stay in
    // place until they are disposed.
    PopupBinding popups[4]; // kind, then the three units

    OktHandle text(int index) const { return dialog_item_handle(dialog, int16_t(kGridItemSpacingX + index)); }
    void show(int index)
    {
        const int16_t unit = units[index];
        // The field's own pixels are also the reference for percent, so a percent field is written
        // as 100. In inches at a resolution of 72, 36 pixels are written as 0.5.
        dialog_item_set_real(text(index), pixels_to_units(pixels[index], unit, resolution, pixels[index]),
                             unit == kUnitPixels ? 1 : 0);
        // Set only once the text is written, so it matches what the field holds.
        shown_units[index] = unit;
    }
    // The field back into pixels; a percent field is left as the pixels it
    // refers to.
    void read_back(int index)
    {
        // Storing the result would change the reference and apply the percentage again at each
        // read: 50 percent of 24 would give 12, then 6.
        if (shown_units[index] == kUnitPercent)
            return;
        pixels[index] =
            units_to_pixels(dialog_item_get_real(text(index)), shown_units[index], resolution, 0.0);
    }
};

GridDialog* g_grid_dialog = nullptr; // the run whose swatches draw

void draw_grid_swatch(OktDialogRecord* dialog, int16_t item)
{
    if (g_grid_dialog == nullptr)
        return;
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    OktInsetRect(&box, 1, 1);
    const uint32_t color = g_grid_dialog->colors[item == kGridItemLineSwatch ? 0 : 1];
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 128
    // becomes 32896.
    const OktRGBColor paint{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                            uint16_t((color & 0xFF) * 257)};
    OktRGBForeColor(&paint);
    OktPaintRect(&box);
    const OktRGBColor black{};
    OktRGBForeColor(&black);
    OktFrameRect(&box);
}

void draw_grid_group(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    // OktPoint takes the vertical coordinate first, hence top before left.
    draw_dialog_group_box(dialog, OktPoint{box.top, box.left}, OktPoint{box.bottom, box.right}, item, true);
}

void redraw_grid_swatch(OktDialogRecord* dialog, int16_t item)
{
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    // draw_grid_swatch draws in whatever port is current. This call comes from the event loop and
    // not from the dialog's own drawing, so the port is set here and restored after.
    OktSetPort(OktGetDialogPort(dialog));
    draw_grid_swatch(dialog, item);
    OktSetPort(saved);
}

bool grid_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    if (standard_dialog_filter(dialog, event, item))
        return true;
    // Events that do not belong to the dialog go to the general modal dispatch; when that returns
    // false, the dialog ends as if Cancel had been hit.
    if (!OktIsDialogEvent(event) && !modal_event_dispatch(event, dialog, nullptr, nullptr)) {
        *item = kGridItemCancel;
        return true;
    }
    return false;
}

void pick_grid_color(GridDialog& d, int index)
{
    uint8_t prompt[256];
    OktGetIndString(prompt, kGeneralMessagesList, index == 0 ? kGridLinePrompt : kGridBackgroundPrompt);
    const uint32_t color = d.colors[index];
    const OktRGBColor in{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                         uint16_t((color & 0xFF) * 257)};
    OktRGBColor out{};
    // Leaving the picker without a choice keeps the old colour and skips the redraw.
    if (!OktGetColor(OktPoint{0, 0}, prompt, &in, &out))
        return;
    // Dividing by 257 undoes the widening exactly, 32896 back to 128; 16-bit values in between
    // round down.
    d.colors[index] =
        (uint32_t(out.red / 257) << 16) | (uint32_t(out.green / 257) << 8) | uint32_t(out.blue / 257);
    redraw_grid_swatch(d.dialog, int16_t(index == 0 ? kGridItemLineSwatch : kGridItemBackgroundSwatch));
}

// A unit pop-up changed: the field keeps its size, written in the new unit;
// percent starts at 100 of what the field held.
void convert_grid_field(GridDialog& d, int index)
{
    // Choosing the unit already shown must not rewrite the text, which in percent would reset an
    // edited value to 100.
    if (d.units[index] == d.shown_units[index])
        return;
    // read_back skips percent fields, so the percentage is applied here, on leaving the unit: 50
    // typed over a reference of 24 pixels becomes 12 pixels, which show then writes in the new
    // unit.
    if (d.shown_units[index] == kUnitPercent)
        d.pixels[index] =
            units_to_pixels(dialog_item_get_real(d.text(index)), kUnitPercent, d.resolution, d.pixels[index]);
    else
        d.read_back(index);
    d.show(index);
    OktSelectDialogItemText(d.dialog, int16_t(kGridItemSpacingX + index), 0, 32767);
}

// OK: each field read in its unit within its range; false keeps the dialog open.
bool accept_grid_dialog(GridDialog& d, GridSettings* settings)
{
    const double most[3] = {kGridMostSpacingPixels, kGridMostSpacingPixels, kGridMostThicknessPixels};
    double read[3] = {};
    for (int i = 0; i < 3; ++i) {
        const int16_t unit = d.shown_units[i];
        const double reference = d.pixels[i];
        // The limits are converted to the field's unit so they compare with what was typed. For
        // percent they depend on the reference: with 24 pixels the least is 0.9 / 24, or 3.75
        // percent.
        const double low = pixels_to_units(kGridLeastPixels, unit, d.resolution, reference);
        const double high = pixels_to_units(most[i], unit, d.resolution, reference);
        double value = 0;
        // A refused field returns before any setting is written, so fields already read leave no
        // partial change behind.
        if (!dialog_item_get_real_in_range(d.text(i), &value, low, high))
            return false;
        read[i] = units_to_pixels(value, unit, d.resolution, reference);
    }
    // The offsets are not among the dialog's fields and keep the caller's values.
    settings->spacing_x = float(read[0]);
    settings->spacing_y = float(read[1]);
    settings->thickness = float(read[2]);
    settings->units_x = d.shown_units[0];
    settings->units_y = d.shown_units[1];
    settings->units_thickness = d.shown_units[2];
    settings->line_color = d.colors[0];
    settings->background_color = d.colors[1];
    settings->kind = d.kind;
    settings->transparent = 0;
    return true;
}

void open_grid_items(GridDialog& d, const GridSettings& settings)
{
    OktDialogRecord* dialog = d.dialog;
    const DocumentRecord* document = front_document();
    // Without a front document, or with a resolution that is not positive, physical units are
    // converted at 72.
    d.resolution = document != nullptr && document->resolution > 0.0f ? double(document->resolution)
                                                                      : kGridDefaultResolution;
    // An unknown kind, such as 0 or 7, opens as lines, and OK then stores that choice.
    d.kind = settings.kind >= kGridLines && settings.kind <= kGridDots ? settings.kind : int16_t(kGridLines);
    d.pixels[0] = settings.spacing_x;
    d.pixels[1] = settings.spacing_y;
    d.pixels[2] = settings.thickness;
    d.colors[0] = settings.line_color & 0x00FFFFFFu;
    d.colors[1] = settings.background_color & 0x00FFFFFFu;
    for (int i = 0; i < 3; ++i) {
        // The fields open in the unit from the general preferences; the units stored in the
        // settings are written on OK but not read here.
        d.units[i] = general_prefs_unit_setting();
        d.show(i);
    }
    // The swatches stay enabled so that clicks reach the loop, while the group boxes below are
    // disabled and only draw.
    OktSetDialogItem(dialog, kGridItemLineSwatch, kOktUserItem, &draw_grid_swatch, nullptr);
    OktSetDialogItem(dialog, kGridItemBackgroundSwatch, kOktUserItem, &draw_grid_swatch, nullptr);
    OktSetDialogItem(dialog, kGridItemLinesGroup, kOktUserItem | kOktItemDisable, &draw_grid_group, nullptr);
    OktSetDialogItem(dialog, kGridItemColorsGroup, kOktUserItem | kOktItemDisable, &draw_grid_group, nullptr);
    OktHideDialogItem(dialog, kGridItemLinesCaption);
    OktHideDialogItem(dialog, kGridItemColorsCaption);
    // Bound after kind and units have their starting values, since the pop-ups work on those
    // variables directly.
    dialog_popup_bind(&d.popups[0], OktCurResFile(), dialog, kGridOptionsDialog, kGridItemKind, -1,
                      kGridKindMenu, nullptr, &d.kind, nullptr, true, true);
    for (int i = 0; i < 3; ++i)
        dialog_popup_bind(&d.popups[i + 1], OktCurResFile(), dialog, kGridOptionsDialog,
                          int16_t(kGridItemUnitsX + i), int16_t(kGridItemLabelX + i),
                          int16_t(kGridFirstUnitMenu + i), nullptr, &d.units[i], nullptr, true, true);
    OktSelectDialogItemText(dialog, kGridItemSpacingX, 0, 32767);
}

} // namespace

bool grid_options_dialog(GridSettings* settings)
{
    if (settings == nullptr)
        return false;
    OktInitCursor();
    GridDialog d;
    d.dialog = open_dialog(kGridOptionsDialog, nullptr, kOktDialogInFront);
    // Returning here needs no cleanup: the menus are still enabled and g_grid_dialog is not set.
    if (d.dialog == nullptr)
        return false;
    // Set before the window is shown, because the swatch callback draws nothing without it.
    g_grid_dialog = &d;
    open_grid_items(d, *settings);
    disable_menus_for_modal(true);
    OktShowWindow(d.dialog);
    draw_default_button_ring(d.dialog);
    OktKeyScript(0);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(&grid_dialog_filter, &item);
        if (item == kGridItemOk) {
            // When a field is out of range the loop simply goes on, with the dialog still open.
            if (accept_grid_dialog(d, settings)) {
                accepted = true;
                break;
            }
        } else if (item == kGridItemCancel || item == 0) {
            break;
        } else if (item >= kGridItemSpacingX && item < kGridItemSpacingX + 3) {
            OktKeyScript(0);
            // Each hit in a text field brings its pixels up to date with the text, except in
            // percent.
            d.read_back(item - kGridItemSpacingX);
        } else if (item == kGridItemKind) {
            (void)popup_item_click(&d.popups[0]);
        } else if (item >= kGridItemUnitsX && item < kGridItemUnitsX + 3) {
            const int index = item - kGridItemUnitsX;
            // The unit bindings start at 1, after the kind's. A field is converted only when the
            // pop-up reports a change.
            if (popup_item_click(&d.popups[index + 1]))
                convert_grid_field(d, index);
        } else if (item >= kGridItemLabelX && item < kGridItemLabelX + 3) {
            // A hit on a label selects the text of its field: label 13 leads to item 5.
            OktSelectDialogItemText(d.dialog, int16_t(item - kGridItemLabelX + kGridItemSpacingX), 0, 32767);
        } else if (item == kGridItemLineSwatch || item == kGridItemBackgroundSwatch) {
            pick_grid_color(d, item == kGridItemLineSwatch ? 0 : 1);
        }
    }
    OktKeyScript(0);
    // The bindings go first, while the dialog they were made for still exists.
    for (PopupBinding& binding : d.popups)
        popup_binding_dispose(&binding);
    dialog_dispose_popups(d.dialog);
    OktDisposeDialog(d.dialog);
    // The pointer refers to a local object, so it must be cleared before this function returns.
    g_grid_dialog = nullptr;
    // Matches the call made before the loop; both OK and Cancel come through here.
    disable_menus_for_modal(false);
    return accepted;
}
