// brush/stroke_driver.cpp: PLACEHOLDER: being built.
#include "brush/stroke_driver.h"

#include "raster/picture.h"
#include "script/enable_rule_services.h"
#include "shell/front_document.h"

namespace {
constexpr uint32_t kFloaterLocked = 0x40000; // the layer cannot be painted
} // namespace

uint16_t stroke_click_modifiers = 0;
bool stroke_undo_suspended = false;

bool stroke_start(const StrokePoint&)
{
    return false; // PLACEHOLDER
}
void stroke_add_point(const StrokePoint&) {}
void stroke_end() {}
bool setup_stroke_target()
{
    return false; // PLACEHOLDER
}
FloaterRecord* find_stroke_target_layer()
{
    return nullptr; // PLACEHOLDER
}
void prepare_stroke_undo(int16_t) {}
bool brush_target_unpaintable()
{
    const DocumentRecord* document = front_document();
    if (document == nullptr)
        return true;
    const FloaterRecord* floater = document->current_floater;
    const int16_t channel = document_current_channel_kind(document);
    const bool mask_channel = channel >= 2 && channel <= 4;
    return floater != nullptr && (floater->flags & kFloaterLocked) != 0 && !mask_channel;
}

bool update_brush_caution()
{
    return false; // PLACEHOLDER
}
void stroke_begin_at_point(const StrokePoint&) {}
void stroke_continue_to_point(const StrokePoint&, bool) {}
void stroke_add_dirty_rect(const OktRect&, int16_t) {}
void stroke_update_display() {}
void stroke_buffer_append_point(const StrokePoint& point)
{
    recorded_stroke.append(point);
}
