/*
 * Runs the modal New dialog and turns its text fields into a canvas size in pixels, a resolution
 * per inch, a paper colour and a picture or movie choice. The start values go into the items, a
 * loop answers each item hit, and OK reads all the fields again before anything reaches the caller
 * or the preferences. `NewDialog` holds the state of one run, while the paper colour and the Tab
 * flag are globals because the draw procedure and the event filter get no pointer to it. Sizes
 * pass through pixels whenever their unit changes, so the resolution field has to be filled before
 * a size is shown or read.
 */
#include "shell/new_document_dialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/okt_colorpicker.h"
#include "platform/okt_colors.h"
#include "platform/okt_controls.h"
#include "platform/okt_cursors.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_input.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_numbers.h"
#include "shell/dialog_placement.h"
#include "shell/dialog_support.h"
#include "shell/dialog_units.h"
#include "shell/general_prefs.h"
#include "shell/loop_services.h"
#include "shell/menu_state.h"
#include "shell/modal_dispatch.h"
#include "shell/new_document_settings.h"
#include "shell/popup_binding.h"
#include "shell/settings_resources.h"
#include "toolkit/system_services.h"

namespace {

// The width, height and resolution pop-ups take menus 105, 106 and 107 in that order.
constexpr int16_t kNewUnitMenuFirst = 105;
constexpr int16_t kSizeCaptionText = 522;
constexpr int16_t kKilobytesText = 83;
constexpr int16_t kMegabytesText = 84;
constexpr int16_t kPaperPromptText = 86;
constexpr int16_t kMovieRefusedText = 545;
constexpr int16_t kSizeOutOfRangeText = 713;
// 262144 pixels at 4 bytes each are exactly 1048576 bytes, so the amount in K never passes 1024
// before the megabyte form takes over.
constexpr int64_t kKilobyteLimit = 0x40000; // pixels below which the size shows in K
constexpr double kNewCentimetresPerInch = 2.54;
constexpr double kInchesPerCentimetreShown = 0.3937;
// Passed to `OktHiliteControl` to dim a control; 0 makes it active again.
constexpr int16_t kNewDialogControlInactive = 255;

// The paper colour the swatch shows while the dialog runs.
uint32_t g_new_paper_color = 0;
// Whether the last key the dialog saw was Tab: it moves into the frames
// field without choosing a movie, as a key typed there does.
bool g_new_tab_pressed = false;

OktRect new_dialog_item_box(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    return box;
}

// Serves as the draw procedure of the paper item and is also called directly after a colour is
// picked. It draws into the current port, so a direct caller sets the dialog's port first.
void draw_paper_swatch(OktDialogRecord* dialog, int16_t item)
{
    OktRect box = new_dialog_item_box(dialog, item);
    OktInsetRect(&box, 1, 1);
    // Multiplying by 257 repeats the byte in both halves of the 16-bit component: 0x80 becomes
    // 0x8080 and 0xFF becomes 0xFFFF, so full white stays full white.
    const OktRGBColor paper{uint16_t(((g_new_paper_color >> 16) & 0xFF) * 257),
                            uint16_t(((g_new_paper_color >> 8) & 0xFF) * 257),
                            uint16_t((g_new_paper_color & 0xFF) * 257)};
    OktRGBForeColor(&paper);
    OktPaintRect(&box);
    // The black set for the frame also stays behind as the foreground colour, so the paper colour
    // does not leak into what is drawn next.
    const OktRGBColor black{};
    OktRGBForeColor(&black);
    OktFrameRect(&box);
}

void draw_new_dialog_group(OktDialogRecord* dialog, int16_t item)
{
    const OktRect box = new_dialog_item_box(dialog, item);
    draw_dialog_group_box(dialog, OktPoint{box.top, box.left}, OktPoint{box.bottom, box.right}, item, true);
}

// Redraws a group at once, outside the dialog's own drawing, and so has to select the dialog's
// port itself and put the caller's back.
void redraw_new_dialog_group(OktDialogRecord* dialog, int16_t group)
{
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(dialog));
    draw_new_dialog_group(dialog, group);
    OktSetPort(saved);
}

