// Tool tips: the name of the palette object the mouse rests on, in a small
// pop-up window below and right of the mouse.
#include "palettes/palette_windows.h"

#include "palettes/drop_down_internal.h"
#include "palettes/palette_content.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "palettes/palette_startup.h"
#include "palettes/score_card_object.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_time.h"
#include "platform/okt_windows.h"
#include "shell/general_prefs.h"
#include "shell/monitors.h"
#include "toolkit/system_services.h"

namespace {

constexpr uint32_t kTipFillColor = 0xFFFFE1;
constexpr uint32_t kTipTextColor = 0x000000;
constexpr int16_t kTipTextLeft = 2;
constexpr int16_t kTipTextBaseline = 11;
constexpr int16_t kTipTextPadding = 4;
constexpr int16_t kTipTextSize = 10;

// The one tip on screen, or null. set_tool_tip_window stores it and hide_tool_tip disposes of it.
OktWindowRecord* g_tip_window = nullptr;
// The last point seen (global), whether the mouse is waiting there and
// since when.
OktPoint g_resting_point{-32768, -32768};
// True while the clock runs. It also becomes true again while a tip is up and the mouse stays put,
// since palette_tool_tip_step restarts the wait after showing.
bool g_waiting = false;
// Means something just while g_waiting is true.
uint32_t g_rest_ticks = 0;

// The window's local point on the screen.
OktPoint to_global(const OktWindowRecord* window, OktPoint local)
{
    // Taking off the port's origin gives the distance into the content, and the content rectangle
    // puts that on the screen. With a port top of 0 and a content top of 100, local v 30 becomes
    // 130.
    return {int16_t(local.v - window->portRect.top + window->contentRect.top),
            int16_t(local.h - window->portRect.left + window->contentRect.left)};
}

const OktRect* monitor_holding(OktPoint point)
{
    for (int16_t i = 0; i < monitor_count; ++i)
        if (OktPtInRect(point, &monitor_rects[i]))
            return &monitor_rects[i];
    // A point outside all monitors falls back to the first one; null means there are no monitors
    // at all.
    return monitor_count > 0 ? &monitor_rects[0] : nullptr;
}

// The tip's text in the interface font as the framework knows it, at 10
// points, in the current port.
void use_tip_font()
{
    OktTextFont(g_interface_font_number == kUnknownFontNumber ? 0 : g_interface_font_number);
    OktTextSize(kTipTextSize);
}

// The fill goes first because it covers the whole port and would paint over the frame and the
// text. The tip stays the current port afterwards, and show_tool_tip switches back.
void paint_tip(OktWindowRecord* window, const uint8_t* text)
{
    const OktRect& port = window->portRect;
    OktSetPort(window);
    OktPenNormal();
    set_fore_color_rgb(kTipFillColor);
    OktPaintRect(&port);
    set_fore_color_rgb(kTipTextColor);
    OktFrameRect(&port);
    use_tip_font();
    OktMoveTo(kTipTextLeft, kTipTextBaseline);
    OktDrawString(text);
    OktValidRect(&port);
}

// The first object of the list under the point with a tip, shown.
template <class Pick>
OktWindowRecord* tip_from(const TQueue& list, const OktEventRecord& event, Pick&& usable)
{
    OktWindowRecord* shown = nullptr;
    for_each_in_added_order<palette_obj>(list, [&](palette_obj* object) {
        // The walk cannot be left early, so once a tip is shown the remaining objects are skipped
        // by this test. The point and the bounds are both in the window's local coordinates.
        if (shown != nullptr || !usable(*object) || !OktPtInRect(event.where, &object->bounds))
            return;
        // Room for the longest counted string: the length byte and 255 characters.
        uint8_t text[256];
        palette_object_tip_text(object, text, event);
        if (text[0] != 0)
            shown = show_tool_tip(text, event, object->OwnerWindow());
    });
    return shown;
}

// Finds the shown card under the mouse by its draw_rect and then searches its children. A
// collapsed card gives no tip, and if a card's children have none the search goes on with later
// cards.
OktWindowRecord* card_tip(PaletteRecord& palette, const OktEventRecord& event)
{
    OktWindowRecord* shown = nullptr;
    for_each_in_added_order<palette_obj>(palette.objects, [&](palette_obj* object) {
        if (shown != nullptr || object->type != kScoreCardObject || !palette_object_shown(palette, *object) ||
            !OktPtInRect(event.where, &object->draw_rect))
            return;
        auto* card = static_cast<score_card_object*>(object);
        if (card->collapsed == 0)
            shown = tip_from(card->children, event, [](const palette_obj&) { return true; });
    });
    return shown;
}

} // namespace

bool tool_tips_enabled()
{
    return general_prefs().tool_tips != 0;
}

void set_tool_tips_enabled(bool on)
{
    // The setting is saved at each change, and a failed save is ignored: the new value still holds
    // in memory.
    general_prefs().tool_tips = on ? 1 : 0;
    (void)save_general_prefs();
}

void toggle_tool_tips()
{
    set_tool_tips_enabled(!tool_tips_enabled());
}

OktWindowRecord* get_tool_tip_window()
{
    return g_tip_window;
}

