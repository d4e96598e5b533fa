// brush/dab_builder.h: the pre-built dab masks of the current brush variant.
//
// Stroke rendering computes no dab shapes. Before a stroke, the static dab
// types (Circular, SinglePixel, StaticBristle, Captured) are rendered into a
// table of 8-bit coverage masks: one dab set per size step and angle step,
// each set holding the dab at every sub-pixel phase (up to 8 x 8 for small
// dabs), so that laying a dab only picks a mask (pick_dab_mask) and copies
// its rows. The other dab types are drawn while the stroke runs; for them,
// and for image-hose strokes, a build only records the variant as built.
//
// Coverage is 0 (none) to 255 (full). Sizes and angles are 16.16 (pixels,
// radians). A build replaces the table only when it succeeds: a failed,
// cancelled or refused build leaves the previous table as it was and marks
// built_variant stale, so the next staleness test builds again.
//
// User-interface thread only: the table and the builder's records are global
// and unguarded.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct BrushVariant;

// ---- Masks and dab sets

// One mask: this 8-byte header, then height x width coverage bytes, row by
// row. Held in a relocatable block (dab_alloc_handle) of 8 + height x width
// bytes, or in place inside a pre-built brush block, where masks follow one
// another at any byte offset: hence no alignment.
struct [[gnu::packed]] DabMask {
    int16_t height = 0;     // rows
    int16_t width = 0;      // columns
    int16_t center_row = 0; // rows from the top edge to the dab centre
    int16_t center_col = 0; // columns from the left edge to the dab centre

    const uint8_t* coverage() const { return reinterpret_cast<const uint8_t*>(this + 1); }
    uint8_t* coverage() { return reinterpret_cast<uint8_t*>(this + 1); }
    const uint8_t* row(int32_t y) const { return coverage() + y * int32_t(width); }
};
static_assert(sizeof(DabMask) == 8, "the mask header is four 16-bit fields");

// Sub-pixel phases per axis: 1, 2, 4 or 8, so a set holds at most 64 masks.
constexpr int32_t kDabMaxPhases = 8;
constexpr int32_t kDabSetMaskSlots = kDabMaxPhases * kDabMaxPhases;

// The masks of one size step and angle step (a non-relocatable block).
struct DabSet {
    OktFixed size = 0; // radius in pixels
    // cos θ, sin θ x thinness, -sin θ, cos θ x thinness: the dab's forward
    // rotation; filled only when the table has more than one angle step.
    OktFixed rotation[4] = {};
    int16_t profile = 0; // the variant's `profile`
    int16_t phases = 1;  // 1, 2, 4 or 8
    // The mask for row phase r and column phase c at r x phases + c; a null
    // handle means no mask (zero radius or thinness).
    OktHandle masks[kDabSetMaskSlots] = {};

    // The mask at `index`, or null.
    const DabMask* mask(int32_t index) const
    {
        return masks[index] != nullptr ? reinterpret_cast<const DabMask*>(*masks[index]) : nullptr;
    }
};

// The dab table: one instance, current_dab_table.
struct DabTable {
    // size_steps x angle_steps sets; the set for size step s and angle step a
    // at a x size_steps + s. Null when nothing is built.
    DabSet** sets = nullptr;
    int16_t set_count = 0; // size_steps x angle_steps
    int16_t size_steps = 0;
    int16_t angle_steps = 0;
    // The largest mask height and width, and the union of every mask's
    // rectangle placed with its centre at the origin: the per-stroke work
    // buffers and the plug-in dab buffer size themselves from these.
    int16_t largest_height = 0;
    int16_t largest_width = 0;
    OktRect union_rect{};
    // Set when the whole table was restored from the pre-built brush cache:
    // the masks stay in that block (the live packed handle), and `sets` is
    // one pointer block holding the set pointers, the sets and the mask
    // handles' master pointers into it. Both go with the table.
    OktHandle packed_dab_handle = nullptr;

    const DabSet* set(int32_t size_step, int32_t angle_step) const
    {
        return sets[angle_step * size_steps + size_step];
    }
};
extern DabTable current_dab_table;

// The dab rotation record: cos θ, -sin θ, sin θ / thinness, cos θ / thinness
// (a pixel offset into the dab's own frame), then cos θ, sin θ x thinness,
// -sin θ, cos θ x thinness (the forward rotation), for the angle step last
// set up by a build or an estimate. The previews read it.
extern OktFixed dab_rotation[8];

// ---- Building

// Result codes of a build.
enum DabBuildResult : int16_t {
    kDabBuildDone = 0,         // built, or nothing to build
    kDabBuildCancelled = 1,    // the user stopped it
    kDabBuildNoMemory = 11,    // alert 11 shown
    kDabBuildNoCaptured = 292, // alert 292 shown
};

