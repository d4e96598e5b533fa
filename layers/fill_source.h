// layers/fill_source.h: what the paint bucket and the Fill command lay in:
// the current colour, the current gradation, the clone source or the current
// weave, one row at a time.
//
// A fill prepares its source once (begin_fill_source), renders one source
// row per run (render_fill_source_row) and ends it (end_fill_source).
// Sources that read at document rather than target positions are named by
// the caller, since each routine places them differently. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "color/color_controls.h" // kStateFillPreview, kStateFillSelector
#include "platform/okt_types.h"

// Fill sources (state 171 "Fill With").
constexpr int16_t kFillSourceColor = 0;
constexpr int16_t kFillSourceGradation = 1;
constexpr int16_t kFillSourceClone = 2;
constexpr int16_t kFillSourceWeave = 3;

constexpr int kStateFillSource = 171; // "Fill With"
constexpr int16_t kCommandSetFillWith = 397;

// The source of the next fill: a kFillSource* value. Initial 0.
extern int16_t fill_source;

// Stores the source, sets state 171 and redraws the controls of states 128
// and 369.
void set_fill_source(int16_t value);
int16_t get_fill_source();

// The bit of a source in a place mask: set, the source reads at the row's
// position plus the document offset.
constexpr uint8_t fill_source_bit(int16_t source)
{
    return uint8_t(1u << source);
}

// Where a fill's source rows are read: the document offset (the target's
// origin; 0 on the canvas) and the sources that take it.
struct FillSourcePlace {
    int16_t dh = 0, dv = 0;
    uint8_t at_document = 0; // fill_source_bit()s
};

// Prepares `source` for rows over `area` (target coordinates; moved by the
// place's offset when the weave reads at document positions): the gradation
// ramp, the weave rows. False when the weave cannot start (nothing to end).
bool begin_fill_source(int16_t source, OktRect area, FillSourcePlace place);
void end_fill_source(int16_t source);
// Tells the user why a fill from `source` could not be laid: message 720
// for a weave when none is current, else message 11 (no memory for its rows).
void alert_fill_source_failed(int16_t source);
// `count` pixels of `source` from (x, y) of the target into `buffer`; the
// colour is fill_state.fill_color. The buffer is filled in full whatever the
// source reads (pixels a source does not reach keep the colour of source 0).
void render_fill_source_row(int16_t source, int16_t x, int16_t y, int16_t count, uint32_t* buffer,
                            FillSourcePlace place);
