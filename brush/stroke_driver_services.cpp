// brush/stroke_driver_services.cpp: the stand-ins of the stroke driver (see the header).
#include "brush/stroke_driver_services.h"

#include "raster/picture.h"
#include "shell/alerts.h"

// Gives fixed answers to the questions the stroke driver asks: false, null or zero whatever the
// arguments, while the two setters leave their record untouched. The plug-in brush-down also
// refuses, but it first clears its two output bytes and reports to the user.
bool floater_automatic_method(const FloaterRecord*)
{
    return false;
}

bool selection_whole_layer(const FloaterRecord*)
{
    return false;
}

void set_selection_whole_layer(FloaterRecord*, bool) {}

FloaterRecord* plugin_floater_source_layer(FloaterRecord*)
{
    return nullptr;
}

void selection_outline_visible(FloaterRecord*, bool) {}

bool pressure_offset_cloning_on()
{
    return false;
}

// Both bytes are written before the refusal, so the caller may read them whatever the result;
// neither pointer may be null.
bool plugin_floater_brush_down(OktEventRecord*, uint8_t* lock, uint8_t* source_layer, FloaterRecord*)
{
    *lock = 0;
    *source_layer = 0;
    report_not_available("Painting on a plug-in layer");
    return false;
}

uint32_t document_plugin_brush_value(const DocumentRecord*)
{
    return 0;
}
