// shapes/vector/shape_attributes.cpp: the working set of shape attributes,
// gathered from the selected shapes, given back to them attribute by
// attribute, and made the defaults of new shapes.
#include "shapes/vector/shape_attributes.h"

#include <algorithm>
#include <cstring>

#include "color/current_colors.h"
#include "layers/floater_attributes.h"
#include "layers/floater_tree.h"
#include "layers/shape_floater.h"
#include "raster/undo/undo_engine.h"
#include "script/state_binding.h"
#include "shapes/shapes_services.h"
#include "shapes/vector/shape_attr_commands.h"
#include "shapes/vector/shape_attributes_internal.h"
#include "shapes/vector/shape_colors.h"
#include "shapes/vector/shape_point_selection.h"
#include "shapes/vector/shape_record.h"
#include "shell/toolbox.h"

// Moves shape attributes between shape records, one shared working set and the defaults of new
// shapes. Collecting visits the selected shapes: the first fills the working set, later ones add
// mixed marks to it. Editing goes the other way: a caller puts a value into the set, and
// apply_shape_attribute looks up the setter and refresh steps in a table and runs them over the
// selection. The setters read the global set instead of taking a value, so it must be filled
// before they run. store_shape_defaults copies the same set into the default shape and the
// preferences.
ShapeAttributeSet shape_attribute_set;
ShapePrefs shape_prefs;

namespace {

constexpr int kStateShapeFill = 306;
constexpr uint8_t kNibble = 0x0F;

ShapeAttributeSet& working()
{
    return shape_attribute_set;
}

// Widens a stored opacity to 16.16. 0xFFFF stands for exactly 1.0 (0x10000), which does not fit 16
// bits; 0x8000 passes through as 0.5.
int32_t opacity_fixed(uint16_t opacity)
{
    return opacity == 0xFFFF ? 0x10000 : int32_t(opacity);
}

// The preferences keep full opacity as -1.
int32_t prefs_opacity(uint16_t opacity)
{
    return opacity == 0xFFFF ? -1 : int32_t(opacity);
}

void set_flag(ShapeRecord& shape, uint32_t bit, uint8_t on)
{
    shape.flags = on != 0 ? shape.flags | bit : shape.flags & ~bit;
}

// Calls `fn` for a shape, or for the selected members of a group.
void for_shape_in(FloaterRecord* layer, void (*fn)(ShapeRecord& shape))
{
    for_shapes_under(layer, true, fn);
}

// Which attributes of two sets differ.
void mark_differences(ShapeAttributeSet& set, const ShapeAttributeSet& other)
{
    // The entries must follow the order of ShapeAttribute, because the index is also that of the
    // mixed mark. The name comparison begins at the count byte, so names of different lengths
    // already differ there; for a name of three characters it covers four bytes.
    const bool differs[kShapeAttrCount] = {
        set.stroked != other.stroked,
        set.stroke_color != other.stroke_color,
        set.stroke_width != other.stroke_width,
        set.stroke_opacity != other.stroke_opacity,
        set.cap != other.cap,
        set.join != other.join,
        set.miter_limit != other.miter_limit,
        set.filled != other.filled,
        set.fill_color != other.fill_color,
        set.fill_opacity != other.fill_opacity,
        set.even_odd != other.even_odd,
        set.flatness != other.flatness,
        std::memcmp(set.name, other.name, size_t(set.name[0]) + 1) != 0,
    };
    // Marks are added and not cleared here, so an attribute stays mixed even when a later shape
    // agrees with the first again.
    for (int i = 0; i < kShapeAttrCount; ++i)
        set.mixed[i] = set.mixed[i] || differs[i];
}

// collect_one is passed as a plain function pointer without a context, so the caller's flag is
// left here for it. It is non-null only while for_shape_in runs.
bool* g_collect_seeded = nullptr;

void collect_one(ShapeRecord& shape)
{
    if (!*g_collect_seeded) {
        load_shape_attributes(&working(), shape);
        *g_collect_seeded = true;
        return;
    }
    // The set keeps the first shape's values and each later shape is compared with those: widths
    // 1.0, 1.0 and 2.0 leave 1.0 in the set, marked mixed.
    ShapeAttributeSet other;
    load_shape_attributes(&other, shape);
    mark_differences(working(), other);
}

// How one attribute reaches a shape and what is refreshed around it.
struct AttributeApply {
    FloaterVisitFn setter;
    bool redraw_before; // the outline may shrink: its old area is redrawn
    bool rebound;       // bounds recomputed (and the shape redrawn) after
    bool redraw_after;
};

// Indexed by ShapeAttribute, so rows and enumerators must stay in step. The stroke switch, width,
// cap, join and miter limit redraw the old area and then get new bounds; the fill switch gets new
// bounds alone. Colours, opacities and the fill rule leave the bounds as they are, and flatness
// and name cause no redraw.
constexpr AttributeApply kApplies[kShapeAttrCount] = {
    {set_shape_stroked_cb, true, true, false},      {set_shape_stroke_colour_cb, false, false, true},
    {set_shape_stroke_width_cb, true, true, false}, {set_shape_stroke_opacity_cb, false, false, true},
    {set_shape_cap_cb, true, true, false},          {set_shape_join_cb, true, true, false},
    {set_shape_miter_limit_cb, true, true, false},  {set_shape_filled_cb, false, true, false},
    {set_shape_fill_colour_cb, false, false, true}, {set_shape_fill_opacity_cb, false, false, true},
    {set_shape_even_odd_cb, false, false, true},    {set_shape_flatness_cb, false, false, false},
    {set_shape_name_cb, false, false, false},
};

} // namespace

