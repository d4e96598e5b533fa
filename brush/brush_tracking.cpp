// brush/brush_tracking.cpp: PLACEHOLDER: being built.
#include "brush/brush_tracking.h"

namespace {
BrushTracking g_current;
} // namespace

void get_brush_tracking(BrushTracking* record)
{
    if (record != nullptr)
        *record = g_current;
}
void set_brush_tracking(const BrushTracking*) {}
void load_brush_tracking() {}
