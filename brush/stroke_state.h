// brush/stroke_state.h: the records the stages of a brush stroke share.
//
// One stroke exists at a time. The stroke driver sets the stroke state when a
// stroke starts and as it places dabs; the dab deposit, the dab methods, the
// tile driver, the row routines, the rake and the replay read it. The paint
// record holds the paint parameters of the dab being laid, and a DepositRow
// is the row context a dab method hands a row routine with it.
//
// Everything here belongs to the user-interface thread and is not locked;
// the functions below assert that thread in debug builds.
#pragma once
#include "layers/layer_services.h"
#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;
struct OktRegion;

// ---- Stroke points

// One pen sample, 28 bytes: position (16.16, target coordinates), the
// tablet's time stamp (-1 for a click without a pen sample), then pressure,
// tilt, bearing (a fraction of a full turn) and wheel, 16.16 in 0..1.0.
struct StrokePoint {
    int32_t x = 0;
    int32_t y = 0;
    int32_t time = 0;
    int32_t pressure = 0;
    int32_t tilt = 0;
    int32_t bearing = 0;
    int32_t wheel = 0;
    friend constexpr bool operator==(const StrokePoint&, const StrokePoint&) = default;
};
static_assert(sizeof(StrokePoint) == 28);

// The stored form of a point, for every reader and writer of stroke points
// (stroke tokens and saved strokes): the seven fields in order, 32 bits each,
// 28 bytes.
constexpr int32_t kStrokePointStoredSize = 28;
template <class Io> constexpr void transfer(Io& io, StrokePoint& p)
{
    io.i32(p.x);
    io.i32(p.y);
    io.i32(p.time);
    io.i32(p.pressure);
    io.i32(p.tilt);
    io.i32(p.bearing);
    io.i32(p.wheel);
}

// The record handed to expression evaluation, the dab deposit and the
// engines for one dab.
struct DabContext {
    const StrokePoint* point = nullptr;
    int32_t velocity = 0;    // 16.16
    int32_t direction_x = 0; // 16.16 unit vector; (0, 0) when there is no movement
    int32_t direction_y = 0;
};

// ---- The paint record

// The paint parameters of the dab being laid. The brush state, the stroke
// driver and the dab deposit fill it; the row routines, span compositors,
// soft dabs, impasto deposits, engines, cloning and the plug-in brush suite
// read it. The row routines of the other methods know it as DepositParams.
struct DabPaintRecord {
    uint32_t primary_color = 0; // pixel; blue, green and red bytes are the paint
    uint32_t secondary_color = 0x00FFFFFF;
    uint32_t layer_value = 0; // the stroke's layer value, passed on to plug-in brushes
    // Grain amount, 16.16 in 0..1.0, and its 16-bit forms (a x factor, rounded;
    // grain16 is the fraction itself, 0xFFFF at 1.0 and above).
    int32_t grain = 0;
    uint16_t grain16447 = 0;
    uint16_t grain516 = 0;
    uint16_t grain258 = 0;
    uint16_t grain16 = 0;
    uint16_t grain257 = 0;
    // The same forms of the opacity, then the opacity itself (16.16, 0..1.0).
    uint16_t opacity16447 = 0;
    uint16_t opacity516 = 0;
    uint16_t opacity258 = 0;
    uint16_t opacity16 = 0;
    uint16_t opacity257 = 0;
    int32_t opacity = 0;
    // Impasto depth and smoothing, 16.16, and the same shifted right by 8 (8.8).
    int32_t impasto_depth = 0;
    int32_t impasto_smoothing = 0;
    uint16_t impasto_depth8 = 0;
    uint16_t impasto_smoothing8 = 0;
    int32_t impasto_draw_to = 0;     // the variant's z-drawing-type
    int32_t impasto_draw_method = 0; // the variant's z-drawing-mask; 1 in a channel of type 2 to 4
    // The density tables: 256 signed densities indexed by a byte, and the
    // byte back table indexed by a density sum.
    const int16_t* density_forward = nullptr;
    const uint8_t* density_back = nullptr;
    const uint32_t* method_color_table = nullptr; // 256 packed colours
    int32_t mask_mode = 1; // 1 mask not consulted, 2 by the mask byte, 3 by its inverse
    uint8_t wet_mode = 0;
    uint8_t pick_up_underlying = 0;  // a layer is painted and "Pick Up Underlying Color" is on
    uint8_t clone_sample = 0;        // the variant's clone-sample
    uint8_t random_clone_lookup = 0; // the variant's RandomCloneLookup behaviour
    uint8_t layer_transparency = 0;  // a layer is painted and "Preserve Transparency" is off
    uint8_t separate_mask = 0;       // the mask row comes from the document's mask plane
    OktRect dab_rect;                // the placed dab's rectangle, per dab
    int16_t bytes_per_pixel = 4;     // destination step of the span compositors
    int16_t byte_index = 0;          // the byte's position within a pixel
    uint32_t paper_color = 0;        // the stroke document's paper colour
};
using DepositParams = DabPaintRecord;

