// shapes/vector/shape_prefs_page.cpp: the Shapes page of the preferences
// (dialog 309): the new-shape switches and the colours of outlines,
// selected points and handles.
#include <cstdlib>

#include "color/current_colors.h"
#include "platform/okt_colorpicker.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_events.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_time.h"
#include "shapes/vector/shape_attributes.h"
#include "shapes/vector/shape_attributes_internal.h"
#include "shell/alerts.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_support.h"
#include "shell/preferences_dialog.h"
#include "shell/prefs_page_frame.h"

namespace {

// Runs one page of the preferences from setup to its closing item. shapes_prefs_page keeps the
// page state on its stack and publishes it through g_page, because the drawing callback of a
// swatch receives just a dialog and an item number. Each pass of the loop first carries a changed
// primary colour into the chosen swatch, then acts on the item hit. Edits go straight into the
// caller's ShapePrefs, and the returned code tells the caller how the page ended.
enum : int16_t {
    kPageItemOk = 1,
    kPageItemCancel = 2,
    kPageItemFirstSwitch = 3,  // 3 to 6: bits 0x1 to 0x8
    kPageItemOutlineColor = 7, // 8 selected points, 9 handles
    kPageItemLargeMarks = 10,
    kPageItemPagePopup = 21,
};
constexpr int16_t kShapesPrefsDialog = 309;
constexpr int16_t kShapesPage = 5;
constexpr int16_t kGroupItems[] = {12, 18, 19, 20};
constexpr int16_t kTitledGroup = 12; // its title is the hidden text after it
constexpr int16_t kColorPrompts[] = {537, 538, 539};
// In the units of event.where; a distance of exactly 5 on either axis still counts as near.
constexpr int16_t kDoubleClickSlop = 5;

struct ShapesPage {
    OktDialogRecord* dialog = nullptr;
    ShapePrefs* prefs = nullptr;
    int chosen = 0; // the swatch the colour palette's primary colour goes to
    // The primary colour last dealt with; the loop takes a difference from primary_slot.rgb as a
    // new colour for the chosen swatch.
    uint32_t seen_primary = 0;
    OktPoint last_click{};
    uint32_t last_click_time = 0;
};
// Null while no page runs, in which case draw_shape_prefs_item draws nothing.
ShapesPage* g_page = nullptr;

uint32_t* swatch_color(ShapePrefs& prefs, int index)
{
    uint32_t* colors[] = {&prefs.outline_color, &prefs.selected_point_color, &prefs.handle_color};
    return colors[index];
}

constexpr int32_t kSwitchBits[] = {0x1, 0x2, 0x4, 0x8};
constexpr int32_t kLargeMarksBit = 0x10;

// Accepts items 3 to 6 and 10: item 4 gives 0x2, item 10 gives 0x10. Another item would index
// outside kSwitchBits.
int32_t bit_of(int16_t item)
{
    return item == kPageItemLargeMarks ? kLargeMarksBit : kSwitchBits[item - kPageItemFirstSwitch];
}

void show_switches(ShapesPage& page)
{
    for (const int16_t item : {int16_t(3), int16_t(4), int16_t(5), int16_t(6), int16_t(kPageItemLargeMarks)})
        if (OktControl* box = dialog_item_control(page.dialog, item))
            OktSetControlValue(box, (page.prefs->new_shape_switches & bit_of(item)) != 0 ? 1 : 0);
}

void redraw(OktDialogRecord* dialog, int16_t item)
{
    // This draws outside the dialog's own drawing pass, so the port is switched to the dialog and
    // the caller's port put back afterwards.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(dialog));
    draw_shape_prefs_item(dialog, item);
    OktSetPort(saved);
}

// The mask keeps the stored form 0x00RRGGBB whatever the top byte of the incoming colour holds.
void set_swatch(ShapesPage& page, int index, uint32_t color)
{
    *swatch_color(*page.prefs, index) = color & 0x00FFFFFF;
    redraw(page.dialog, int16_t(kPageItemOutlineColor + index));
}

void choose_swatch(ShapesPage& page, int index, bool double_click)
{
    const int before = page.chosen;
    // Set before the two redraws, since draw_shape_prefs_item compares each swatch with
    // g_page->chosen: the old one loses its mark and the new one gains it.
    page.chosen = index;
    select_color_slot(true);
    // Read again after the slot selection, so that the primary colour already standing there is
    // not taken for a change and poured into the swatch just clicked.
    page.seen_primary = primary_slot.rgb;
    redraw(page.dialog, int16_t(kPageItemOutlineColor + before));
    redraw(page.dialog, int16_t(kPageItemOutlineColor + index));
    if (!double_click)
        return;
    uint8_t prompt[256];
    OktGetIndString(prompt, kGeneralMessagesList, kColorPrompts[index]);
    const uint32_t color = *swatch_color(*page.prefs, index);
    // A factor of 257 spreads 8 bits over the full 16: 0xFF becomes 0xFFFF and 0x80 becomes
    // 0x8080. Dividing the answer by 257 gives 0x80 back, so an unchanged colour survives the
    // round trip.
    const OktRGBColor in{uint16_t(((color >> 16) & 0xFF) * 257), uint16_t(((color >> 8) & 0xFF) * 257),
                         uint16_t((color & 0xFF) * 257)};
    OktRGBColor out{};
    if (OktGetColor(OktPoint{0, 0}, prompt, &in, &out))
        set_swatch(page, index,
                   uint32_t(out.red / 257) << 16 | uint32_t(out.green / 257) << 8 | uint32_t(out.blue / 257));
}

void draw_group(OktDialogRecord* dialog, int16_t item)
{
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    draw_dialog_group_box(dialog, OktPoint{box.top, box.left}, OktPoint{box.bottom, box.right}, item,
                          item == kTitledGroup);
}

} // namespace

