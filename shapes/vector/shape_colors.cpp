// shapes/vector/shape_colors.cpp: the default and selected shape colours and
// switches, and the routing of the current colours to them.
#include "shapes/vector/shape_colors.h"

#include "color/current_colors.h"
#include "layers/floater_tree.h"
#include "layers/selection_state.h"
#include "layers/shape_floater.h"
#include "platform/okt_time.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/state_binding.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_attr_commands.h"
#include "shapes/vector/shape_attributes.h"
#include "shapes/vector/shape_attributes_internal.h"
#include "shapes/vector/shape_color_tokens.h"
#include "shapes/vector/shape_point_selection.h"
#include "shell/front_document.h"
#include "shell/toolbox.h"

namespace {

// Keeps the stroke and fill colours and switches for new shapes and for selected shapes, and
// passes colour changes to one or the other by current tool. Defaults live in the default shape
// template and, for pen switches, in the shape preferences; selection values live in one shared
// struct. Selection setters store their value there first, then run a callback over the selected
// layers that reads it back. Giving the default colour to the selection is the path wrapped in an
// undo step and recorded as a script token.
struct SelectionColors {
    uint32_t stroke_color = 0;
    uint32_t fill_color = 0;
    uint8_t stroke_on = 0;
    uint8_t fill_on = 0;
};
// The time of the previous click on one of the two buttons, if any.
struct ButtonClick {
    // Without this flag a first click soon after tick 0 would pass as the second of a pair.
    bool any = false;
    uint32_t when = 0;
};
ButtonClick g_last_stroke_click;
ButtonClick g_last_fill_click;
// The give_ callbacks below ignore their context argument and read this instead, so it must be set
// before they run.
SelectionColors g_selection;

bool is_pen_tool(int16_t tool)
{
    return tool == kPenShapeTool || tool == kQuickCurveShapeTool;
}
bool is_box_tool(int16_t tool)
{
    return tool == kRectangleShapeTool || tool == kOvalShapeTool;
}
// The shape selection tools, whose colour changes go to the selected shapes.
bool is_shape_selection_tool(int16_t tool)
{
    // Tools 14 to 18 and 25 count; 19 to 24 do not.
    return (tool >= 14 && tool <= 18) || tool == 25;
}

void set_bits(uint32_t& word, uint32_t bits, uint8_t on)
{
    // Only the named bits change, and any nonzero `on` sets them.
    word = on != 0 ? word | bits : word & ~bits;
}

// Calls fn for a shape, or for every shape among a group's members.
template <class Fn> void for_shapes_in(FloaterRecord* layer, Fn fn)
{
    for_shapes_under(layer, false, fn);
}

void rebound_and_redraw(ShapeRecord& shape)
{
    // Bounds come first so that the redraw request is made with the shape's new extent.
    compute_shape_bounds(&shape);
    invalidate_shape(&shape);
}

void give_selection_stroke(FloaterRecord* layer, void*)
{
    for_shapes_in(layer, [](ShapeRecord& s) {
        s.stroke_color = g_selection.stroke_color;
        rebound_and_redraw(s);
    });
}
void give_selection_fill(FloaterRecord* layer, void*)
{
    for_shapes_in(layer, [](ShapeRecord& s) {
        s.fill_color = g_selection.fill_color;
        rebound_and_redraw(s);
    });
}
void give_stroke_on(FloaterRecord* layer, void*)
{
    for_shapes_in(layer, [](ShapeRecord& s) {
        // Invalidated once before the change and again after rebounding, so the area covered under
        // the old bounds is repainted too.
        invalidate_shape(&s);
        set_bits(s.flags, kFloaterStrokeOn, g_selection.stroke_on);
        rebound_and_redraw(s);
    });
}
void give_fill_on(FloaterRecord* layer, void*)
{
    for_shapes_in(layer, [](ShapeRecord& s) {
        set_bits(s.flags, kFloaterFillOn, g_selection.fill_on);
        rebound_and_redraw(s);
    });
}

void give_default_color(FloaterRecord* layer, bool stroke)
{
    DocumentRecord* document = front_document();
    for_shapes_in(layer, [&](ShapeRecord& s) {
        (void)undo_note_layer_attributes(&s);
        // A reference into the record, taken after the undo note so that the step keeps the old
        // colour.
        uint32_t& color = stroke ? s.stroke_color : s.fill_color;
        color = stroke ? default_shape_stroke_color() : default_shape_fill_color();
        const uint32_t shown = stroke ? kFloaterStrokeOn : kFloaterFillOn;
        // A shape whose stroke or fill is switched off still takes the colour, but nothing visible
        // changed, so no redraw is requested. The bounds are left as they are because only the
        // colour differs.
        if ((s.flags & shown) != 0) {
            invalidate_shape(&s);
            if (document != nullptr)
                update_dynamic_floaters_above(document, &s);
        }
    });
}

// A double click on one of the two buttons: one undo step over the selected
// shapes, then the token. The click time is kept either way.
bool default_color_double_click(ButtonClick& last_click, bool stroke)
{
    const uint32_t now = OktTickCount();
    // Unsigned subtraction survives the tick counter wrapping: a click at 0xFFFFFFF0 followed by
    // one at 0x10 gives 0x20 ticks.
    const bool double_click = last_click.any && now - last_click.when < OktGetDblTime();
    // The time is replaced even after a double click, so a quick third click counts as another
    // one.
    last_click = ButtonClick{true, now};
    if (!double_click || front_document() == nullptr)
        return true;
    give_default_shape_color_to_selection(stroke);
    return true;
}

} // namespace