// The one paint record.
extern DabPaintRecord dab_paint_record;

// ---- The deposit row

// Mode-word bits above the mask mode (low four bits).
constexpr uint16_t kDepositRowMaskModeBits = 0x000F;
constexpr uint16_t kDepositRowHasGrain = 0x8000;
constexpr uint16_t kDepositRowHasSource = 0x4000;
constexpr uint16_t kDepositRowWetLayer = 0x2000;

// The row context a dab method builds on the stack for each dab row.
struct DepositRow {
    uint16_t mode = 1; // mask mode in the low four bits, kDepositRow... flags above
    int16_t count = 0; // pixels; 0 or less does nothing
    // The first pixel to write. For one-byte planes and the mask byte a byte
    // pointer whose stride is the paint record's bytes_per_pixel.
    void* destination = nullptr;
    const uint8_t* coverage = nullptr;  // dab mask bytes 0..255
    const uint8_t* grain = nullptr;     // one paper grain byte per pixel (kDepositRowHasGrain)
    const uint32_t* source = nullptr;   // one packed colour per pixel (kDepositRowHasSource)
    void* float_row = nullptr;          // the impasto depth row (tile mode 4), or the wet plane row
    void* second_float_row = nullptr;   // the colour-plane row of a wet layer
    const uint32_t* mask_row = nullptr; // top byte of each word is the pixel's selection mask
    int16_t x = 0;                      // picture coordinates of the first pixel
    int16_t y = 0;
};

// ---- The stroke state (reset when a stroke starts)

// The stroke's channel node in force.
using StrokeSelection = ChannelNode;

// The picture, the layer painted (the document itself for the canvas) and
// the selection in force; null outside a stroke: setup_stroke_target sets
// them, the end of a stroke (or of a replayed one) clears them, and a
// record freed while they name it is forgotten.
extern DocumentRecord* stroke_document;
extern FloaterRecord* stroke_target_layer;
extern StrokeSelection* stroke_selection;
// Puts the three back to null.
void clear_stroke_target();
// `record` (a layer or a document) is being freed: the stroke state forgets
// it, and a stroke in progress that paints it or its document is given up
// (it takes no further point and its end does nothing). picture_release
// calls it.
void stroke_forget_picture(const FloaterRecord* record);
// The anchor of straight-line strokes (16.16 h, v); undo steps keep and exchange it.
extern int32_t g_last_stroke_point[2];
// The stroke's undo flag: set while the stroke's undo step is open and each
// tile is saved before its first write; a stroke whose undo record failed to
// open paints with it clear.
extern uint8_t stroke_undo_snapshot;
// Names older code reads the paint record's flags by.
inline uint8_t& stroke_pick_up_underlying = dab_paint_record.pick_up_underlying;
inline uint8_t& stroke_sample_over_white = dab_paint_record.layer_transparency;

// No direction yet: the 16.16 and float directions at a stroke's start.
constexpr int32_t kNoStrokeDirection = 0x640000; // 100.0
constexpr float kNoStrokeDirectionFloat = 100.0f;
constexpr int32_t kStartSegmentLength = 0xA0000; // 10.0

using ColorProcedure = int32_t (*)(int16_t operation, uint32_t* color, const DabContext* context);
using JitterProcedure = void (*)(StrokePoint* point, const DabContext* context);
using RefreshProcedure = bool (*)(DocumentRecord* document, const OktRect* rect, OktRegion* pending);
using PluginStrokeProcedure = void (*)(const DabContext* context);