// The live state of the dialog.
struct NewDialog {
    OktDialogRecord* dialog = nullptr;
    int16_t units[3] = {};       // the pop-ups' variables: width, height, resolution unit
    // Lags behind `units` between a pop-up's change and the rewriting of its field, so that the
    // old text can still be read in the unit it was written in.
    int16_t shown_units[2] = {}; // the units the size fields are written in
    // Set once at opening and not moved by later edits: percentages stay relative to the size the
    // dialog opened with.
    double reference[2] = {};    // the sizes "percent" refers to, in pixels
    // Each is bound to the address of its entry in `units`, so this structure has to stay in place
    // until the bindings are disposed.
    PopupBinding popups[3];
    bool movie_offered = false;

    OktHandle text(int16_t item) const { return dialog_item_handle(dialog, item); }
    // Reads the field in the unit the pop-up has now: 100 per centimetre gives 254 per inch.
    // Changing that pop-up leaves the number as typed, so the same text then stands for another
    // density.
    double resolution_per_inch() const
    {
        const double value = dialog_item_get_real(text(kNewItemResolution));
        return units[2] == 1 ? value : value * kNewCentimetresPerInch;
    }
    // Axis 0 is the width and 1 the height. The text is read by `shown_units`, not `units`,
    // because the pop-up may already hold the next unit. The result is not rounded.
    double size_pixels(int axis) const
    {
        const double value = dialog_item_get_real(text(int16_t(kNewItemWidth + axis)));
        return units_to_pixels(value, shown_units[axis], resolution_per_inch(), reference[axis]);
    }
    // Writes the size in the pop-up's current unit and then records that unit as the shown one.
    // Writing the text without that record would make the next `size_pixels` read it in the wrong
    // unit.
    void show_size(int axis, double pixels)
    {
        const int16_t unit = units[axis];
        dialog_item_set_real(text(int16_t(kNewItemWidth + axis)),
                             pixels_to_units(pixels, unit, resolution_per_inch(), reference[axis]),
                             unit == kUnitPixels ? 1 : 0);
        shown_units[axis] = unit;
    }
    // Sets both buttons on every call, which keeps exactly one of the pair on.
    void choose_movie(bool movie)
    {
        OktSetControlValue(dialog_item_control(dialog, kNewItemPicture), movie ? 0 : 1);
        OktSetControlValue(dialog_item_control(dialog, kNewItemMovie), movie ? 1 : 0);
    }
    bool movie_chosen() const { return OktGetControlValue(dialog_item_control(dialog, kNewItemMovie)) != 0; }

    // Whether the three fields read as numbers; checked without a word, as
    // OK's readers report what is wrong with them.
    bool fields_read_as_numbers() const
    {
        double unused = 0;
        // Relies on the width, height and resolution items being numbered in a row, 3 to 5.
        for (int16_t item = kNewItemWidth; item <= kNewItemResolution; ++item)
            if (!dialog_item_get_real_in_range(text(item), &unused, 1, 0))
                return false;
        return true;
    }
    // The caption item is hidden at opening, so a change of its text is followed by a redraw of
    // the size group.
    void show_size_caption(const uint8_t* caption)
    {
        OktSetDialogItemText(text(kNewItemSizeCaption), caption);
        redraw_new_dialog_group(dialog, kNewItemSizeGroup);
    }
    // The size check and the memory estimate. A field that is no number
    // leaves OK active, so that pressing it says why (a dimmed OK would
    // refuse without a word), and the caption shows no estimate; a size
    // outside 1..16382 pixels dims OK and the caption says so, where an
    // estimate would be stale or meaningless.
    void check()
    {
        OktControl* ok = dialog_item_control(dialog, kNewItemOk);
        uint8_t caption[256];
        OktGetIndString(caption, kGeneralMessagesList, kSizeCaptionText);
        if (!fields_read_as_numbers()) {
            OktHiliteControl(ok, 0);
            show_size_caption(caption);
            return;
        }
        // Both sizes are handed over in pixels whatever unit each field shows, so the range test
        // does not depend on the pop-ups.
        const NewDocumentEstimate estimate = estimate_new_document(size_pixels(0), size_pixels(1));
        OktHiliteControl(ok, estimate.valid ? 0 : kNewDialogControlInactive);
        if (!estimate.valid) {
            OktGetIndString(caption, kGeneralMessagesList, kSizeOutOfRangeText);
            show_size_caption(caption);
            return;
        }
        char amount[24];
        const int digits =
            std::snprintf(amount, sizeof amount, "%lld", static_cast<long long>(estimate.amount));
        uint8_t unit[256];
        OktGetIndString(unit, kGeneralMessagesList, estimate.unit_message);
        // The caption is a counted string, so the three parts together may hold 255 characters at
        // most. The amount is 1024 or less in either unit, four digits; if the texts are still too
        // long, the caption is shown without an estimate.
        if (caption[0] + digits + unit[0] <= 255) {
            std::memcpy(caption + 1 + caption[0], amount, size_t(digits));
            caption[0] = uint8_t(caption[0] + digits);
            std::memcpy(caption + 1 + caption[0], unit + 1, unit[0]);
            caption[0] = uint8_t(caption[0] + unit[0]);
        }
        show_size_caption(caption);
    }
};

