// plugins/host/brush_services.h: the host's brush services, the one header
// through which plug-in brushes and the built-in dab procedures reach the
// brush engine, the picture and the art materials.
//
// The functions keep the names of the plug-in brush suites so that one set of
// routines serves the built-in methods and the plug-ins alike. Results are 0
// or a four-character code: 'PARM' for a request that cannot be honoured as
// asked, '!IMP' for a plane or mode the host does not provide, 'DOC?' when
// there is no picture.
//
// Every row request is clipped to the picture and to its plane; a write first
// saves each tile it touches into the open undo step (once per step) and
// keeps the tile pinned against paging while the row is copied in.
// Everything here runs on the user-interface thread, as the stroke does; the
// per-dab state (grain offset, velocity value, dab size) is global for the
// same reason.
#pragma once
#include <cstdint>

#include "platform/okt_resources.h"
#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct DabContext;
struct DabMask;
struct DabPaintRecord;
struct DepositRow;
struct FloaterRecord;

// ---- Results

constexpr int32_t kKlwNoError = 0;
constexpr int32_t kKlwParamError = int32_t(OktFourCC("PARM"));
constexpr int32_t kKlwNotImplemented = int32_t(OktFourCC("!IMP"));
constexpr int32_t kKlwNoDocument = int32_t(OktFourCC("DOC?"));
constexpr int32_t kKlwMemoryError = int32_t(OktFourCC("!MEM")); // a tile could not be had or saved

// ---- Planes of the picture calls

constexpr int16_t kKlwPlaneColor = 0;
constexpr int16_t kKlwPlaneSecond = 1;
constexpr int16_t kKlwPlaneColorAlias = 2; // reads the colour plane; writes answer '!IMP'
constexpr int16_t kKlwPlaneFourth = 3;     // the mask plane
constexpr int16_t kKlwPlaneThird = 4;
constexpr int16_t kKlwPlaneUnder = 5; // the canvas under a layer, read only

// What a pixel outside the canvas reads as through plane 5 and the samplers.
constexpr uint32_t kKlwOutsidePixel = 0xFF000000;

// ---- Brush expressions

// Kinds: 0 plain amounts; 2 the image hose's angle and ranks (direction as a
// fraction of a full turn); 3 the dab angle (a fraction of a half turn).
constexpr int16_t kExpressionKindAmount = 0;
constexpr int16_t kExpressionKindHose = 2;
constexpr int16_t kExpressionKindAngle = 3;

// The most the velocity value moves in one evaluation (0.05).
constexpr int32_t kVelocityStepLimit = 3277;

// The value 0..0x10000 of an expression source (ExpressionSource of
// brush/variant_record.h) for the dab `context`:
//  1 none: 1.0;
//  2 velocity: 1.0 - min(1.0, speed / velocity scale) ^ velocity power (the
//    brush tracking settings), moved from the stroke's previous velocity
//    value by at most kVelocityStepLimit;
//  3 direction: kind 0 the squared cosine between the travel direction and
//    `direction_angle` (16.16 radians); kinds 2 and 3 the travel angle as a
//    fraction of a full (2) or half (3) turn; no movement gives 0;
//  4 pressure, 5 wheel, 6 tilt, 7 bearing: the dab point's channel;
//  8 source luminance: (0.30 r + 0.59 g + 0.11 b) x 257 of the clone source
//    under the point, 1.0 while there is no clone source;
//  9 random: a 16-bit random fraction.
// Sources 1 to 9 are inverted (1.0 - value) when the low byte of `flags` is
// set. Any other source yields `flags` itself, limited to 0..0x10000. A null
// context reads as a neutral dab: full pressure and wheel, tilt and bearing
// 0, no motion.
int32_t klwExpressionValue(int16_t source, int32_t flags, int32_t direction_angle, int16_t kind,
                           const DabContext* context);
// Clears the stroke's velocity value (to 0) at the start of a stroke.
void klwResetStrokeValue();

// ---- Dabs and their rectangles (masks of brush/dab_builder.h)

// The dab's rectangle in picture pixels when its centre lies at `position`:
// top = v - centre row, left = h - centre column, bottom = top + height,
// right = left + width. 'PARM' for a null mask or rectangle.
int32_t klwMapDabRect(const DabMask* mask, OktPoint position, OktRect* rect);

// Callbacks of klwForDabRows. The rectangle callback receives the clipped
// rectangle in picture pixels, the same relative to the dab's top-left, the
// dab's top-left and two host values (always 0). Rows are relative to the
// dab's top; `first_column` is relative to its left, and `coverage` points at
// that column of the row.
using KlwDabRectProc = void (*)(const OktRect* absolute, const OktRect* relative, OktPoint top_left,
                                int32_t host_a, int32_t host_b, void* user);