void give_default_stroke_color(FloaterRecord* layer, void*)
{
    give_default_color(layer, true);
}

void give_default_fill_color(FloaterRecord* layer, void*)
{
    give_default_color(layer, false);
}

void give_default_shape_color_to_selection(bool stroke)
{
    // With no document there is neither an undo step nor a recorded token.
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    (void)undo_begin(document, kUndoKindShapeAttributes,
                     stroke ? kLabelShapeStrokeColor : kLabelShapeFillColor);
    // Must run between opening and closing the step, since each shape's old attributes are noted
    // in the open one.
    apply_to_selected_floaters(stroke ? give_default_stroke_color : give_default_fill_color, nullptr);
    undo_close_step();
    if (stroke)
        record_shape_stroke_color();
    else
        record_shape_fill_color();
}

void set_default_shape_stroke_color(uint32_t color)
{
    // The top byte is dropped, so 0xFF112233 is kept as 0x00112233.
    default_shape_template.stroke_color = color & 0x00FFFFFF;
    redraw_state_objects(kStatePbDefaultShapeStrokeColor, true);
}

void set_default_shape_fill_color(uint32_t color)
{
    default_shape_template.fill_color = color & 0x00FFFFFF;
    redraw_state_objects(kStatePbDefaultShapeFillColor, true);
}

uint32_t default_shape_stroke_color()
{
    return default_shape_template.stroke_color;
}

uint32_t default_shape_fill_color()
{
    return default_shape_template.fill_color;
}

void set_selected_shapes_stroke_color(uint32_t color)
{
    // Stored before the document check, so the colour is remembered even when there is nothing to
    // apply it to.
    g_selection.stroke_color = color & 0x00FFFFFF;
    if (front_document() == nullptr)
        return;
    apply_to_selected_floaters(give_selection_stroke, nullptr);
    redraw_state_objects(kStatePbShapeStrokeColor, true);
}

void set_selected_shapes_fill_color(uint32_t color)
{
    g_selection.fill_color = color & 0x00FFFFFF;
    if (front_document() == nullptr)
        return;
    apply_to_selected_floaters(give_selection_fill, nullptr);
    redraw_state_objects(kStatePbShapeFillColor, true);
}

uint32_t selected_shapes_stroke_color()
{
    return g_selection.stroke_color;
}

uint32_t selected_shapes_fill_color()
{
    return g_selection.fill_color;
}

void set_selected_shapes_stroke_on(uint8_t on)
{
    // Reduced to 0 or 1, as the same value later sets the palette state.
    g_selection.stroke_on = on != 0;
    if (front_document() == nullptr)
        return;
    apply_to_selected_floaters(give_stroke_on, nullptr);
    set_state_flag(kStatePbShapeStroke, g_selection.stroke_on, true);
}

void set_selected_shapes_fill_on(uint8_t on)
{
    g_selection.fill_on = on != 0;
    if (front_document() == nullptr)
        return;
    apply_to_selected_floaters(give_fill_on, nullptr);
    set_state_flag(kStateShapeFillOn, g_selection.fill_on, true);
}

void set_default_stroke_switch(uint8_t on)
{
    if (is_pen_tool(current_tool)) {
        uint32_t switches = uint32_t(shape_prefs.new_shape_switches);
        // Open and closed shapes switch together. The stroke bits are 0x2 and 0x8, so turning
        // stroke off takes 0x1F to 0x15 and leaves the fill bits and 0x10 alone.
        set_bits(switches, kStrokeNewOpenShapes | kStrokeClosedShapes, on);
        shape_prefs.new_shape_switches = int32_t(switches);
    } else if (is_box_tool(current_tool)) {
        set_bits(default_shape_template.flags, kFloaterStrokeOn, on);
    } else {
        // Leaves before the state is touched, so the palette keeps showing the earlier value.
        return;
    }
    set_state_flag(kStatePbDefaultShapeStroke, on != 0, true);
}