bool new_dialog_filter(OktDialogRecord* dialog, OktEventRecord* event, int16_t* item)
{
    // Only key and mouse events touch the flag, so other events that arrive before the loop sees
    // the item hit leave it as it was. A mouse click clears it, which lets a click in the frames
    // field choose a movie. The character is the low byte of the message.
    if (event->what == kOktKeyDown || event->what == kOktAutoKey || event->what == kOktMouseDown)
        g_new_tab_pressed = event->what != kOktMouseDown && (event->message & 0xFF) == kOktCharTab;
    if (standard_dialog_filter(dialog, event, item))
        return true;
    // An event that is not the dialog's goes to the shared modal dispatcher; when that returns
    // false, the dialog ends as if Cancel had been pressed.
    if (!OktIsDialogEvent(event) && !modal_event_dispatch(event, dialog, nullptr, nullptr)) {
        *item = kNewItemCancel;
        return true;
    }
    return false;
}

// Fills every item before the window is shown. The units, the reference sizes and the resolution
// text come first because `show_size` reads all three.
void open_new_dialog_items(NewDialog& d, double width, double height, double resolution,
                           int16_t resolution_unit, uint32_t paper, bool movie, int16_t frames)
{
    OktDialogRecord* dialog = d.dialog;
    d.units[0] = d.units[1] = general_prefs_unit_setting();
    // Any stored unit other than 1 counts as per centimetre, so the pop-up variable holds 1 or 2
    // from the start.
    d.units[2] = resolution_unit == 1 ? 1 : 2;
    d.reference[0] = width;
    d.reference[1] = height;
    {
        char shown[32];
        const double per_unit = d.units[2] == 1 ? resolution : resolution * kInchesPerCentimetreShown;
        // One decimal, padded with blanks to seven characters: 300 per inch shown per centimetre
        // is 118.11 and becomes "118.1" after two blanks.
        const int length = std::snprintf(shown, sizeof shown, "%7.1f", per_unit);
        uint8_t counted[32];
        counted[0] = uint8_t(length);
        std::memcpy(counted + 1, shown, size_t(length));
        OktSetDialogItemText(d.text(kNewItemResolution), counted);
    }
    d.show_size(0, width);
    d.show_size(1, height);
    g_new_paper_color = paper;
    OktSetDialogItem(dialog, kNewItemPaperColor, kOktUserItem, &draw_paper_swatch, nullptr);
    OktSetDialogItem(dialog, kNewItemSizeGroup, kOktUserItem | kOktItemDisable, &draw_new_dialog_group,
                     nullptr);
    OktSetDialogItem(dialog, kNewItemKindGroup, kOktUserItem | kOktItemDisable, &draw_new_dialog_group,
                     nullptr);
    OktHideDialogItem(dialog, kNewItemSizeCaption);
    OktHideDialogItem(dialog, kNewItemKindCaption);
    uint8_t caption[256];
    OktGetIndString(caption, kGeneralMessagesList, kSizeCaptionText);
    OktSetDialogItemText(d.text(kNewItemSizeCaption), caption);
    // The item, label and menu numbers each run in a row, so one index serves all three: index 1
    // gives item 7, label 10 and menu 106. The unit variables are set before this, as the pop-ups
    // are bound to them.
    for (int i = 0; i < 3; ++i)
        dialog_popup_bind(&d.popups[i], OktCurResFile(), dialog, kNewDocumentPopupList,
                          int16_t(kNewItemWidthUnit + i), int16_t(kNewItemWidthLabel + i),
                          int16_t(kNewUnitMenuFirst + i), nullptr, &d.units[i], nullptr, true, true);
    // Movies are made only while no collaboration session runs.
    d.movie_offered = net_collaboration_state == 0;
    if (d.movie_offered) {
        d.choose_movie(movie);
    } else {
        // The movie button stays visible but dimmed, its title replaced by the refusal text, and
        // the frame items disappear. Picture is then chosen even if the caller asked for a movie.
        uint8_t refused[256];
        OktGetIndString(refused, kGeneralMessagesList, kMovieRefusedText);
        OktSetControlTitle(dialog_item_control(dialog, kNewItemMovie), refused);
        OktHiliteControl(dialog_item_control(dialog, kNewItemMovie), kNewDialogControlInactive);
        OktHideDialogItem(dialog, kNewItemFrames);
        OktHideDialogItem(dialog, kNewItemFramesLabel);
        d.choose_movie(false);
    }
    // Filled even when the field is hidden, because OK reads the frame count in either case and
    // refuses one outside 1..32767.
    uint8_t number[16];
    const int length = std::snprintf(reinterpret_cast<char*>(number + 1), sizeof number - 1, "%d", frames);
    number[0] = uint8_t(length);
    OktSetDialogItemText(d.text(kNewItemFrames), number);
    // The range 0 to 32767 covers the whole text, so typing replaces it.
    OktSelectDialogItemText(dialog, kNewItemWidth, 0, 32767);
}