using KlwDabRowBeginProc = void (*)(int16_t row, void* user);
using KlwDabRowProc = void (*)(const uint8_t* coverage, int16_t count, int16_t first_column, int16_t row,
                               void* user);

// Intersects the dab placed at `position` with `clip` (picture pixels);
// when anything remains, calls the rectangle callback once, then for every
// dab row inside it from top to bottom the row-begin and the row callbacks.
// Null callbacks are skipped; nothing is called when nothing remains.
// 'PARM' for a null mask or clip.
int32_t klwForDabRows(const DabMask* mask, OktPoint position, const OktRect* clip, void* user,
                      KlwDabRectProc rect_proc, KlwDabRowBeginProc row_begin, KlwDabRowProc row_proc);

// A dab span: the placed rectangle of the dab on the target (not yet clipped;
// the span procedure clips it and skips it when it misses the target).
using KlwDabSpanProc = void (*)(const DabMask* mask, OktPoint position, const OktRect* span,
                                FloaterRecord* target, void* user);
// Hands the dab's span on `target` to `span_proc`. 'PARM' for a null target,
// mask or procedure.
int32_t klwForDabSpans(FloaterRecord* target, const DabMask* mask, OktPoint position, void* user,
                       KlwDabSpanProc span_proc);

// An image-hose placement point (16.16 target pixels) with the caller's values.
using KlwDabPointProc = void (*)(FloaterRecord* target, FixedPoint point, const void* values);
// Hands the placement point on `target` to `point_proc`. 'PARM' for a null
// target or procedure.
int32_t klwForDabPoints(FloaterRecord* target, FixedPoint point, const void* values,
                        KlwDabPointProc point_proc);

// ---- Target tiles

// Readies the tiles of a plane (0 colour, 1 second, 3 fourth, 4 third) under
// `rect` for writing: each tile the rectangle meets, clipped to the picture,
// is saved into the open undo step before it is first written in the step
// (while the stroke keeps snapshots and the document keeps undo). Stops at the first tile whose save
// fails: the undo failure count is then above zero, and the answer is '!MEM'.
// 'PARM' for a null rectangle or picture, planes 2 and 5 and a plane the
// picture does not have.
int32_t klwForEachTargetTile(const OktRect* rect, FloaterRecord* picture, int16_t plane);

// ---- Paper grain

// A pointer to `count` paper grain bytes seen at picture (x, y), shifted by
// the dab's grain offset and wrapped to the paper. The pointer is into the
// grain buffer when the run fits the buffer's repeated row, otherwise into a
// copy of the row, so `count` bytes are always readable; it stays valid until
// the next call. Null without a paper or for a count of 0 or less.
const uint8_t* klwGetPaperGrainAt(int16_t x, int16_t y, int16_t count);
// Chooses the dab's grain offset: a random position within the paper (16-bit
// random fractions of its width, then of its height) when the current variant
// asks for random grain, else the paper's own grain position. Answers 0.
int32_t klwRandomizeGrainOffset();
// The suite's name for klwRandomizeGrainOffset.
int32_t klwRandomizeSourceOffset();
// The dab's grain offset (h, v) as klwRandomizeGrainOffset left it.
OktPoint dab_grain_offset();

// ---- Clone bookkeeping

// Per-dab update of the clone point pairs and their timing; the clone dab
// procedures pass `clone_dab` 1, all others 0. Answers 0.
int32_t klwAdvanceStroke(OktPoint position, int16_t clone_dab);
// Applies the variant's clone jitter to the clone point. Answers 0.
int32_t klwJitterClonePoint(OktPoint position);
// The clone source picture (null when there is none), its offset and the
// flag that makes a clone dab read composited source rows. Answers 0.
int32_t klwGetCloneSource(FloaterRecord** picture, int32_t* offset_v, int32_t* offset_h, uint8_t* composited);
// Makes the clone source's colour under `point` (16.16) the paint colour;
// false, with the paint colour unchanged, when there is no clone source.
bool klwSampleCloneColor(FixedPoint point);
// True when a clone dab's source rectangle fits the dab work buffer; false
// without a buffer, and false after alert 24 when it is larger (the dab is
// skipped).
bool clone_dab_fits_buffer(const OktRect& source);

// Alert (message of string list 1) for a clone dab larger than the work buffer.
constexpr int16_t kAlertCloneDabTooLarge = 24;

// ---- Colour well and pick-up colour

