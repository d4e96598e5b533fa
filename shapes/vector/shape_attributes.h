// shapes/vector/shape_attributes.h: the stroke and fill attributes of shapes
// as one working set, the setters that give them to the selected shapes,
// the shape attributes dialog (selected shapes or the defaults), the shape
// preferences and their page of the preferences dialog.
//
// The working set holds one value per attribute with a mixed mark for
// attributes in which the selected shapes disagree; the dialog fills it, the
// attribute commands overwrite it and record from it. User-interface
// thread only.
#pragma once
#include <cstdint>

#include "shell/settings_resources.h"

struct FloaterRecord;
struct OktDialogRecord;
struct ShapeRecord;

// The thirteen attributes, in the order of the changed marks and of the
// recorded commands.
enum ShapeAttribute : int {
    kShapeAttrStroked,
    kShapeAttrStrokeColor,
    kShapeAttrStrokeWidth,
    kShapeAttrStrokeOpacity,
    kShapeAttrCap,
    kShapeAttrJoin,
    kShapeAttrMiterLimit,
    kShapeAttrFilled,
    kShapeAttrFillColor,
    kShapeAttrFillOpacity,
    kShapeAttrEvenOdd,
    kShapeAttrFlatness,
    kShapeAttrName,
    kShapeAttrCount,
};

struct ShapeAttributeSet {
    uint8_t stroked = 0;
    uint32_t stroke_color = 0; // 0x00RRGGBB
    int32_t stroke_width = 0;  // 16.16
    uint16_t stroke_opacity = 0xFFFF;
    int16_t cap = 0;
    int16_t join = 0;
    int32_t miter_limit = 0; // 16.16
    uint8_t filled = 0;
    uint32_t fill_color = 0;
    uint16_t fill_opacity = 0xFFFF;
    uint8_t even_odd = 0;
    int32_t flatness = 0;  // 16.16; shapes keep it rounded to an integer
    uint8_t name[32] = {}; // counted, at most 31 characters
    bool mixed[kShapeAttrCount] = {};
};

// A shape's name holds at most this many characters.
constexpr int kShapeNameMax = 31;

extern ShapeAttributeSet shape_attribute_set;
// The shape preferences in use (loaded at start, written by
// save_shape_preferences).
extern ShapePrefs shape_prefs;

// A 16.16 opacity of 0 to 0x10000 as shapes keep it: 0x10000 is 65535,
// every other value its low 16 bits.
constexpr uint16_t stored_shape_opacity(int32_t value)
{
    return value == 0x10000 ? uint16_t(0xFFFF) : uint16_t(value);
}
// A 16.16 flatness as shapes keep it: rounded to an integer.
constexpr int16_t stored_shape_flatness(int32_t value)
{
    return int16_t((int64_t(value) + 0x8000) >> 16);
}

// Seeds the set from one shape, no attribute mixed.
void load_shape_attributes(ShapeAttributeSet* set, const ShapeRecord& shape);
// Per selected layer: a group passes the call to its selected members; the
// first shape seeds the working set (context: a bool, set once seeded),
// every later one marks the attributes in which it differs as mixed.
void collect_shape_attributes_cb(FloaterRecord* layer, void* context);
// The working set gathered from the front document's selected shapes; false
// when none is selected.
bool collect_selected_shape_attributes();

// The per-shape setters: each gives a shape one value of the working set.
// As visitor functions of apply_to_selected_floaters, groups passing the
// call to their selected members.
void set_shape_stroked_cb(FloaterRecord* layer, void* context);
void set_shape_filled_cb(FloaterRecord* layer, void* context);
void set_shape_even_odd_cb(FloaterRecord* layer, void* context);
void set_shape_cap_cb(FloaterRecord* layer, void* context);
void set_shape_join_cb(FloaterRecord* layer, void* context);
void set_shape_stroke_colour_cb(FloaterRecord* layer, void* context);
void set_shape_fill_colour_cb(FloaterRecord* layer, void* context);
void set_shape_stroke_opacity_cb(FloaterRecord* layer, void* context);
void set_shape_fill_opacity_cb(FloaterRecord* layer, void* context);
void set_shape_stroke_width_cb(FloaterRecord* layer, void* context);
void set_shape_miter_limit_cb(FloaterRecord* layer, void* context);
void set_shape_flatness_cb(FloaterRecord* layer, void* context);
void set_shape_name_cb(FloaterRecord* layer, void* context);
void redraw_shape_cb(FloaterRecord* layer, void* context);
void rebound_shape_cb(FloaterRecord* layer, void* context);
void keep_shape_attributes_cb(FloaterRecord* layer, void* context);

// Gives attribute `attribute` of the working set to every selected shape
// with its refresh: the shape redrawn before when its outline may shrink,
// its bounds recomputed and redrawn after, and the palette state that
// shows the value (306 the fill, 308 the stroke width, 185 the fill
// opacity) set.
void apply_shape_attribute(int attribute);

// The working set becomes the defaults of new shapes: the default fill and
// stroke switches, the even-odd bit, colours, opacities, cap, join, miter
// limit, stroke width and rounded flatness, in the default shape and in the
// shape preferences, which are saved. The fill colour also goes into the
// active colour slot.
void store_shape_defaults();

// The shape attributes dialog on the front document's selected shapes
// (defaults_mode 0) or on the defaults of new shapes (1); true when it
// ended with OK. Nothing while the menus are frozen.
bool shape_attributes_dialog(int16_t defaults_mode);
// Draws the dialog's swatches, picture buttons and sliders.
void draw_shape_attribute_item(OktDialogRecord* dialog, int16_t item);
// Frees the dialog's five sliders.
void dispose_shape_attribute_sliders();

// The 60 bytes of the shape preferences, out or in; setting them also saves
// them and refreshes the channel list, the current layer's controls and the
// menus.
void get_shape_preferences(ShapePrefs* out);
void set_shape_preferences(const ShapePrefs& prefs);
// The Shapes page of the preferences dialog over a working copy: 10 for
// OK, 11 for Cancel, or the number of the page chosen in its pop-up.
int16_t shapes_prefs_page(ShapePrefs* prefs);
// Draws the page's three colour swatches.
void draw_shape_prefs_item(OktDialogRecord* dialog, int16_t item);