// A build is refused (alert 11) when its estimate exceeds this many bytes.
constexpr int64_t kDabTableByteLimit = 20000000;

// Builds the table for current_variant. With `show_cursor` the watch cursor
// shows while building and the arrow afterwards. Progress is reported (with
// the cancel check) after each angle step. A variant whose shaping fields
// cannot give a finite table (a non-finite field, a radius at or below 0, a
// size step at or below 1.0 where sizes step, more than 32767 sets) is
// refused like one over the memory limit.
int16_t build_current_dab(bool show_cursor);
// Disposes the table (with the live packed handle that holds its masks);
// current_dab_table is empty afterwards.
void free_dab_table();
// Disposes `table`'s sets and masks (or its packed block) and empties it.
void dispose_dab_table(DabTable& table);

// The mask for a dab centred at the 16.16 point: the set's phase nearest to
// the point and the integer position its centre goes to (floored, also for
// negative coordinates). Null when the set holds no mask.
struct PickedDabMask {
    int32_t x = 0, y = 0;
    const DabMask* mask = nullptr;
};
PickedDabMask pick_dab_mask(OktFixed x, OktFixed y, const DabSet& set);

// ---- The step counts a build uses (also for the estimate)

// The size steps: count, first size and per-step factor (16.16). count is 0
// when the variant cannot give a finite table.
struct DabSizeSteps {
    int32_t count = 0;
    OktFixed first = 0;
    OktFixed factor = 0x10000;
};
// The angle steps: count, first angle and step (16.16 radians).
struct DabAngleSteps {
    int32_t count = 0;
    OktFixed first = 0;
    OktFixed step = 0;
};
DabSizeSteps dab_size_steps(const BrushVariant& variant);
DabAngleSteps dab_angle_steps(const BrushVariant& variant);
// The phases per axis for a set of this size (16.16) and dab type.
int16_t dab_phases(OktFixed size, int32_t dab_type);
// The bytes a build of `variant` would take: the masks with their headers
// and 4 bytes per table entry, in 64 bits; -1 when the variant is refused.
int64_t estimate_dab_table_bytes(const BrushVariant& variant);

// ---- The bristle pattern of the static-bristle dab

// Reads 'PST2' id 1 from the program's own resource file (app_res_file, or
// the current file when none is recorded). False, and an empty pattern, when
// the resource is missing, shorter than its count says, or memory fails.
bool load_bristle_table();
// Makes the pattern of a 'PST2' resource's data (a big-endian 16-bit count,
// then x, y and w of each bristle as 32-bit fractions of 2^32) the one in
// use. False, the pattern in use kept, when the data are shorter than their
// count says or memory fails. Bytes after the last bristle are not read.
bool install_bristle_pattern(const uint8_t* data, int32_t length);
// The pattern as loaded: bristle positions in the unit square.
struct BristlePoint {
    double x = 0, y = 0;
};
struct BristleTable {
    int32_t count = 0;
    const BristlePoint* points = nullptr;
    double mean_sqrt_weight = 0; // the mean of √w over the bristles
    double sqrt_count = 0;       // √count
};
BristleTable bristle_table();

// ---- The memory guard: both make room by paging tiles out first.

// A relocatable block, or null; fails without allocating when the tile cache
// cannot give back enough.
OktHandle dab_alloc_handle(int32_t bytes);
// A non-relocatable block, or null; retries once after releasing more tiles.
void* dab_alloc_pointer(int32_t bytes);

// ---- Rounding helpers

// x + 0.5 truncated toward zero, as a 16-bit integer (saturating).
int16_t round_half_up_short(double x);
// floor(x) and ceil(x) as 16-bit integers (saturating).
int16_t floor_short(double x);
int16_t ceil_short(double x);

// ---- Previews of the current dab

// Width and height (equal) of the preview box for the current dab type at
// this size: 1 for SinglePixel, trunc((size + 1) x 2) for StaticBristle,
// 2 x floor(size) + 5 for the other types up to 23, 0 above.
int16_t dab_preview_size(OktFixed size);
// Renders the current dab's mask at phase 0, centred and clipped, into
// 32-bit pixels: each coverage byte v becomes a pixel of four bytes 255 - v.
// Nothing when thinness or radius is 0 or the dab type is above 23.
void build_dab_preview(OktFixed size, OktFixed angle, uint32_t* pixels, int32_t width, int32_t height,
                       int32_t row_bytes);
// Draws the outline of the current dab's size range into 32-bit grey pixels.
void render_dab_preview_bitmap(uint32_t* pixels, int32_t rows, int32_t columns, int32_t row_bytes,
                               OktFixed scale);