int16_t shapes_prefs_page(ShapePrefs* prefs)
{
    if (prefs == nullptr)
        return kPreferencesCancelled;
    PrefsPageFrame frame(kShapesPrefsDialog, kShapesPage, kPageItemPagePopup, {});
    if (!frame.ok())
        return kPreferencesCancelled;
    ShapesPage page;
    page.dialog = frame.dialog();
    page.prefs = prefs;
    page.seen_primary = primary_slot.rgb;
    // Kept so that the previous page state, if there was one, is current again on return.
    ShapesPage* const outer = g_page;
    g_page = &page;
    for (int i = 0; i < 3; ++i)
        OktSetDialogItem(page.dialog, int16_t(kPageItemOutlineColor + i), kOktUserItem,
                         &draw_shape_prefs_item, nullptr);
    // Set with the disable flag, unlike the swatches above; the loop below has no branch for group
    // boxes.
    for (int16_t item : kGroupItems)
        OktSetDialogItem(page.dialog, item, kOktUserItem | kOktItemDisable, &draw_group, nullptr);
    OktHideDialogItem(page.dialog, kTitledGroup + 1);
    show_switches(page);
    frame.show();
    int16_t result = kPreferencesCancelled;
    for (;;) {
        int16_t item = 0;
        OktEventRecord event;
        if (!frame.next_item(&item, &event))
            break;
        // This comes before the item is handled, so a new primary colour reaches the swatch that
        // was chosen when it was picked. With swatch 0 chosen, a palette change followed by a
        // click on swatch 2 colours swatch 0 first.
        if (primary_slot.rgb != page.seen_primary) {
            set_swatch(page, page.chosen, primary_slot.rgb);
            page.seen_primary = primary_slot.rgb;
        }
        if (item == kPageItemOk || item == kPageItemCancel) {
            result = item == kPageItemOk ? kPreferencesConfirmed : kPreferencesCancelled;
            break;
        }
        if (item == kPageItemPagePopup) {
            // Zero means that no other page was picked and the loop goes on; another value becomes
            // the result and ends this page.
            if (const int16_t chosen = frame.choose_page()) {
                result = chosen;
                break;
            }
        } else if ((item >= kPageItemFirstSwitch && item < kPageItemOutlineColor) ||
                   item == kPageItemLargeMarks) {
            // Exclusive or flips just the one switch: 0x5 with item 4 becomes 0x7, and a second
            // click brings back 0x5.
            prefs->new_shape_switches ^= bit_of(item);
            show_switches(page);
        } else if (item >= kPageItemOutlineColor && item < kPageItemOutlineColor + 3) {
            const bool near = std::abs(event.where.h - page.last_click.h) <= kDoubleClickSlop &&
                              std::abs(event.where.v - page.last_click.v) <= kDoubleClickSlop;
            const bool double_click = near && event.when - page.last_click_time <= OktGetDblTime();
            // Updated on double clicks too, so a third quick click in the same place opens the
            // colour picker again.
            page.last_click = event.where;
            page.last_click_time = event.when;
            choose_swatch(page, item - kPageItemOutlineColor, double_click);
        }
    }
    // The loop is left only through its breaks, so this line is always reached and g_page does not
    // outlive the local it points to.
    g_page = outer;
    return result;
}

void draw_shape_prefs_item(OktDialogRecord* dialog, int16_t item)
{
    if (g_page == nullptr || item < kPageItemOutlineColor || item >= kPageItemOutlineColor + 3)
        return;
    OktRect box{};
    OktGetDialogItem(dialog, item, nullptr, nullptr, &box);
    const int index = item - kPageItemOutlineColor;
    draw_shape_swatch(box, *swatch_color(*g_page->prefs, index), false, g_page->chosen == index);
}
