// layers/paint_bucket_tokens.h: the paint bucket's script tokens.
//
// A click records paint_bucket_options_5 (266), paint_bucket_limit_rect
// (88) and paint_bucket_click_3 (117). Three generations of the commands are
// read and played: the unnumbered ones (51, 52), the ones ending in _3 (116,
// 117) and paint_bucket_options_5; seed_fill_data (75) is read and ignored,
// token 14 (binary only) fills a rectangle, and the dialog's mask threshold
// is the extended 32-bit parameter 50.
//
// Each recorder writes the 8-byte header (token id, aux 0, total length) and
// its i16 items, big-endian. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

// Token ids and total lengths (header included).
constexpr int16_t kTokenPaintBucketOptions = 51; // what, with, direction
constexpr int32_t kPaintBucketOptionsLength = 14;
constexpr int16_t kTokenPaintBucketClick = 52; // x, y
constexpr int32_t kPaintBucketClickLength = 12;
constexpr int16_t kTokenSeedFillData = 75; // six i16, the wraps byte, 256 hue bytes
constexpr int32_t kSeedFillDataLength = 277;
constexpr int16_t kTokenPaintBucketLimitRect = 88; // top, left, bottom, right
constexpr int32_t kPaintBucketLimitRectLength = 16;
constexpr int16_t kTokenPaintBucketOptions3 = 116; // layer (what_to_fill), with (fill_source)
constexpr int32_t kPaintBucketOptions3Length = 12;
constexpr int16_t kTokenPaintBucketClick3 = 117; // x, y
constexpr int32_t kPaintBucketClick3Length = 12;
constexpr int16_t kTokenPaintBucketOptions5 = 266; // layer, with, tolerance, feather, antialias
constexpr int32_t kPaintBucketOptions5Length = 18;
constexpr int16_t kTokenFillRect = 14; // a 32-bit value, then a rectangle of four i16
constexpr int32_t kFillRectLength = 20;
constexpr int16_t kExtendedMaskThreshold = 50; // 16.16 slider value, 0..0x10000

// The directions of token 51 and the gradation angles (16.16 radians) they
// stand for; direction 8 leaves the angle as it is.
constexpr int16_t kBucketDirectionKeep = 8;
constexpr int32_t kBucketDirectionAngles[8] = {0x19220, 0x25b30, 0x32440, 0x3ed50,
                                               0x4b660, 0x57f70, 0,       0xc910};

// seed_fill_data's payload: the hue, saturation and value ranges and the
// 256 hue bytes (1 where a hue is taken).
struct SeedFillData {
    int16_t hue_min = 0, hue_max = 0;
    int16_t saturation_min = 0, saturation_max = 0;
    int16_t value_min = 0, value_max = 0;
    uint8_t wraps = 0;
    uint8_t hues[256] = {};
};
// The hue bytes of a range: with `wraps`, 1 for 0..min - 1 and max..255;
// without, 1 for min..max; 0 elsewhere.
void seed_fill_hue_bytes(int16_t hue_min, int16_t hue_max, bool wraps, uint8_t (&hues)[256]);

// ---- Recorders

// Token 266: what_to_fill, fill_source, tolerance, feather, anti-alias (18 bytes).
void record_paint_bucket_options_5(int16_t what, int16_t with, int16_t tolerance, int16_t feather,
                                   int16_t antialias);
// Token 88: top, left, bottom, right (16 bytes).
void record_paint_bucket_limit_rect(OktRect limit);
// Token 117: x, then y (12 bytes).
void record_paint_bucket_click_3(int16_t x, int16_t y);
// Token 116: what_to_fill, fill_source (12 bytes).
void record_paint_bucket_options_3(int16_t what, int16_t with);
// Token 51: what, with, direction (14 bytes).
void record_paint_bucket_options(int16_t what, int16_t with, int16_t direction);
// Token 52: x, then y (12 bytes).
void record_paint_bucket_click(int16_t x, int16_t y);

// Token 51 played: the old what and with codes become bucket_area_kind,
// what_to_fill and fill_source, the direction the current gradation's
// angle; then script_limit_set is cleared and token 51 recorded.
void apply_old_bucket_options(int16_t what, int16_t with, int16_t direction);

// ---- Handlers (register, parse, print, execute, describe)

uint8_t script_cmd_paint_bucket_options(ScriptOp op, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t flag);
uint8_t script_cmd_paint_bucket_click(ScriptOp op, Session* session, ScriptToken* header,
                                      ScriptContext context, int16_t flag);
uint8_t script_cmd_seed_fill_data(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                  int16_t flag);
uint8_t script_cmd_paint_bucket_limit_rect(ScriptOp op, Session* session, ScriptToken* header,
                                           ScriptContext context, int16_t flag);
uint8_t script_cmd_paint_bucket_options_3(ScriptOp op, Session* session, ScriptToken* header,
                                          ScriptContext context, int16_t flag);
uint8_t script_cmd_paint_bucket_click_3(ScriptOp op, Session* session, ScriptToken* header,
                                        ScriptContext context, int16_t flag);
uint8_t script_cmd_paint_bucket_options_5(ScriptOp op, Session* session, ScriptToken* header,
                                          ScriptContext context, int16_t flag);
uint8_t script_cmd_fill_rect_token(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                                   int16_t flag);
uint8_t script_mask_threshold_slider(ScriptOp op, Session* session, ScriptToken* header,
                                     ScriptContext context, int16_t flag);
