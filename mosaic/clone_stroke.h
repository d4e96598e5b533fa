// mosaic/clone_stroke.h: what every stroke asks of cloning: whether the
// colour well is fed from the clone source, whether the impasto plough is
// on, and the hooks the stroke driver, the dab deposit and the plug-in host
// call at a stroke's start, for each dab and at its end.
//
// A stroke that clones takes the pending clone offset from its first point,
// keeps a jitter offset that moves its source point by up to the variant's
// `clone-jitter-amount` pixels, drawn again every `clone-jitter-time-threshold`
// + 1 dabs, and fills the colour well of each dab with the source pixels mapped
// through the current clone transform. No clone layer exists, so the layer
// hooks do nothing. User-interface thread only: the stroke state is global.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct DabMask;
struct FloaterRecord;

// ---- The two questions of every stroke

// The colour-well test: (the brush method category is 5, or the variant's
// behaviour flags hold TwoDimensionalWell 0x40) and `resat` is not exactly 1.0.
bool clone_from_source_active();
// True when a stroke target layer exists, it carries impasto depth and the
// variant's `plow` is not exactly 0.0.
bool impasto_plow_active();

// ---- Stroke hooks

// A stroke starts at `point` (target pixels): the jitter starts at 0 and,
// when the variant clones, a pending clone offset is taken from the point
// (source point minus the point in image pixels).
void clone_stroke_begin(OktPoint point);
// Readies the first dab at `point`: the plough has no previous dab.
void clone_dab_prepare(OktPoint point);
// Moves the jitter offset for the dab at the 16.16 `point` when its time
// has come: a new offset within +-`clone-jitter-amount` pixels once every
// `clone-jitter-time-threshold` + 1 dabs; 0 without jitter amount.
void clone_jitter_source(FixedPoint point);
// The start hook the cloning preference asks for: the jitter restarts.
void clone_stroke_start_hook();
// The stroke ended: its jitter is dropped.
void clone_stroke_end();
// Per-dab bookkeeping of the clone point pairs and the timing (`clone_dab`:
// 1 from the clone dab procedures, 0 from the others).
void clone_advance_dab(OktPoint point, int16_t clone_dab);
// The offset (vertical, horizontal) from a painted pixel to its source pixel
// for the offset clone types: the stroke's offset moved by the jitter.
void clone_source_offset(int32_t* offset_v, int32_t* offset_h);
// The clone source is read through its composite: a document with layers.
bool clone_source_composites_layers();

// ---- Dab hooks (position: the dab's centre, target pixels)

// Fills the colour well with the clone source mapped under the dab.
void clone_dab_span(OktPoint position, const DabMask* mask);
// The layer a clone dab is painted on: none exists, always null.
FloaterRecord* clone_dab_layer();
// The clone layer's steps around a dab: nothing without a clone layer.
void clone_dab_render(OktPoint position, const DabMask* mask);
void clone_dab_mask(OktPoint position, const DabMask* mask);
void clone_dab_render_point(OktPoint position, const DabMask* mask);

// ---- Impasto plough

// Builds the ploughed depth block under the dab from the target's depth
// plane (the depth step per row, then the directional average with the
// motion since the previous dab) as the depth well of the plough routine.
void impasto_plow_dab(OktPoint position, const DabMask* mask);