void load_shape_attributes(ShapeAttributeSet* set, const ShapeRecord& shape)
{
    *set = ShapeAttributeSet{};
    set->stroked = (shape.flags & kFloaterStrokeOn) != 0;
    set->stroke_color = shape.stroke_color;
    set->stroke_width = shape.stroke_width;
    set->stroke_opacity = shape.stroke_opacity;
    // One byte holds both line styles: 0x21 gives cap 1 here and join 2 on the next line.
    set->cap = int16_t(shape.stroke_ends & kNibble);
    set->join = int16_t(shape.stroke_ends >> 4);
    set->miter_limit = shape.miter_limit;
    set->filled = (shape.flags & kFloaterFillOn) != 0;
    set->fill_color = shape.fill_color;
    set->fill_opacity = shape.fill_opacity;
    set->even_odd = (shape.flags & kShapeEvenOddFill) != 0;
    // Shapes keep a whole number and the set 16.16, so 3 becomes 0x30000.
    set->flatness = int32_t(shape.flatness) << 16;
    std::memcpy(set->name, shape.name, sizeof set->name);
    // The count is used as a length by mark_differences and the name setter, so it is held to 31:
    // count byte and characters then fit the 32 bytes.
    set->name[0] = uint8_t(std::min<int>(set->name[0], kShapeNameMax));
}

void collect_shape_attributes_cb(FloaterRecord* layer, void* context)
{
    g_collect_seeded = static_cast<bool*>(context);
    for_shape_in(layer, collect_one);
    g_collect_seeded = nullptr; // the caller's flag lives no longer than its call
}

bool collect_selected_shape_attributes()
{
    // Doubles as the result: it stays false when no shape was visited, and the working set is then
    // left untouched.
    bool seeded = false;
    apply_to_selected_floaters(collect_shape_attributes_cb, &seeded);
    return seeded;
}

void set_shape_stroked_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) { set_flag(s, kFloaterStrokeOn, working().stroked); });
}

void set_shape_filled_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) { set_flag(s, kFloaterFillOn, working().filled); });
}

void set_shape_even_odd_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) { set_flag(s, kShapeEvenOddFill, working().even_odd); });
}

void set_shape_cap_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) {
        // The join in the high four bits survives: 0x21 with a new cap of 2 becomes 0x22.
        s.stroke_ends = uint8_t((s.stroke_ends & ~kNibble) | (working().cap & kNibble));
    });
}

void set_shape_join_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) {
        // The counterpart for the high four bits: 0x21 with a new join of 0 becomes 0x01, the cap
        // kept.
        s.stroke_ends = uint8_t((s.stroke_ends & kNibble) | (working().join & kNibble) << 4);
    });
}

void set_shape_stroke_colour_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) { s.stroke_color = working().stroke_color; });
}

void set_shape_fill_colour_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) { s.fill_color = working().fill_color; });
}

void set_shape_stroke_opacity_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) { s.stroke_opacity = working().stroke_opacity; });
}

void set_shape_fill_opacity_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) { s.fill_opacity = working().fill_opacity; });
}

void set_shape_stroke_width_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) { s.stroke_width = working().stroke_width; });
}