// A second window is ignored while one is stored, so the old tip must be hidden first. Otherwise
// the new window would be on screen with nothing here to dispose of it.
void set_tool_tip_window(OktWindowRecord* window)
{
    if (g_tip_window == nullptr)
        g_tip_window = window;
}

void hide_tool_tip()
{
    if (g_tip_window == nullptr)
        return;
    OktDisposeWindow(g_tip_window);
    // Cleared at once, so that a second call does nothing and a new tip can be stored.
    g_tip_window = nullptr;
}

bool tool_tip_pending()
{
    return g_waiting;
}

// Meant to be called repeatedly with the mouse's current position. The first call at a new point
// hides the old tip and notes the point, the next one there starts the clock, and a later one,
// once more than kToolTipDelay ticks have passed, shows the tip.
void palette_tool_tip_step(PaletteRecord* palette, const OktEventRecord& event)
{
    if (!tool_tips_enabled() || plugin_dialog_mode || palette == nullptr || palette->window == nullptr)
        return;
    // The box a list dropped down from is still under the pointer: its tip
    // would stand over the list's first rows.
    if (const OktWindowRecord* list = drop_down_popup_window(); list != nullptr && list->visible)
        return;
    const OktPoint global = to_global(palette->window, event.where);
    // The point is compared on the screen, so the same local point in a moved window counts as a
    // new one. A mouse press goes past this branch even at the same point, which hides the tip and
    // stops the wait.
    if (global == g_resting_point && event.what != kOktMouseDown) {
        if (!g_waiting) {
            g_waiting = true;
            g_rest_ticks = OktTickCount();
        } else if (OktTickCount() - g_rest_ticks > kToolTipDelay && g_tip_window == nullptr) {
            (void)show_palette_object_tip(palette, event);
            // Cleared whether or not a tip was found. Over an object without one, the next step
            // starts a new wait and the search is repeated after it.
            g_waiting = false;
        }
        return;
    }
    hide_tool_tip();
    g_waiting = false;
    g_resting_point = global;
}

OktWindowRecord* show_palette_object_tip(PaletteRecord* palette, const OktEventRecord& event)
{
    if (palette == nullptr)
        return nullptr;
    // In a palette that holds cards the tips belong to the cards' children, so its objects are
    // searched through card_tip.
    if ((palette->palette_flags & kPaletteHoldsCards) != 0)
        return card_tip(*palette, event);
    const TQueue* list = palette->current_objects();
    // Without a list for the current state, the palette's own objects are searched instead.
    if (list == nullptr)
        list = &palette->objects;
    return tip_from(*list, event,
                    [&](const palette_obj& object) { return palette_object_shown(*palette, object); });
}

// Places the tip below and right of the mouse, then shifts it back by whole offsets if it passes
// the monitor's right or bottom edge, so its size never changes. A text 60 wide gives a tip 64
// wide. With the right edge at 1020 on a monitor ending at 1000, it moves left until it ends
// kToolTipMonitorInset before 1000.
OktRect tool_tip_rect(OktPoint global, int16_t width, const OktRect& monitor)
{
    const auto top = int16_t(global.v + kToolTipDown), left = int16_t(global.h + kToolTipRight);
    OktRect r{top, left, int16_t(top + kToolTipHeight), int16_t(left + width + kTipTextPadding)};
    if (r.right > monitor.right)
        OktOffsetRect(&r, int16_t(monitor.right - kToolTipMonitorInset - r.right), 0);
    if (r.bottom > monitor.bottom)
        OktOffsetRect(&r, 0, int16_t(monitor.bottom - kToolTipMonitorInset - r.bottom));
    return r;
}

OktWindowRecord* show_tool_tip(const uint8_t* text, const OktEventRecord& event, OktWindowRecord* window)
{
    if (text == nullptr || text[0] == 0 || window == nullptr)
        return nullptr;
    const OktPoint global = to_global(window, event.where);
    // The monitor is chosen by the tip's own top left corner and not by the mouse, so a tip that
    // starts on the neighbouring monitor is fitted to that one.
    const OktRect* monitor =
        monitor_holding({int16_t(global.v + kToolTipDown), int16_t(global.h + kToolTipRight)});
    // Stands in when there is no monitor: nearly the whole coordinate range, so the tip stays
    // where it was placed.
    OktRect all{-32767, -32767, 32767, 32767};
    // Measured in the palette's port, whose font is put back.
    OktSetPort(window);
    // Read before use_tip_font changes them, since the palette goes on drawing in this port.
    const int16_t font = window->txFont, size = window->txSize;
    use_tip_font();
    const int16_t width = OktStringWidth(text);
    OktTextFont(font);
    OktTextSize(size);
    const OktRect rect = tool_tip_rect(global, width, monitor != nullptr ? *monitor : all);
    // Has to come before the new window is stored, because set_tool_tip_window keeps an existing
    // one. If the new window then cannot be made, no tip is left on screen.
    hide_tool_tip();
    OktWindowRecord* tip = new_popup_window(rect);
    if (tip == nullptr)
        return nullptr;
    paint_tip(tip, text);
    set_tool_tip_window(tip);
    // paint_tip left the tip as the current port, so the palette's window is made current again.
    OktSetPort(window);
    return tip;
}
