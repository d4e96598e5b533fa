// layers/attribute_pending_calls.cpp: TEMPORARY. Weak definitions of the
// other layer units' routines that the attribute commands call, until those
// units land; each does nothing and answers "nothing there". The real
// definitions replace them at link time; this file goes once they are all in.
#include "layers/floater_picking.h"
#include "layers/layer_adjuster.h"
#include "layers/layer_rows.h"
#include "layers/layers_list.h"
#include "raster/undo/undo_engine.h"

__attribute__((weak)) int16_t deselect_all_floaters_of(DocumentRecord*)
{
    return 0;
}
__attribute__((weak)) int16_t drag_floater_or_selection(OktEventRecord*, uint8_t, uint8_t, uint8_t)
{
    return 0;
}
__attribute__((weak)) void draw_layer_row(CFloThumbList*, FloaterRecord*, int16_t) {}
__attribute__((weak)) bool offset_floater(FloaterRecord*, int16_t, int16_t)
{
    return false;
}
__attribute__((weak)) int16_t row_of_floater(FloaterRecord*)
{
    return 0;
}
__attribute__((weak)) bool scroll_layers_list_to_current()
{
    return false;
}
__attribute__((weak)) bool undo_begin_floater_setting(FloaterRecord*, int16_t, int16_t)
{
    return false;
}
__attribute__((weak)) bool undo_note_layer_attributes(FloaterRecord*)
{
    return false;
}