void set_default_fill_switch(uint8_t on)
{
    if (is_pen_tool(current_tool)) {
        uint32_t switches = uint32_t(shape_prefs.new_shape_switches);
        // The fill pair is 0x1 and 0x4; turning it on takes 0xA to 0xF.
        set_bits(switches, kFillNewOpenShapes | kFillClosedShapes, on);
        shape_prefs.new_shape_switches = int32_t(switches);
    } else if (is_box_tool(current_tool)) {
        set_bits(default_shape_template.flags, kFloaterFillOn, on);
    } else {
        return;
    }
    set_state_flag(kStatePbDefaultShapeFill, on != 0, true);
}

bool default_stroke_switch(int16_t tool)
{
    // Either bit is enough, so preferences that stroke only closed shapes still read as on. Tools
    // other than the pens are answered from the default shape.
    if (is_pen_tool(tool))
        return (shape_prefs.new_shape_switches & (kStrokeNewOpenShapes | kStrokeClosedShapes)) != 0;
    return (default_shape_template.flags & kFloaterStrokeOn) != 0;
}

bool default_fill_switch(int16_t tool)
{
    if (is_pen_tool(tool))
        return (shape_prefs.new_shape_switches & (kFillNewOpenShapes | kFillClosedShapes)) != 0;
    return (default_shape_template.flags & kFloaterFillOn) != 0;
}

void apply_primary_color_to_shapes(uint32_t color)
{
    // Primary means stroke and secondary means fill, for defaults and selection alike.
    if (is_pen_tool(current_tool) || is_box_tool(current_tool))
        set_default_shape_stroke_color(color);
    else if (is_shape_selection_tool(current_tool))
        set_selected_shapes_stroke_color(color);
}

void apply_secondary_color_to_shapes(uint32_t color)
{
    if (is_pen_tool(current_tool) || is_box_tool(current_tool))
        set_default_shape_fill_color(color);
    else if (is_shape_selection_tool(current_tool))
        set_selected_shapes_fill_color(color);
}

void update_shape_palette(FloaterRecord* layer)
{
    bool gathered = false;
    if (layer != nullptr) {
        // The collector gets the flag's address as its context; `gathered` stays false unless the
        // collector sets it.
        bool* seeded = &gathered;
        collect_shape_attributes_cb(layer, seeded);
    } else if (front_document() != nullptr) {
        gathered = collect_selected_shape_attributes();
    }
    // Done before the early return, so the controls are also disabled when no shape was found.
    for (const int state :
         {kStatePbShapeStroke, kStatePbShapeFill, kStatePbShapeFillColor, kStatePbShapeStrokeColor})
        enable_state_objects(gathered, state, true);
    if (!gathered)
        return;
    const ShapeAttributeSet& set = shape_attribute_set;
    // Copied directly instead of through the setters, which would write these values back into
    // every selected shape.
    g_selection.stroke_on = set.stroked;
    g_selection.fill_on = set.filled;
    g_selection.stroke_color = set.stroke_color;
    g_selection.fill_color = set.fill_color;
    set_state_flag(kStatePbShapeStroke, set.stroked, true);
    set_state_flag(kStatePbShapeFill, set.filled, true);
    redraw_state_objects(kStatePbShapeFillColor, true);
    redraw_state_objects(kStatePbShapeStrokeColor, true);
}

void shape_tool_palette_state(int16_t tool)
{
    // For other tools both switch states stay as they were; the two colours below are redrawn
    // regardless.
    if (is_pen_tool(tool) || is_box_tool(tool)) {
        set_state_flag(kStatePbDefaultShapeStroke, default_stroke_switch(tool), true);
        set_state_flag(kStatePbDefaultShapeFill, default_fill_switch(tool), true);
    }
    redraw_state_objects(kStatePbDefaultShapeFillColor, true);
    redraw_state_objects(kStatePbDefaultShapeStrokeColor, true);
}

void reset_shape_tool()
{
    // The slots' colours pass through the setters, which mask them and redraw their states.
    set_default_shape_stroke_color(primary_slot.rgb);
    set_default_shape_fill_color(secondary_slot.rgb);
    if (is_pen_tool(current_tool)) {
        // These setters test current_tool again, so they reach the pen preferences here and the
        // default shape's flags in the branch below.
        set_default_fill_switch(0);
        set_default_stroke_switch(1);
    } else if (is_box_tool(current_tool)) {
        set_default_fill_switch(1);
        set_default_stroke_switch(0);
    }
}

bool apply_default_fill_on_double_click()
{
    // Fill and stroke keep separate click times, so one click on each button never makes a double
    // click.
    return default_color_double_click(g_last_fill_click, false);
}

bool apply_default_stroke_on_double_click()
{
    return default_color_double_click(g_last_stroke_click, true);
}
