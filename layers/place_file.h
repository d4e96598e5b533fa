// layers/place_file.h: placing a picture file into the front document.
//
// The opened picture is flattened into one image layer that becomes the
// source of a transformed floater, so that it can be scaled, rotated and
// skewed afterwards without degrading; on request it gets a resolution
// pyramid (layers/image_pyramid.h). The Place dialog sets the first scale;
// OK centres the picture, a click into the document puts its centre there.
// The script command place replays a placement from the file's path.
// User-interface thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/okt_types.h"
#include "script/script_registry.h"

struct DocumentRecord;
struct FloaterRecord;
struct FloaterTransform;

constexpr int16_t kPlaceDialog = 65;
constexpr int16_t kPlaceItemHScale = 4;
constexpr int16_t kPlaceItemVScale = 7;
constexpr int16_t kPlaceItemConstrain = 9;
constexpr int16_t kPlaceItemRetainMask = 10;
constexpr int16_t kPlaceItemPyramid = 11;
constexpr int16_t kPlaceItemGroup = 13;
constexpr int16_t kPlaceItemHidden = 14;
constexpr int16_t kTokenPlace = 179;     // big-endian; length 60 + n
constexpr int16_t kPlaceUndoLabel = 179; // object step: the placed floater added
constexpr int32_t kPlaceTokenFixedBytes = 60;
// Percentages the dialog accepts.
constexpr double kPlaceMinPercent = 0.1;
constexpr double kPlaceMaxPercent = 1000.0;

// The first scale (16.16) of a picture of picture_width x picture_height in a
// view showing view_width x view_height picture pixels: nine tenths of the
// view at most on both axes, never above 1.0.
int32_t place_initial_scale(int32_t view_width, int32_t view_height, int32_t picture_width,
                            int32_t picture_height);

// The Place dialog for the opened picture document `picture` (consumed in
// every case) and the front document; `path` is the file's counted-string
// path, kept for the script token. True when a floater was placed.
bool place_file_command(DocumentRecord* picture, const uint8_t* path);

// The transform of a placement: scales sx, sy (16.16), the source origin at
// 0, the destination the window point plus the frame's top-left offset in
// 16.16 picture coordinates of the front document.
void make_place_transform(FloaterTransform* out, OktPoint window_point, int32_t h_scale, int32_t v_scale,
                          OktRect frame);

// Makes the placed floater from `picture` (consumed) through `transform` in
// the front document, as one undo step, and records the token. False (alert
// 11 when memory ran out) when nothing was placed.
bool place_picture_into_document(const FloaterTransform& transform, DocumentRecord* picture, bool retain,
                                 bool pyramid, const uint8_t* path);

// The path's n for a counted string of `length` characters: length + 1, made even.
int32_t place_path_bytes(int32_t length);

// Records token 179 into every open recording (silent while a script plays).
void record_place(const uint8_t* path, const FloaterTransform& transform, bool retain, bool pyramid);

// The script command place (token 179): parse, print and execute.
uint8_t script_cmd_place(ScriptOp op, Session* session, ScriptToken* header, ScriptContext context,
                         int16_t flag);
