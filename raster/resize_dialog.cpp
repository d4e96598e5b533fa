// The Resize dialog (62): the new width and height in a chosen unit, the
// resolution, and whether the pixel count stays (only the resolution then
// changes). OK ends in a resize step, a resolution step, or nothing.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/resize_image.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/dialog_units.h"
#include "shell/front_document.h"
#include "shell/menu_state.h"
#include "shell/popup_binding.h"
#include "toolkit/system_services.h"

namespace {

// The numbering is relied on by arithmetic: width and height are reached as kResizeItemWidth +
// axis (0 or 1), the three unit popups and their labels as the first of each run plus an index of
// 0 to 2, and each group's caption as the group's item plus 1. Renumbering an item means keeping
// these runs consecutive.
enum : int16_t {
    kResizeItemWidth = 3,
    kResizeItemHeight = 4,
    kResizeItemResolution = 5,
    kResizeItemWidthUnit = 6,
    kResizeItemHeightUnit = 7,
    kResizeItemResolutionUnit = 8,
    kResizeItemWidthLabel = 9,
    kResizeItemResolutionLabel = 11,
    kResizeItemKeepPixels = 12,
    kResizeItemCurrentSize = 13,
    kResizeItemNewSize = 14,
    kResizeItemCurrentGroup = 15, // its caption is item 16
    kResizeItemNewGroup = 17,     // its caption is item 18
};

constexpr double kResizeCentimetresPerInch = 2.54;
// Half-width of the band around 1 in which resize_dialog does not resample: 0.9995 falls inside
// it, 1.002 does not.
constexpr double kResizeNearOne = 0.001;
constexpr int16_t kResizePerInch = 1;
constexpr int16_t kResizePerCentimetre = 2;

// Appends to a string whose first byte is its length. What does not fit in 255 characters is
// dropped: with 250 present and 8 to add, 5 are copied and the length becomes 255.
void resize_append_counted(uint8_t* text, const uint8_t* more, int32_t count)
{
    const int32_t room = 255 - text[0];
    const int32_t n = count < room ? count : room;
    std::memcpy(text + 1 + text[0], more, size_t(n));
    text[0] = uint8_t(text[0] + n);
}

// The live state of the dialog: the document's size, the new size in
// pixels and the resolution in pixels per inch.
struct ResizeDialogState {
    OktDialogRecord* dialog = nullptr;
    double width = 0, height = 0;         // current pixels
    // Kept as unrounded reals, so converting to another unit and back does not lose fractions of a
    // pixel.
    double new_width = 0, new_height = 0; // pixels
    // Stays per inch whichever unit the popup shows; conversion happens only when the field is
    // read or written.
    double resolution = 72;               // per inch
    // Chosen units of width, height and resolution, in that order. The popups are bound to the
    // addresses of these elements.
    int16_t units[3] = {kUnitPixels, kUnitPixels, kResizePerInch};
    // Units in which the text of the two size fields is currently written. After a popup choice
    // these lag behind `units` until show_size rewrites the field, so typed text must be read with
    // these.
    int16_t shown_units[2] = {kUnitPixels, kUnitPixels};
    bool keep_pixels = false;
    PopupBinding popups[3];