// A unit pop-up changed: the field keeps its size in pixels, shown in the
// new unit.
void convert_new_size_field(NewDialog& d, int axis)
{
    // Choosing the same unit again leaves the typed text alone instead of rewriting it from a
    // converted value.
    if (d.units[axis] == d.shown_units[axis])
        return;
    // The argument is worked out first, still in the old unit, and only then does `show_size`
    // write the new one. With an opening width of 640, a field of 320 pixels switched to percent
    // becomes 50.
    d.show_size(axis, d.size_pixels(axis));
    OktSelectDialogItemText(d.dialog, int16_t(kNewItemWidth + axis), 0, 32767);
}

void pick_new_paper_color()
{
    uint8_t prompt[256];
    OktGetIndString(prompt, kGeneralMessagesList, kPaperPromptText);
    const OktRGBColor in{uint16_t(((g_new_paper_color >> 16) & 0xFF) * 257),
                         uint16_t(((g_new_paper_color >> 8) & 0xFF) * 257),
                         uint16_t((g_new_paper_color & 0xFF) * 257)};
    OktRGBColor out{};
    // Cancelling the colour picker keeps the previous colour.
    if (!OktGetColor(OktPoint{0, 0}, prompt, &in, &out))
        return;
    // Dividing by 257 undoes the widening exactly for 8-bit colours (0x8080 gives 0x80) and keeps
    // any 16-bit component within 0..255, so no channel spills into its neighbour.
    g_new_paper_color =
        (uint32_t(out.red / 257) << 16) | (uint32_t(out.green / 257) << 8) | uint32_t(out.blue / 257);
}

// Rounds to the nearest 16.16 value: 640 becomes 41943040. The largest resolution OK admits, 10000
// per centimetre or 25400 per inch, still fits 32 bits.
int32_t new_prefs_fixed(double value)
{
    return int32_t(std::lround(value * 65536.0));
}