// Colour procedure operations.
constexpr int16_t kColorProcWorksOnHls = 1;
constexpr int16_t kColorProcIsActive = 2;
constexpr int16_t kColorProcCompute = 3;

struct StrokeState {
    StrokePoint last_dab_point;                      // where the previous dab went
    int32_t spacing_carry = 0;                       // 16.16 distance still to travel
    bool first_segment = false;                      // clear at the stroke's start
    int32_t segment_length = kStartSegmentLength;    // 16.16, the base of the velocity
    int32_t direction = kNoStrokeDirection;          // 16.16 radians
    float direction_float = kNoStrokeDirectionFloat; // [0, 2 pi)
    int32_t current_pressure = 0;                    // 16.16, the newest input point's
    int32_t dab_shape[4] = {};                       // 2x2 16.16 matrix
    OktRect changed_area;                            // target coordinates
    OktRect refresh_area;
    OktRect refreshed_area;
    bool changed_first = true; // the next rectangle starts the union
    bool refresh_first = true;
    bool refreshed_first = true;
    uint16_t refresh_dab_count = 0;
    uint32_t last_refresh_tick = 0;
    OktRect marker_bounds;     // window coordinates
    bool keep_points = false;  // points also go into recorded_stroke
    bool collect_only = false; // a Multi stroke: points are only collected
    bool refresh_enabled = false;
    // The dabs being laid are not a live stroke's: a recorded stroke is
    // replayed (its values in dab_replay, brush/dab_deposit.h), or
    // deposit_dab_with_values lays its spans.
    bool replaying = false;
    bool aborted = false;
    uint16_t saved_stroke_cursor = 0; // index into recorded_stroke
    ColorProcedure color_procedure = nullptr;
    ColorProcedure variability_procedure = nullptr;
    JitterProcedure jitter_procedure = nullptr;
    RefreshProcedure refresh_procedure = nullptr; // render_document_view after a reset
    PluginStrokeProcedure plugin_begin = nullptr;
    PluginStrokeProcedure plugin_segment = nullptr;
    PluginStrokeProcedure plugin_end = nullptr;
    DabContext dab_context;
    // The colour a static dab's colour well mixes in: the colour under the
    // stroke's first point, moved on by each dab's bleed.
    uint32_t pickup_color = 0;
    // The stroke's resaturation, 16.16: the variant's resat, tapering to 0
    // over its taper distance with tapering-resat.
    int32_t resaturation = 0;
};

// The stroke in progress.
extern StrokeState stroke_state;

// Puts the stroke state back to its start values (the stroke's records, the
// selection and the refresh procedure), as a stroke's start does. The
// document, layer and selection pointers and recorded_stroke are kept.
void reset_stroke_state();

// ---- The recorded stroke

constexpr int kRecordedStrokeCapacity = 1200;

// The last recorded stroke: it outlives strokes until the next recording or a
// loaded saved stroke replaces it. After a recording ends the points are
// centred: the centre of their bounding box is at (0, 0).
struct RecordedStroke {
    StrokePoint* points = nullptr; // kRecordedStrokeCapacity points once allocated
    uint16_t count = 0;
    // Points offered after the buffer was full, since the last clear: above 0
    // the recorded copy holds only the first kRecordedStrokeCapacity points
    // of a longer stroke (the stroke itself painted whole).
    uint32_t dropped = 0;
    // The bounds of the centred points (16.16), the centre that was
    // subtracted, and minus the centred first point.
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    FixedPoint centre;
    FixedPoint first_point_offset;
    // Appends a point; false, and the point dropped (and counted), when the
    // buffer is full or was never allocated.
    bool append(const StrokePoint& point);
    void clear()
    {
        count = 0;
        dropped = 0;
    }
    // The recorded copy is only part of the stroke it was recorded from.
    bool partial() const { return dropped > 0; }
};
extern RecordedStroke recorded_stroke;

// Allocates recorded_stroke's buffer once (start-up); false when out of memory.
bool alloc_stroke_point_buffer();

// Asserts (debug builds) that the caller runs on the user-interface thread,
// the thread that started the program.
void assert_stroke_thread();