// Fills the dab's colour well from the colours under the dab at `position`
// mixed with the pick-up colour by the resaturation. '!IMP' while the
// program has no colour well.
int32_t klwMixColorAtPoint(FixedPoint position, int32_t dab_size, uint32_t pickup_color, int32_t resaturation,
                           const DabContext* context);
// The pick-up colour after this dab's bleed: `pickup_color` itself while the
// program has no colour well.
uint32_t klwUpdateBleedColor(uint32_t pickup_color, const DabContext* context);
// The pick-up colour at the start of a stroke at `point` (16.16 target
// pixels): with `cloning`, the clone source's colour there (`color` without a
// source); otherwise the target's colour there (`color` outside the target).
// The top byte of the result is 0.
uint32_t klwGetSourceColor(FixedPoint point, uint32_t color, uint8_t cloning);

// ---- The picture

// The picture's height and width; 'DOC?' for a null picture (outputs unchanged).
int32_t klwGetPictureSize(const FloaterRecord* picture, int16_t* height, int16_t* width);
// One 32-bit value of a plane at (x, y). Positions outside the picture read
// the plane's fill; plane 5 reads the canvas under the layer (0xFF000000
// outside the canvas); plane 2 answers '!IMP'.
int32_t klwGetPixel(FloaterRecord* picture, int16_t plane, uint32_t* pixel, int16_t x, int16_t y);
// Read or write `count` 32-bit values of a row of a plane from (first_column,
// row): planes 0 and 2 the colour plane, 1, 3 and 4 the other planes, 5 the
// canvas under the layer at the layer's offset (read only). Reading: the part
// outside the picture reads the plane's fill (plane 5: 0xFF000000 outside the
// canvas). Writing: only the part inside the picture is written, each tile
// saved for undo first (once per step) and pinned while it is written; a
// write to plane 2 answers '!IMP', to plane 5 'PARM'; a tile whose undo save
// failed stops the write with '!MEM'. 'PARM' for a null buffer, a negative
// count, or a plane the picture does not have; 'DOC?' for a null picture.
int32_t klwGetRow(FloaterRecord* picture, int16_t plane, int16_t row, int16_t first_column, int16_t count,
                  uint32_t* buffer);
int32_t klwPutRow(FloaterRecord* picture, int16_t plane, int16_t row, int16_t first_column, int16_t count,
                  const uint32_t* buffer);
// An interpolated colour-plane pixel at 16.16 (x, y), by the picture's wrap
// mode or clamped to its edge (raster/raster_sampling.h). Mode 0: bilinear
// of the four neighbours, a layer's fully transparent black (0xFF000000)
// counting as fully transparent white (0xFFFFFFFF); modes 1, 3 and 4: the
// pixel whose square holds the point; modes 2 and 5 '!IMP'.
int32_t klwSamplePicture(FloaterRecord* picture, int16_t mode, uint32_t* pixel, int32_t x, int32_t y);
// Refreshes the front document's name display. Answers 0.
int32_t klwRefreshPictureName();

// ---- Dab buffers, size, direction and stroke settings

// The dab work buffers: a pixel buffer of the largest dab's height x width,
// that height and width, a row scratch buffer (16 bytes per column plus 8)
// and the width again. Null buffers and zero sizes when no dab is built.
// 'PARM' for a null output.
int32_t klwGetDabBuffer(uint32_t** buffer, int16_t* height, int16_t* width, uint8_t** row_scratch,
                        int16_t* row_length);
// The current dab's size (radius) in 16.16 pixels after the size expression.
int32_t klwGetDabSize();
int32_t klwGetDabRadius();
// The direction of the stroke's last movement in 16.16 radians, 100.0
// (kNoStrokeDirection) until the stroke has moved.
int32_t klwGetStrokeDirection();
// The paint settings of the stroke and dab in progress.
const DabPaintRecord* klwGetStrokeState();

// A row routine lent by a plug-in brush: called for each dab row with the
// row context and the paint record; it changes the row's pixels in place.
// The result is not used (the row routines' own type).
using KlwRowProc = int32_t (*)(DepositRow* row, DabPaintRecord* record);
// Installs the built-in dab and span procedure pair `kind` (1 standard +
// plain, 2 standard + grain, 3 clone + colour-well, 4 clone + grain
// colour-well, 5 wet layer + wet grain, 6 mask plane + mask plane, 7 mask
// plane + grain mask plane; 8 keeps the installed pair), then `row_proc` as
// the row routine. 'PARM', installing nothing, for another kind or a null
// routine.
int32_t klwSelectBuiltinDabProcs(KlwRowProc row_proc, int16_t kind);

// The current dab size in 16.16 pixels: the dab deposit writes it for every
// dab; klwGetDabSize reads it.
extern int32_t current_dab_size;