    OktHandle text(int16_t item) const { return dialog_item_handle(dialog, item); }
    double reference(int axis) const { return axis == 0 ? width : height; }
    double current(int axis) const { return axis == 0 ? width : height; }
    // Returns a reference, so callers store a new side through it as well as read it.
    double& fresh(int axis) { return axis == 0 ? new_width : new_height; }
    // Rewrites one size field from the stored pixels and notes the unit used. Both belong
    // together: text in one unit with another noted would be misread by the next edit or by OK.
    void show_size(int axis)
    {
        const int16_t unit = units[axis];
        dialog_item_set_real(text(int16_t(kResizeItemWidth + axis)),
                             pixels_to_units(fresh(axis), unit, resolution, reference(axis)),
                             unit == kUnitPixels ? 1 : 0);
        shown_units[axis] = unit;
    }
    void show_resolution()
    {
        // 72 per inch shows as about 28.35 per centimetre.
        const double shown = units[2] == kResizePerInch ? resolution : resolution / kResizeCentimetresPerInch;
        dialog_item_set_real(text(kResizeItemResolution), shown, 0);
    }
    void show_keep()
    {
        if (OktControl* box = dialog_item_control(dialog, kResizeItemKeepPixels))
            OktSetControlValue(box, keep_pixels ? 1 : 0);
    }
    void show_sizes_text()
    {
        for (int16_t item : {kResizeItemCurrentSize, kResizeItemNewSize}) {
            uint8_t line[256];
            const bool now = item == kResizeItemCurrentSize;
            // The list string serves as the start of the line; resize_dialog_size_text then
            // appends the amount and its unit to it.
            OktGetIndString(line, kGeneralMessagesList, now ? kResizeCurrentSizeText : kResizeNewSizeText);
            resize_dialog_size_text(line, now ? width : new_width, now ? height : new_height);
            OktSetDialogItemText(text(item), line);
        }
    }
    // A size field was typed into: the other side follows the proportions,
    // or with the pixel count kept, the resolution follows the size.
    void size_edited(int axis)
    {
        // A field that yields no number leaves the state and the other fields as they were.
        double value = 0;
        if (!dialog_item_get_real_in_range(text(int16_t(kResizeItemWidth + axis)), &value, 1, 0))
            return;
        const int16_t unit = shown_units[axis];
        const bool by_pixels = unit == kUnitPixels || unit == kUnitPercent;
        // A pixel or percent entry that asks for a different pixel count contradicts the kept
        // count, so the box is switched off and the entry is handled as a proportional resize. At
        // 800 pixels wide, typing 801 or 50 percent does this; the half pixel of tolerance lets a
        // rounded display of the same size pass.
        if (keep_pixels && by_pixels &&
            std::fabs(units_to_pixels(value, unit, resolution, reference(axis)) - current(axis)) > 0.5) {
            keep_pixels = false;
            show_keep();
        }
        if (keep_pixels) {
            // For a unit of length, converting at one pixel per inch gives the length in inches,
            // and pixels divided by inches is the resolution: 720 pixels typed as 10 inches give
            // 72. A zero length leaves the resolution alone, which avoids dividing by zero.
            const double per_unit = units_to_pixels(value, unit, 1.0, reference(axis));
            if (per_unit > 0)
                resolution = current(axis) / per_unit;
            show_resolution();
            // The other side keeps its pixels but has a new length at the new resolution. The
            // field being typed into is not rewritten.
            show_size(1 - axis);
            return;
        }
        fresh(axis) = units_to_pixels(value, unit, resolution, reference(axis));
        // The proportion comes from the document's own sides, not from the previous entry, so
        // errors do not build up over repeated edits: in an 800 by 600 picture, a width of 400
        // gives a height of 300.
        fresh(1 - axis) = fresh(axis) * current(1 - axis) / current(axis);
        show_size(1 - axis);
    }
    // With the pixel count kept, the pixels stand and the lengths are shown anew. Otherwise the
    // typed sizes stand and their pixels are worked out again: 5 inches go from 360 pixels at 72
    // per inch to 720 at 144.
    void resolution_edited()
    {
        double value = 0;
        if (!dialog_item_get_real_in_range(text(kResizeItemResolution), &value, 1, 0) || !(value > 0))
            return;
        resolution = units[2] == kResizePerInch ? value : value * kResizeCentimetresPerInch;
        if (keep_pixels) {
            show_size(0);
            show_size(1);
            return;
        }
        for (int axis = 0; axis < 2; ++axis) {
            double shown = 0;
            // Read in the shown unit, as the text was written; a side that cannot be read keeps
            // its earlier pixels.
            if (dialog_item_get_real_in_range(text(int16_t(kResizeItemWidth + axis)), &shown, 1, 0))
                fresh(axis) = units_to_pixels(shown, shown_units[axis], resolution, reference(axis));
        }
    }
};

bool resize_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    return standard_dialog_filter(dialog, event, item);
}

