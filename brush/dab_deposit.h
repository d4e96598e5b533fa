// brush/dab_deposit.h: what each static dab looks like and its laying into
// the target.
//
// For every dab the stroke driver places with a pre-built dab type (or an
// image-hose nozzle), the deposit evaluates the brush expressions on the dab
// context (size, angle, grain, opacity, depth, colour, jitter), picks the
// mask for the size step, angle step and sub-pixel phase, sets the colour
// (colour variability, colour expression, cloning), and runs the installed
// dab procedures over the dab's span (brush/dab_methods.h), reporting the
// touched rectangle to the stroke. The paint colour and its working forms are
// restored after every dab, so variability never accumulates.
// `deposit_dab_with_values` does the same with values given by the caller.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct DabContext;
struct DabMask;
struct DabSet;
struct FloaterRecord;
struct StrokePoint;

// ---- Colour procedures (the stroke state's colour, variability and jitter slots)

// Installs the stroke's colour procedures from the current variant.
void select_color_variability_proc();

// Colour procedures: operation 1 answers 1 when the procedure works on the
// packed HLS form, 2 answers 1 when it is active, 3 computes the colour in
// place (1 done, 0 failed and the colour unchanged).
int32_t color_variability_hsv(int16_t operation, uint32_t* color, const DabContext* context);
int32_t color_variability_rgb(int16_t operation, uint32_t* color, const DabContext* context);
int32_t color_variability_gradient(int16_t operation, uint32_t* color, const DabContext* context);
int32_t color_variability_color_set(int16_t operation, uint32_t* color, const DabContext* context);
int32_t color_expression_proc(int16_t operation, uint32_t* color, const DabContext* context);
// Moves the dab point by the variant's jitter in a random direction.
void dab_position_jitter(StrokePoint* point, const DabContext* context);

// ---- Laying dabs

// Deposits one dab at the context's point.
void deposit_dab(const DabContext* context);

// The dab set for the context's size and angle expressions, or null (no dab:
// an image-hose stroke, an angle following a direction that is not there yet,
// or no table). Sets the current dab size and, with several angle steps, the
// stroke's dab shape matrix.
const DabSet* select_dab_for_expressions(const DabContext* context);

// Runs the dab procedures over the dab's span on the stroke target and
// reports the clipped rectangle to the stroke with `weight` (1, or the number
// of rake tines).
void deposit_dab_spans(const DabMask* mask, OktPoint position, int16_t weight);
// The span procedure of the walker: skips a dab wholly outside the target,
// else hands it, clipped, to the colour and depth dab procedures.
void clip_dab_span(const DabMask* mask, OktPoint position, const OktRect* span, FloaterRecord* target,
                   void* user);

// Deposits one dab at `point` (16.16 target pixels) with the given expression
// values (16.16, 0..1.0) instead of evaluated ones, growing `rect` by what it
// touched. The angle follows source luminance unless `keep_angle`.
void deposit_dab_with_values(FixedPoint point, OktRect* rect, int32_t size, int32_t angle, int32_t grain,
                             int32_t opacity, int32_t rank1, int32_t rank2, int32_t rank3, bool keep_angle);

// ---- Image hose

struct HoseDabValues {
    int32_t rank[3] = {}; // 16.16 (0xFFFF for 1.0), or kHoseRankUnset
    uint16_t angle = 0;   // fraction of a turn
    int32_t scale = 0;    // 16.16
};
constexpr int32_t kHoseRankUnset = int32_t(0x80000000u);
// The nozzle values of a dab; false when no nozzle is placed.
bool hose_dab_values(const DabContext* context, HoseDabValues* values);
// The nozzle angle as a 16-bit fraction of a turn.
uint16_t hose_dab_angle(const DabContext* context);

// ---- Extent and replay

// The largest extent of the current dab: to the left and top (negative) in
// `low`, to the right and bottom in `high` (h, v).
void current_dab_extent(OktPoint* low, OktPoint* high);

// The values of the replay in progress (stroke_state.replaying is set while
// it runs; the recorded-stroke replay owns them).
struct DabReplayState {
    bool at_position = false; // stroke playback mode: every dab and engine point moves by `position`
    FixedPoint position;      // 16.16 target pixels
    FixedPoint pass_offset;   // a Multi pass's shift, in units of the current dab size
    uint32_t color = 0;       // a Multi pass's colour
};
extern DabReplayState dab_replay;
// The shift of every dab and engine point: the replay position while a
// replay runs in stroke playback mode, else (0, 0).
FixedPoint replay_point_shift();

// Dabs that found no dab procedure installed (nothing was painted): until
// the paint-method selector exists, the slots are filled only by callers
// that install procedures themselves.
int32_t dabs_without_procedure();
