// script/script_icons.h: the 64 x 64 icons of scripts.
//
// A script's icon is kept as a 'SESP' resource (resource-file library: the
// id of the script's first chunk and the script's name) or as the icon page
// of its session-file entry. Stored, it is an OktRect (0, 0, 64, 64) as four
// 16-bit values and then 64 x 64 pixels row by row (red 16-23, green 8-15,
// blue 0-7), all big-endian: 16392 bytes. An older resource may hold 16-bit
// pixels instead (5 bits a channel: red 10-14, green 5-9, blue 0-4), which
// are widened when read. Where the picture does not cover the icon it is
// white (all bits set). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_resources.h"

struct Session;
struct SessionIcon;

constexpr OktResType kScriptIconType = OktFourCC("SESP");
constexpr int32_t kScriptIconBytes = 16392;
constexpr int32_t kScriptIconSide = 64;
constexpr uint32_t kScriptIconWhite = 0xFFFFFFFF;

// Widens `count` 16-bit pixels: each 5-bit channel c becomes (c x 33) / 4.
void expand_rgb555_pixels(const uint16_t* pixels, int32_t count, uint32_t* out);

// The stored bytes of an icon (kScriptIconBytes of them).
void encode_script_icon(const SessionIcon& icon, uint8_t* bytes);
// An icon from its stored bytes: 32-bit pixels when there are 4 bytes a
// pixel, 16-bit ones (widened) when there are fewer. False, with `icon`
// untouched, when the bytes are too few for 16-bit pixels or the rectangle
// is not (0, 0, 64, 64).
[[nodiscard]] bool decode_script_icon(const uint8_t* bytes, int32_t size, SessionIcon* icon);

// The all-white icon.
void make_blank_script_icon(SessionIcon* icon);
// The front picture's composite scaled so that its longer side is 64
// pixels, at the icon's top-left, white elsewhere; all white without a
// front picture. False (the icon all white) when the picture could not be
// reduced.
bool make_front_picture_icon(SessionIcon* icon);

// Store the icon of a written script: from the front picture, or all white
// (scripts made by importing text). A resource-file script's old icon is
// replaced (the file's map is written by the caller's OktUpdateResFile); a
// session-file entry gets its page. False when it could not be stored (an
// old icon the file protects stays).
bool store_session_icon(Session* session, const uint8_t* name);
bool store_blank_session_icon(Session* session, const uint8_t* name);
