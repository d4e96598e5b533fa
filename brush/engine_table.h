// brush/engine_table.h: the dab engines behind one interface, their shared
// context and the fixed table that maps a dab type to its engine.
//
// Dab types 0 to 3 are pre-built dabs that the stroke driver stamps itself;
// types 4 to 22 are drawn by one of 19 engines created once at start-up and
// kept for the whole run. The stroke driver talks to the current engine
// through the six slots of CBrush.
//
// Everything here belongs to the user-interface thread: the engines, the
// context and the table are shared globals without locks, and the engines
// are not re-entrant (debug builds assert the thread).
#pragma once
#include "brush/brush_random.h"
#include "brush/stroke_state.h"
#include "toolkit/int_rect.h"

#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;
struct LiquidInkLayer;

// The stroke driver's cursor: the stroke point, its velocity and unit direction.
using StrokeCursor = DabContext;

// ---- Dab types and engine indices

constexpr int kBrushEngineCount = 19;
constexpr int32_t kFirstEngineDabType = 4;
constexpr int32_t kLastEngineDabType = 22;

// The engine index (0 to 18) that draws `dab_type`, or -1 when the dab type
// has no engine (0 to 3, and anything outside 4 to 22).
int16_t engine_index_for_dab_type(int32_t dab_type);

// ---- The engine interface

class CBrush;

// The one context every engine shares; created at start, never freed.
struct BrushEngineContext {
    uint32_t engine_color = 0;          // 0x00RRGGBB: the colour the engines start from
    ParkMillerRandom* random = nullptr; // the brush random source
    CBrush* current_engine = nullptr;   // null until the first selection
};

// The abstract base of every dab engine. Engines live for the whole run and
// are never deleted through this base, so it has no virtual destructor; each
// engine class is final (or keeps its destructor protected).
class CBrush {
  public:
    CBrush(int16_t index, BrushEngineContext* engine_context);
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;

    // Slot 0: rebuilds the per-variant state (between strokes, at any time).
    virtual void Prepare() = 0;
    // Slot 1: a stroke starts on `target` of `document` under `selection`.
    virtual void BeginStroke(FloaterRecord* target, DocumentRecord* document, StrokeSelection* selection) = 0;
    // Slot 2: one stroke segment. At the first point `from` is null, `to` is
    // the first point and `first` is 1; afterwards `from` is the previous
    // cursor and `first` 0. `tile_pass` is 0 from the stroke driver; `flip`
    // mirrors the spray direction.
    virtual void RenderSegment(const StrokeCursor* from, const StrokeCursor* to, uint8_t first,
                               int32_t tile_pass, uint8_t flip) = 0;
    // Slot 3: the stroke ends; `touched` receives the area the end touched.
    virtual void EndStroke(IntRect* touched) = 0;
    // Slot 4: the engine's current colour into `out`; returns `out`.
    virtual uint32_t* GetColor(uint32_t* out) = 0;
    // Slot 5: the engine's colours start again from the current colour.
    virtual void ResetColors() = 0;

    // The colour a brush takes up at the 16.16 `point`, starting from `color`:
    // the mixer pad's pick at the offset from the pen (pen_x, pen_y, pixels)
    // when it offers one; the clone source's colour when `clone` is set
    // (mapped through the clone transform when `map` is set); else the
    // target's colour under the point mixed toward `color` by the variant's
    // resaturation (a resaturation of exactly 1 keeps `color`).
    uint32_t PickUpColor(FixedPoint point, uint32_t color, bool clone, bool map, float pen_x,
                         float pen_y) const;
    // Hands a touched area (target coordinates) to the stroke: a non-empty
    // rectangle joins the stroke's changed and refresh areas (as one dab of
    // weight 1, stroke_add_dirty_rect) and marks the front picture changed.
    static void FlushTouchedRect(const IntRect& rect);

    int16_t engine_index;
    BrushEngineContext* context;
    FloaterRecord* target_layer = nullptr; // the current stroke's
    DocumentRecord* document = nullptr;
    StrokeSelection* selection = nullptr;
    LiquidInkLayer* liquid_ink_layer = nullptr; // the target, when this engine paints liquid ink on one

  protected:
    ~CBrush() = default;
};

// ---- The context and the table

