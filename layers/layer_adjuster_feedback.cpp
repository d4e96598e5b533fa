// layers/layer_adjuster_feedback.cpp: the pointer feedback over document
// windows that turns any tool into the layer adjuster while Ctrl is held,
// and the selection tool's context-menu drag.
#include "layers/floater_attribute_commands.h"

#include "layers/floater_attributes.h"
#include "layers/floater_attributes_internal.h"
#include "layers/layer_adjuster.h"
#include "layers/layer_rows.h"
#include "layers/selection_state.h"
#include "platform/okt_cursors.h"
#include "platform/okt_events.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "script/state_binding.h"
#include "shapes/vector/shape_record.h"
#include "shell/app_cursors.h"
#include "shell/cursor_feedback.h"
#include "shell/front_document.h"
#include "shell/toolbox.h"

namespace {

constexpr uint16_t kFeedbackModifier = 0x100; // Ctrl
constexpr uint16_t kFeedbackExcluded = 0x200;
constexpr int16_t kAdjusterCursor = 224;
constexpr int16_t kShapeEditCursor = 161;   // tools 11, 12 and 16
constexpr int16_t kShapeSelectCursor = 162; // tools 17 and 25

// Set while the feedback has loaded the first selected shape's attributes.
bool g_feedback_shown = false;

void show_cursor_id(int16_t id)
{
    if (const OktCursor* cursor = app_cursor(id))
        OktSetCursor(cursor);
}

// The cursor of the current tool while no feedback is shown; tools without
// one of their own keep the cursor they have.
void show_tool_cursor()
{
    switch (current_tool) {
    case 11:
    case 12:
    case 13: // the text cursor only over a text floater's text: none can be made
    case 16:
        show_cursor_id(kShapeEditCursor);
        return;
    case 17:
    case 25:
        show_cursor_id(kShapeSelectCursor);
        return;
    case 5:
    case 9:
    case 10:
    case 14:
    case 15:
    case 18:
        set_tool_cursor();
        return;
    default:
        return;
    }
}

// The first selected floater's attributes when it is a shape.
void load_selected_shape()
{
    OktRect bounds{};
    int16_t count = 0;
    FloaterRecord* first = nullptr;
    if (!get_selected_floaters(&bounds, &count, &first) || first == nullptr || first->type != kFloaterShape)
        return;
    const auto* shape = static_cast<const ShapeRecord*>(first);
    set_shape_line_width_state(shape->stroke_width);
    set_floater_opacity_state(opacity_state_of(shape->fill_opacity));
    set_state_value(kStateShapeFill, (shape->flags & kFloaterFillOn) != 0 ? 1 : 0, true);
}

} // namespace

void layer_adjuster_mouse_moved(OktEventRecord* event)
{
    if (event == nullptr)
        return;
    const bool feedback =
        (event->modifiers & kFeedbackModifier) != 0 && (event->modifiers & kFeedbackExcluded) == 0;
    if (!feedback) {
        show_tool_cursor();
        g_feedback_shown = false;
        return;
    }
    show_cursor_id(kAdjusterCursor);
    if (g_feedback_shown && current_tool != 16)
        return;
    load_selected_shape();
    g_feedback_shown = true;
}

void selection_menu_hit(const OktEventRecord* event, int16_t duplicate)
{
    DocumentRecord* document = front_document();
    if (event == nullptr || document == nullptr)
        return;
    if (doc_has_selection(document, nullptr))
        set_path_mask_visible(0);
    OktEventRecord drag = *event;
    (void)drag_floater_or_selection(&drag, duplicate != 0 ? 1 : 0, 1, 1);
}