// OK: every field in 0.2 .. 10000 and no side beyond 32767; false keeps the
// dialog open. The factor comes out, or 1 with the pixel count kept.
bool resize_accept(ResizeDialogState& d, double* factor)
{
    // The fields are read again here, so the result rests on the text at the moment of OK and not
    // on the last edit handled.
    double w = 0, h = 0, r = 0;
    if (!dialog_item_get_real_in_range(d.text(kResizeItemWidth), &w, kResizeDialogMinimum,
                                       kResizeDialogMaximum) ||
        !dialog_item_get_real_in_range(d.text(kResizeItemHeight), &h, kResizeDialogMinimum,
                                       kResizeDialogMaximum) ||
        !dialog_item_get_real_in_range(d.text(kResizeItemResolution), &r, kResizeDialogMinimum,
                                       kResizeDialogMaximum))
        return false;
    // Must precede the conversions below, which turn lengths into pixels at this resolution.
    d.resolution = d.units[2] == kResizePerInch ? r : r * kResizeCentimetresPerInch;
    if (d.keep_pixels) {
        *factor = 1.0;
        return true;
    }
    // The two sides are merged into one factor, the square root of the ratio of areas, so the
    // resize is always uniform. From 800 by 600 to 400 by 300 it is sqrt(120000 / 480000) = 0.5.
    const double nw = units_to_pixels(w, d.shown_units[0], d.resolution, d.width);
    const double nh = units_to_pixels(h, d.shown_units[1], d.resolution, d.height);
    // Written as a negated test so that a side that is not a number is refused too.
    if (!(nw <= kResizeLargestSide && nh <= kResizeLargestSide)) {
        (void)alert_message(kAlertResizeTooLarge);
        return false;
    }
    *factor = std::sqrt(nw * nh / (d.width * d.height));
    return true;
}

// Fills the state from the document before binding the popups and showing the fields, since both
// use the units and sizes set here.
void resize_open_items(ResizeDialogState& d, const DocumentRecord& document)
{
    OktDialogRecord* dialog = d.dialog;
    d.width = d.new_width = document.width;
    d.height = d.new_height = document.height;
    // A document without a positive resolution is treated as 72 per inch, which keeps later
    // divisions by it valid.
    d.resolution = document.resolution > 0 ? document.resolution : 72.0;
    for (int i = 0; i < 3; ++i) {
        const int16_t kept = document.unit_codes[i];
        const int16_t last = i < 2 ? int16_t(kUnitPercent) : kResizePerCentimetre;
        const int16_t first = i < 2 ? int16_t(kUnitPixels) : kResizePerInch;
        // A stored unit code outside the popup's range falls back to pixels, or to per inch for
        // the resolution.
        d.units[i] = kept >= 1 && kept <= last ? kept : first;
    }
    OktSetDialogItem(dialog, kResizeItemCurrentGroup, kOktUserItem | kOktItemDisable,
                     &resize_dialog_item_proc, nullptr);
    OktSetDialogItem(dialog, kResizeItemNewGroup, kOktUserItem | kOktItemDisable, &resize_dialog_item_proc,
                     nullptr);
    OktHideDialogItem(dialog, int16_t(kResizeItemCurrentGroup + 1));
    OktHideDialogItem(dialog, int16_t(kResizeItemNewGroup + 1));
    const int16_t menus[3] = {kMenuResizeWidthUnits, kMenuResizeHeightUnits, kMenuResizeResolutionUnits};
    // The bindings receive addresses inside `d`, so the state must stay in place until
    // resize_run_dialog disposes of them.
    for (int i = 0; i < 3; ++i)
        dialog_popup_bind(&d.popups[i], OktCurResFile(), dialog, kDialogResize,
                          int16_t(kResizeItemWidthUnit + i), int16_t(kResizeItemWidthLabel + i), menus[i],
                          nullptr, &d.units[i], nullptr, true, true);
    d.show_resolution();
    d.show_size(0);
    d.show_size(1);
    d.show_keep();
    d.show_sizes_text();
    OktSelectDialogItemText(dialog, kResizeItemWidth, 0, 32767);
}

