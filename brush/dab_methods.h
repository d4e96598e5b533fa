// brush/dab_methods.h: the procedures between a placed dab mask and the row
// routines of the paint methods.
//
// A dab procedure decides what a dab of the current paint method touches
// (which planes, which prepared sources) and walks the dab's rectangle tile
// by tile (brush/tile_driver.h). Its tile callback saves each tile for undo
// before the first write of the stroke's step and pins it; the span procedure
// then clips the dab to the tile, walks its rows and hands each one to the
// row routine in a DepositRow, with the paper grain, the colour-well row and
// the row carrying the selection mask. The directional-grain and drop
// procedures do their own pixel work in the dab work buffers.
//
// The paint-method selector fills the slots below; plug-in brushes choose
// the built-in pairs by number. Rows are handed on as pointers into the
// resident tile, never copied. User-interface thread only: the slots, the
// paint record and the buffers are global.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DabMask;
struct DabPaintRecord;
struct DepositRow;
struct FloaterRecord;
struct TileVisit;

// A dab procedure: the mask, the dab centre (picture pixels), the span the
// span walker handed over (the dab's placed rectangle), the stroke's target
// picture and the paint record.
using DabProcedure = void (*)(const DabMask* mask, OktPoint point, const OktRect* span,
                              FloaterRecord* picture, DabPaintRecord* paint);
// A span procedure: the mask; `offset` packs the row (low 16 bits) and the
// column (high 16 bits) of the mask's top-left corner relative to the tile
// origin; the tile; the picture; the paint record.
using SpanProcedure = void (*)(const DabMask* mask, int32_t offset, const TileVisit& visit,
                               FloaterRecord* picture, DabPaintRecord* paint);
// A row routine (row deposit routine, span compositor, impasto or clone-type
// routine); its result is not used here.
using RowRoutine = int32_t (*)(DepositRow* row, DabPaintRecord* paint);

// The paint-procedure slots.
struct PaintProcedureSlots {
    DabProcedure dab = nullptr;
    DabProcedure depth_dab = nullptr; // impasto depth (the second dab procedure)
    SpanProcedure span = nullptr;
    SpanProcedure depth_span = nullptr;
    RowRoutine row = nullptr;
    RowRoutine impasto = nullptr;    // colour or depth rows of impasto paint
    RowRoutine clone_type = nullptr; // adjusts the source colour row for the clone type
};
extern PaintProcedureSlots paint_procs;

// The source colour rows the colour-well spans hand on: the colour well
// (row stride in pixels) and the picture rectangle its first row and column
// stand for; a null base paints nothing. Filled for each dab by the clone
// procedure or the cloning code's dab hook.
struct ColorWellRows {
    const uint32_t* base = nullptr;
    int32_t stride = 0;
    OktRect rect;
};
extern ColorWellRows color_well;
// The depth colour well of the impasto routines: filled by the clone depth
// procedure, or with the ploughed depth block by the plough dab.
extern ColorWellRows depth_well;

// ---- Dab procedures

void dab_proc_standard(const DabMask* mask, OktPoint point, const OktRect* span, FloaterRecord* picture,
                       DabPaintRecord* paint);
void dab_proc_mask_plane(const DabMask* mask, OktPoint point, const OktRect* span, FloaterRecord* picture,
                         DabPaintRecord* paint);
void dab_proc_wet_layer(const DabMask* mask, OktPoint point, const OktRect* span, FloaterRecord* picture,
                        DabPaintRecord* paint);
void dab_proc_clone(const DabMask* mask, OktPoint point, const OktRect* span, FloaterRecord* picture,
                    DabPaintRecord* paint);
void dab_proc_directional_grain(const DabMask* mask, OktPoint point, const OktRect* span,
                                FloaterRecord* picture, DabPaintRecord* paint);
void dab_proc_drop(const DabMask* mask, OktPoint point, const OktRect* span, FloaterRecord* picture,
                   DabPaintRecord* paint);
// Second-slot procedures (impasto depth).
void dab_proc_depth(const DabMask* mask, OktPoint point, const OktRect* span, FloaterRecord* picture,
                    DabPaintRecord* paint);
void dab_proc_clone_depth(const DabMask* mask, OktPoint point, const OktRect* span, FloaterRecord* picture,
                          DabPaintRecord* paint);
void dab_proc_drop_depth(const DabMask* mask, OktPoint point, const OktRect* span, FloaterRecord* picture,
                         DabPaintRecord* paint);

// ---- Span procedures

void span_proc_plain(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                     DabPaintRecord* paint);
void span_proc_grain(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                     DabPaintRecord* paint);
void span_proc_mask_plane(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                          DabPaintRecord* paint);
void span_proc_grain_mask_plane(const DabMask* mask, int32_t offset, const TileVisit& visit,
                                FloaterRecord* picture, DabPaintRecord* paint);
void span_proc_color_well(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                          DabPaintRecord* paint);
void span_proc_grain_color_well(const DabMask* mask, int32_t offset, const TileVisit& visit,
                                FloaterRecord* picture, DabPaintRecord* paint);
void span_proc_color_well_depth(const DabMask* mask, int32_t offset, const TileVisit& visit,
                                FloaterRecord* picture, DabPaintRecord* paint);
void span_proc_wet_grain(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                         DabPaintRecord* paint);
void span_proc_none(const DabMask* mask, int32_t offset, const TileVisit& visit, FloaterRecord* picture,
                    DabPaintRecord* paint);

// ---- Choosing the pair for a method

struct DabProcedurePair {
    DabProcedure dab = nullptr;
    SpanProcedure span = nullptr;
    friend constexpr bool operator==(const DabProcedurePair&, const DabProcedurePair&) = default;
};

// What the choice depends on besides the method.
struct DabMethodContext {
    bool directional_grain = false; // directional paper grain is on
    bool color_well = false;        // the colour-well test holds (a clone source feeds the well)
    bool eraser_on_layer = false;   // a layer other than the canvas without preserved transparency
};

// The dab and span procedures of paint method 1 to 37 when the stroke paints
// a picture; a null pair for a method without procedures.
DabProcedurePair dab_procedures_for_method(int16_t method, const DabMethodContext& context);
// The pair while the user edits a channel of the front document (kinds 1 to 4).
DabProcedurePair dab_procedures_for_channel(int16_t method);
// The second-slot pair: the drop depth procedure for the drop methods, else
// by impasto `z-drawing-type` 1 to 5 (`clone_layer`: the clone hooks report a
// clone layer); a null pair for other types.
DabProcedurePair depth_procedures_for(int16_t method, int16_t z_drawing_type, bool clone_layer);
// The plug-in suite's built-in pairs: 1 standard + plain, 2 standard + grain,
// 3 clone + colour-well, 4 clone + grain colour-well, 5 wet layer + wet grain,
// 6 mask plane + mask plane, 7 mask plane + grain mask plane. Installs the
// pair in the slots; false, installing nothing, for another number (8, which
// keeps the slots, is the caller's).
bool install_builtin_dab_procedures(int16_t number);

// ---- Method colour table

// Rebuilds the 256 colours of the colourize methods from the paint record's
// primary and secondary colours: entry i (0 to 254) the dithered mix of the
// secondary toward the primary by i / 255, entry 255 by 0xFFFF. The block is
// allocated once; when it cannot be, the table stays as it was. The paint
// record points at it afterwards.
void build_method_color_table();
// The table, or null before the first build.
const uint32_t* method_color_table();

// ---- State shared with the impasto routines

// The depth under the dab centre, sampled by the impasto depth procedure.
extern uint32_t depth_under_dab;
