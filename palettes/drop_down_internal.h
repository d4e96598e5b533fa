// palettes/drop_down_internal.h: what the drop-down controls share: the one
// pop-up window's current control, the list definition and the placement
// of the pop-up. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class CSelectorWindow;
struct OktWindowRecord;

// The list definition of the selectors' lists (registered on first use).
constexpr int16_t kDropDownListDefinition = 1011;
int16_t register_drop_down_list_definition();

// The shared pop-up window, or null before start-up made it.
OktWindowRecord* drop_down_popup_window();
// The control the pop-up shows now, or null.
CSelectorWindow* drop_down_shown_control();
// Makes `control` the one the pop-up shows, disposing of the list of the
// control shown before.
void show_in_drop_down_popup(CSelectorWindow* control);
// Hides the pop-up and forgets its control.
void close_drop_down_popup();

// Where the pop-up of `size` (v height, h width) opens for a box (global):
// 3 pixels below and right of the box's bottom-left corner, kept on the
// screens by `constrain`; beside the box when that pushed it above the box's
// bottom: to its right, or to its left when the right does not fit either.
OktRect place_drop_down(const OktRect& box, OktPoint size, void (*constrain)(OktRect*));

// The colours the selectors draw with, 0x00RRGGBB.
constexpr uint32_t kSelectorHighlightColor = 0x3070C0; // the platform's selection
constexpr uint32_t kSelectorHighlightTextColor = 0xFFFFFF;
constexpr uint32_t kSelectorCellFrameColor = 0x999999;
constexpr uint32_t kSelectorBoxFrameColor = 0x7F9DB9;
// Labels in the selectors use the palette label size.
constexpr int16_t kSelectorLabelKind = 6;

// Fills or frames `rect` of the current port in `color`.
void paint_selector_rect(const OktRect& rect, uint32_t color);
void frame_selector_rect(const OktRect& rect, uint32_t color);
// The square of the rectangle's height at its left, and the rest of the
// rectangle to its right (overlapping the square by one pixel).
OktRect box_square(const OktRect& box);
OktRect box_button_part(const OktRect& box);
// Draws the drop-down button part of a box, pressed while its list shows,
// framed like the box's square.
void draw_box_button(const OktRect& box, bool pressed);