// Runs the dialog; true with the factor and the new resolution on OK.
bool resize_run_dialog(DocumentRecord& document, double* factor, double* resolution)
{
    // The document is touched only after OK, and then only its unit codes; the factor and
    // resolution go back to the caller to apply. Past the opening of the dialog, every way out of
    // the loop runs the same teardown.
    OktInitCursor();
    ResizeDialogState d;
    d.dialog = open_dialog(kDialogResize, nullptr, kOktDialogInFront);
    if (d.dialog == nullptr) {
        (void)alert_message(kAlertResizeNoStep);
        return false;
    }
    resize_open_items(d, document);
    disable_menus_for_modal(true);
    OktShowWindow(d.dialog);
    draw_default_button_ring(d.dialog);
    int16_t saved_script = 0;
    const bool roman = keyboard_script_to_roman(saved_script);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        OktModalDialog(&resize_dialog_filter, &item);
        if (item == kItemOk) {
            // A refused OK leaves the loop running with the typed text intact.
            if (resize_accept(d, factor)) {
                accepted = true;
                break;
            }
        } else if (item == kItemCancel || item <= 0) {
            break;
        } else if (item == kResizeItemWidth || item == kResizeItemHeight) {
            d.size_edited(item - kResizeItemWidth);
        } else if (item == kResizeItemResolution) {
            d.resolution_edited();
        } else if (item >= kResizeItemWidthUnit && item <= kResizeItemResolutionUnit) {
            const int index = item - kResizeItemWidthUnit;
            // Only the display changes with a unit: the stored pixels and resolution stay the same
            // and are written in the new unit.
            if (popup_item_click(&d.popups[index])) {
                if (index < 2)
                    d.show_size(index);
                else
                    d.show_resolution();
            }
        } else if (item == kResizeItemKeepPixels) {
            d.keep_pixels = !d.keep_pixels;
            // Switching the box on drops any new size entered and returns to the document's
            // pixels, in line with the factor of 1 that resize_accept then gives.
            if (d.keep_pixels) {
                d.new_width = d.width;
                d.new_height = d.height;
                d.show_size(0);
                d.show_size(1);
            }
            d.show_keep();
        }
        d.show_sizes_text();
    }
    if (roman)
        keyboard_script_restore(saved_script);
    if (accepted) {
        for (int i = 0; i < 3; ++i)
            document.unit_codes[i] = d.units[i];
        *resolution = d.resolution;
    }
    // The bindings and popups go before the dialog they belong to.
    for (PopupBinding& binding : d.popups)
        popup_binding_dispose(&binding);
    dialog_dispose_popups(d.dialog);
    OktDisposeDialog(d.dialog);
    disable_menus_for_modal(false);
    return accepted;
}

} // namespace

// Counts 4 bytes a pixel and rounds up, in megabytes only above 1048576 bytes. 800 by 600 is
// 1920000 bytes and gives 2 megabytes; 512 by 512 is exactly the limit and gives 1024 kilobytes.
void resize_dialog_size_text(uint8_t* text, double width, double height)
{
    const double bytes = std::fabs(width * height * 4.0);
    const bool large = bytes > double(0x100000);
    const double amount = std::ceil(bytes / (large ? 1048576.0 : 1024.0));
    char digits[32];
    const int n = std::snprintf(digits, sizeof digits, "%.0f", amount);
    resize_append_counted(text, reinterpret_cast<const uint8_t*>(digits), n);
    uint8_t unit[256];
    OktGetIndString(unit, kGeneralMessagesList, large ? kResizeMegabytesText : kResizeKilobytesText);
    // The first byte of the list string is its length, so the copy starts after it.
    resize_append_counted(text, unit + 1, unit[0]);
}

void resize_dialog_item_proc(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    draw_dialog_group_box(dialog, OktPoint{box.top, box.left}, OktPoint{box.bottom, box.right}, item, true);
}

void resize_dialog()
{
    DocumentRecord* document = front_document();
    if (document == nullptr || document->frame_stack != nullptr)
        return;
    double factor = 1.0;
    const double before = document->resolution;
    double resolution = before;
    if (!resize_run_dialog(*document, &factor, &resolution))
        return;
    // The document stores a single float, so the comparison is made at that precision; otherwise
    // digits lost in storing would count as a change.
    if (float(resolution) != document->resolution) {
        document->resolution = float(resolution);
        document->changed = 1;
        update_menus();
    }
    // No resampling this close to 1. A factor of exactly 1, as with the pixel count kept, goes on
    // to the resolution's undo step; one merely near it, such as 1.0005, gets an alert.
    if (factor > 1.0 - kResizeNearOne && factor < 1.0 + kResizeNearOne) {
        if (factor != 1.0) {
            (void)alert_message(kAlertResizeNearlyOne);
            return;
        }
        if (undo_begin(document, kResolutionUndoKind, kResizeUndoLabel))
            undo_newest_record()->saved_resolution = before;
        return;
    }
    // resize_document_command suppresses recording while it works and restores it before
    // returning, so the resize is recorded here, once, and only if it succeeded.
    if (resize_document_command(factor))
        record_resize_image(factor);
}

// The routine reports true even when the dialog was cancelled or no document was open.
void bind_resize_image_commands()
{
    bind_command_routine("resize_dialog", [](const CommandCall&) {
        resize_dialog();
        return true;
    });
}
