// brush/paint_procs.h: choosing the procedures that lay a static dab for the
// current paint method.
//
// A dab of a built brush goes through a chain: a dab procedure walks the
// tiles it touches, a span procedure walks its rows inside one tile, and a
// row routine changes the pixels of one row. Impasto adds a depth chain, the
// cloning methods a procedure that fills the clone-source row first. The
// chain follows the variant's method (`pen-type` 1 to 37; 100 and up are
// plug-in methods, whose suite installs their procedures), the channel being
// painted (a mask channel takes the byte compositors), the preserve-
// transparency option, directional paper grain, the impasto depth method and
// the clone type.
//
// `select_paint_procs` gathers those inputs, clears all seven slots of
// `paint_procs` and fills them from the method tables, so that no procedure
// of an earlier method survives into the next stroke. It also rewrites the
// variant's `wet` flag and, for the colourize methods, rebuilds the method
// colour table. The choice itself is `paint_procs_for`, a function of the
// inputs alone. User-interface thread only: the slots are global.
#pragma once
#include <cstdint>

#include "brush/dab_methods.h"

// Everything the choice reads, gathered once from the current state.
struct PaintProcInputs {
    int16_t method = 0;             // the variant's pen-type
    int32_t channel_kind = 0;       // the front document's current channel: 0 composite or none, 1 to 4 masks
    int16_t z_drawing_type = 0;     // impasto depth method, 0 "Default" to 5 "PenWeaving"
    uint8_t clone_type = 0;         // the variant's clone-type
    bool clone_source = false;      // the colour-well test (clone_from_source_active)
    bool directional_grain = false; // the directional paper grain option
    bool canvas = true;             // the stroke paints the document itself, not a layer
    bool preserve_transparency = false;
    bool plow = false; // impasto_plow_active
};

// The inputs as they stand now: the current variant, the front document's
// current channel, the stroke target and the options.
PaintProcInputs current_paint_proc_inputs();

// The seven slots for these inputs, starting from all empty (null).
PaintProcedureSlots paint_procs_for(const PaintProcInputs& inputs);

// True for the water-colour methods 22 to 24, the methods the variant's
// `wet` flag marks.
bool paint_method_is_wet(int16_t method);

// Refills `paint_procs` from current_paint_proc_inputs(), rewrites the
// current variant's `wet` flag and rebuilds the method colour table for
// methods 16 and 34.
void select_paint_procs();