// The context, or null before it is first needed.
extern BrushEngineContext* brush_engine_context;
// The context, created on first need (start-up, the colour set-up, or a
// script that reads or sets the brush seed) with its random source seeded
// from the clock, the engine colour 0 and no current engine.
BrushEngineContext& ensure_brush_engine_context();
// 19 engine pointers by engine index; an entry is null when its engine could
// not be created. Null before brush_engines_init.
extern CBrush** brush_engine_table;

// The factories: each returns its engine for `index`, or null when it cannot
// be created. The engines' own files define them.
CBrush* new_bristle_brush(int16_t index, BrushEngineContext* engine_context);
CBrush* new_spatter_brush(int16_t index, BrushEngineContext* engine_context);
CBrush* new_pure_airbrush(int16_t index, BrushEngineContext* engine_context);
CBrush* new_rendered_brush(int16_t index, BrushEngineContext* engine_context);

// Creates the context (its random source seeded from the clock) and the 19
// engines, in index order. Once at start-up; later calls do nothing.
void brush_engines_init();
// Makes the engine of the current variant's dab type current, gives the
// context the current colour and prepares the engine. Dab types 0 to 3
// change nothing; a type above 22 keeps the current engine and, having no
// engine of its own, prepares none.
void select_brush_engine();
// Prepares the current engine again when the current variant's dab type is 4 to 22.
void brush_engine_prepare();

// The current engine when the current variant's dab type is 4 to 22 and an
// engine is current; null otherwise (the stroke driver then calls no slot).
CBrush* stroke_engine();

// ---- Fixed-point copies of the current variant

// A float as 16.16: x 65536, + 0.5, truncated toward zero (so a negative value
// rounds toward zero: -1.75 / 65536 gives -1).
int32_t brush_fixed(float value);

// The 16.16 copies of the current variant's parameters that the engines and
// the stroke driver read, re-derived by refresh_brush_parameters.
struct BrushFixedParameters {
    int32_t radius_ln = 0; // ln(radius)
    // The logarithmic size range: its centre and half-width.
    int32_t size_log_center = 0;
    int32_t size_log_half_width = 0;
    int32_t clone_jitter_amount = 0;
    int32_t clone_jitter_time_threshold = 0;
    int32_t njitter = 0;
    int32_t ncubicintermediates = 0;
    int32_t ncubicintermediates_count = 0; // the plain integer
    int32_t feature_size = 0;
    int32_t min_feature_size = 0;
    int32_t damping = 0; // refreshed only when the variant saves its damping
    int32_t min_radius_fraction = 0;
    int32_t radius_log = 0;
    int32_t base_angle = 0;
    int32_t thinness = 0;
    int32_t delta_angle = 0;
    int32_t min_angle = 0;
    int32_t factor = 0;
    int32_t rand_rad = 0;
    int32_t speckle_scale = 0;
    int32_t scale_size = 0;
    int32_t direction_angle = 0;
    int32_t direction_bleed = 0;
    int32_t direction_color = 0;
    int32_t direction_depth = 0;
    int32_t direction_feature = 0;
    int32_t direction_flow = 0;
    int32_t direction_grain = 0;
    int32_t direction_jitter = 0;
    int32_t direction_opacity = 0;
    int32_t direction_rank = 0;
    int32_t direction_resaturation = 0;
    int32_t direction_size = 0;
    int32_t direction_volume = 0;
    int32_t grain = 0;
    int32_t advance = 0;
    int32_t min_advance = 0;
    int32_t jitter = 0;
    int32_t h_jitter = 0;
    int32_t s_jitter = 0;
    int32_t v_jitter = 0;
    int32_t opacity = 0;
    int32_t contact_angle = 0;
    int32_t bristle_scale = 0;
    int32_t turn = 0;
};
extern BrushFixedParameters brush_fixed_parameters;

// The dab's 2 x 2 matrices (16.16, m11, m12, m21, m22): device to dab, and dab to device.
struct DabTransform {
    int32_t inverse[4] = {0x10000, 0, 0, 0x10000};
    int32_t forward[4] = {0x10000, 0, 0, 0x10000};
};
extern DabTransform dab_transform;

// Re-derives everything that depends on the current variant once it changed:
// the fixed copies, the dab transform, the paint procedures and the engine.
void refresh_brush_parameters();
// Recomputes dab_transform from the variant's base-angle and thinness.
void refresh_dab_transform();
