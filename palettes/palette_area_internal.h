// palettes/palette_area_internal.h: what the picture and program-drawn areas
// share: where a picture drawn at a window rectangle meets the off-screen
// picture of an update, and the anchoring of the classes that move whole.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

class palette_obj;

// Palette pictures and the font palette menus pop up in.
constexpr uint32_t kAreaPictureType = 0x50335043; // 'P3PC'
constexpr int16_t kPaletteMenuFont = 1;
constexpr int16_t kPaletteMenuFontSize = 9;

// Whether the two rectangles share a pixel (an empty one shares none).
bool palette_rects_meet(const OktRect& a, const OktRect& b);

// The part of `at` (window coordinates) that lies under `clip`, the window
// rectangle the off-screen picture stands at: as a rectangle of a picture
// drawn at `at` and as one of the off-screen picture. False when they do not
// meet.
bool area_under_clip(const OktRect& at, const OktRect& clip, OktRect* in_picture, OktRect* in_offscreen);

// How far an object that moves whole goes when its host grows by (dh, dv):
// not at all without 0x400 (0x100), half with 0x800 (0x200) too, all of it
// with 0x400 (0x100) alone.
OktPoint moving_anchor_offset(uint32_t flags, int16_t dh, int16_t dv);

// Draws `rect` of the object's palette at once (mode true) or invalidates it
// in the palette's window; nothing without an owner or a window.
void redraw_owner_rect(const palette_obj& object, const OktRect& rect, bool mode);

// Stores the disabled byte for `enabled`: true when it changed.
bool store_disabled(uint8_t& disabled, bool enabled);