// OK: every field read with its range; false keeps the dialog open.
bool accept_new_dialog(NewDialog& d, int16_t* width, int16_t* height, double* resolution, int16_t* width_unit,
                       int16_t* height_unit, int16_t* resolution_unit, uint32_t* paper_color, uint8_t* movie,
                       int16_t* frames)
{
    // The fields are read into locals, so the caller's values stay untouched unless all four pass.
    double w = 0, h = 0, r = 0;
    int16_t count = 0;
    // Reading stops at the first field that fails. These limits apply to the numbers as typed, in
    // their own units; the 1..16382 pixel range is kept by `check`, which dims OK. The resolution
    // is worked out before the sizes because their conversion needs it.
    if (!dialog_item_get_real_in_range(d.text(kNewItemWidth), &w, 0.2, 100000.0) ||
        !dialog_item_get_real_in_range(d.text(kNewItemHeight), &h, 0.2, 100000.0) ||
        !dialog_item_get_real_in_range(d.text(kNewItemResolution), &r, 0.2, 10000.0) ||
        !dialog_item_get_short(d.text(kNewItemFrames), &count, 1, 32767))
        return false;
    *resolution = d.units[2] == 1 ? r : r * kNewCentimetresPerInch;
    *width = int16_t(std::lround(units_to_pixels(w, d.shown_units[0], *resolution, d.reference[0])));
    *height = int16_t(std::lround(units_to_pixels(h, d.shown_units[1], *resolution, d.reference[1])));
    *width_unit = d.units[0];
    *height_unit = d.units[1];
    *resolution_unit = d.units[2];
    *paper_color = g_new_paper_color;
    *movie = d.movie_offered && d.movie_chosen() ? 1 : 0;
    *frames = count;
    // Keeps the sizes as whole pixels. The size units, the movie choice and the frame count are
    // not part of the stored record.
    NewDocumentPrefs prefs;
    prefs.width = new_prefs_fixed(*width);
    prefs.height = new_prefs_fixed(*height);
    prefs.resolution = new_prefs_fixed(*resolution);
    prefs.resolution_unit = *resolution_unit;
    prefs.paper_color = *paper_color;
    (void)save_new_document_prefs(prefs);
    // The outcome of the save is not looked at: the dialog is accepted even if the preferences
    // could not be written.
    return true;
}

} // namespace

NewDocumentEstimate estimate_new_document(double width_pixels, double height_pixels)
{
    NewDocumentEstimate estimate;
    // Written as a negated "inside the range" test so that a NaN, which fails every comparison, is
    // refused as well. The default estimate returned here is marked invalid.
    if (!(width_pixels >= 1 && width_pixels <= kNewDocumentMaxPixels && height_pixels >= 1 &&
          height_pixels <= kNewDocumentMaxPixels))
        return estimate;
    // Both factors are widened before the product. For 640 by 480 this gives 307200 pixels, or
    // 1228800 bytes, which is over the kilobyte limit and shows as 2 megabytes.
    const int64_t pixels = int64_t(std::lround(width_pixels)) * int64_t(std::lround(height_pixels));
    const int64_t bytes = 4 * pixels;
    estimate.valid = true;
    if (pixels < kKilobyteLimit) {
        // Rounds up to whole units, so a small canvas never shows 0: 100 by 100 pixels take 40000
        // bytes and show as 40.
        estimate.amount = (bytes + 1023) / 1024;
        estimate.unit_message = kKilobytesText;
    } else {
        estimate.amount = (bytes + 1048575) / 1048576;
        estimate.unit_message = kMegabytesText;
    }
    return estimate;
}