void set_shape_miter_limit_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) { s.miter_limit = working().miter_limit; });
}

void set_shape_flatness_cb(FloaterRecord* layer, void*)
{
    // A flatness of 2.5 (0x28000) reaches the shape as 3, while the working set keeps its
    // fraction.
    for_shape_in(layer, [](ShapeRecord& s) { s.flatness = stored_shape_flatness(working().flatness); });
}

void set_shape_name_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) {
        const uint8_t length = uint8_t(std::min<int>(working().name[0], kShapeNameMax));
        // Clearing the whole field first keeps the tail of a longer old name from staying behind
        // the new one.
        std::memset(s.name, 0, sizeof s.name);
        s.name[0] = length;
        std::memcpy(s.name + 1, working().name + 1, length);
    });
}

void redraw_shape_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) { invalidate_shape(&s); });
}

void rebound_shape_cb(FloaterRecord* layer, void*)
{
    for_shape_in(layer, [](ShapeRecord& s) {
        compute_shape_bounds(&s);
        invalidate_shape(&s);
    });
}

void keep_shape_attributes_cb(FloaterRecord* layer, void*)
{
    // Has to run inside an open undo step and before the first setter, so that the step holds the
    // attributes as they were.
    for_shape_in(layer, [](ShapeRecord& s) { (void)undo_note_layer_attributes(&s); });
}

void apply_shape_attribute(int attribute)
{
    if (attribute < 0 || attribute >= kShapeAttrCount)
        return;
    const AttributeApply& apply = kApplies[attribute];
    // This must come before the setter: once a shape has its thinner stroke, the wider area it
    // used to cover can no longer be worked out from it.
    if (apply.redraw_before)
        apply_to_selected_floaters(redraw_shape_cb, nullptr);
    apply_to_selected_floaters(apply.setter, nullptr);
    if (apply.rebound)
        apply_to_selected_floaters(rebound_shape_cb, nullptr);
    if (apply.redraw_after)
        apply_to_selected_floaters(redraw_shape_cb, nullptr);
    // Three attributes also update a palette state. The opacity is sent as 16.16, so full opacity
    // goes out as 0x10000 and not as 0xFFFF.
    switch (attribute) {
    case kShapeAttrFilled:
        set_state_flag(kStateShapeFill, working().filled, true);
        break;
    case kShapeAttrStrokeWidth:
        set_shape_line_width_state(working().stroke_width);
        break;
    case kShapeAttrFillOpacity:
        set_floater_opacity_state(opacity_fixed(working().fill_opacity));
        break;
    default:
        break;
    }
}

void store_shape_defaults()
{
    // The mixed marks are not consulted: each attribute gives the value the set holds, which after
    // a collection is the first shape's.
    const ShapeAttributeSet& set = working();
    set_default_fill_switch(set.filled);
    set_default_stroke_switch(set.stroked);
    ShapeRecord& record = default_shape_template;
    set_flag(record, kShapeEvenOddFill, set.even_odd);
    shape_prefs.default_flags = set.even_odd != 0 ? shape_prefs.default_flags | kShapeEvenOddFill
                                                  : shape_prefs.default_flags & ~kShapeEvenOddFill;
    record.fill_color = shape_prefs.fill_color = set.fill_color;
    record.stroke_color = shape_prefs.stroke_color = set.stroke_color;
    record.fill_opacity = set.fill_opacity;
    record.stroke_opacity = set.stroke_opacity;
    shape_prefs.fill_opacity = prefs_opacity(set.fill_opacity);
    shape_prefs.stroke_opacity = prefs_opacity(set.stroke_opacity);
    // The record packs both styles, join 2 and cap 1 giving 0x21, while the preferences keep them
    // in separate fields.
    record.stroke_ends = uint8_t((set.join & kNibble) << 4 | (set.cap & kNibble));
    shape_prefs.cap_style = set.cap;
    shape_prefs.join_style = set.join;
    record.miter_limit = shape_prefs.miter_limit = set.miter_limit;
    record.stroke_width = shape_prefs.stroke_width = set.stroke_width;
    record.flatness = shape_prefs.flatness = stored_shape_flatness(set.flatness);
    // Saved only after the last preference field has been written above.
    save_shape_preferences();
    store_slot_color(primary_slot_active(), set.fill_color);
    shape_tool_palette_state(current_tool);
}

void get_shape_preferences(ShapePrefs* out)
{
    *out = shape_prefs;
}