bool new_document_dialog(int16_t* width, int16_t* height, double* resolution, int16_t* width_unit,
                         int16_t* height_unit, int16_t* resolution_unit, uint32_t* paper_color,
                         uint8_t* movie, int16_t* frames)
{
    OktInitCursor();
    NewDialog d;
    d.dialog = open_dialog(kNewDocumentDialog, nullptr, kOktDialogInFront);
    // Leaves before the menus are disabled, so there is nothing to undo, and the arguments keep
    // their values.
    if (d.dialog == nullptr)
        return false;
    double start_width = *width, start_height = *height, start_resolution = *resolution;
    int16_t start_resolution_unit = *resolution_unit;
    uint32_t start_paper = *paper_color;
    NewDocumentPrefs stored;
    // The last accepted values replace the caller's size, resolution, resolution unit and paper
    // colour; the movie choice and the frame count still come from the caller.
    if (load_new_document_prefs(&stored)) {
        start_width = stored.width / 65536.0;
        start_height = stored.height / 65536.0;
        start_resolution = stored.resolution / 65536.0;
        start_resolution_unit = stored.resolution_unit;
        start_paper = stored.paper_color;
    }
    open_new_dialog_items(d, start_width, start_height, start_resolution, start_resolution_unit, start_paper,
                          *movie != 0, *frames);
    // Paired with the call at the end; every way out of the loop passes through it.
    disable_menus_for_modal(true);
    OktShowWindow(d.dialog);
    draw_default_button_ring(d.dialog);
    OktKeyScript(0);
    bool accepted = false;
    // Starts as changed, so the caption and the OK button are right before the first event is
    // handled.
    for (bool changed = true;;) {
        if (changed)
            d.check();
        changed = false;
        int16_t item = 0;
        OktModalDialog(&new_dialog_filter, &item);
        if (item == kNewItemOk) {
            if (accept_new_dialog(d, width, height, resolution, width_unit, height_unit, resolution_unit,
                                  paper_color, movie, frames)) {
                accepted = true;
                break;
            }
        } else if (item == kNewItemCancel || item == 0) {
            // Also taken when no item was reported. Nothing has been written to the arguments by
            // then.
            break;
        } else if (item >= kNewItemWidth && item <= kNewItemResolution) {
            OktKeyScript(0);
            changed = true;
        } else if (item >= kNewItemWidthUnit && item <= kNewItemResolutionUnit) {
            const int index = item - kNewItemWidthUnit;
            // Only the two size fields are converted; a new resolution unit changes the density
            // instead, and the check that follows works the sizes out again.
            if (popup_item_click(&d.popups[index]) && index < 2)
                convert_new_size_field(d, index);
            changed = true;
        } else if (item >= kNewItemWidthLabel && item <= kNewItemResolutionLabel) {
            // A click on a label selects its field: label 10 gives 10 - 9 + 3, the height field 4.
            OktSelectDialogItemText(d.dialog, int16_t(item - kNewItemWidthLabel + kNewItemWidth), 0, 32767);
        } else if (item == kNewItemPicture || (item == kNewItemMovie && d.movie_offered)) {
            d.choose_movie(item == kNewItemMovie);
        } else if (item == kNewItemFrames && d.movie_offered && !g_new_tab_pressed) {
            // Typing or clicking in the frames field implies a movie; merely tabbing into it does
            // not.
            d.choose_movie(true);
        } else if (item == kNewItemFramesLabel && d.movie_offered) {
            d.choose_movie(true);
            OktSelectDialogItemText(d.dialog, kNewItemFrames, 0, 32767);
        } else if (item == kNewItemPaperColor) {
            pick_new_paper_color();
            // The swatch is painted directly, with the port switched around it, so the new colour
            // shows without waiting for an update.
            OktPort* saved = nullptr;
            OktGetPort(&saved);
            OktSetPort(OktGetDialogPort(d.dialog));
            draw_paper_swatch(d.dialog, kNewItemPaperColor);
            OktSetPort(saved);
        }
    }
    OktKeyScript(0);
    // The bindings go before the dialog whose items they were bound to.
    for (PopupBinding& binding : d.popups)
        popup_binding_dispose(&binding);
    dialog_dispose_popups(d.dialog);
    OktDisposeDialog(d.dialog);
    disable_menus_for_modal(false);
    return accepted;
}
