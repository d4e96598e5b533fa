// script/enable_rule_services.cpp: the stand-in answers of subsystems not
// built yet, read from one record (see the header).
#include "script/enable_rule_services.h"

#include "brush/brush_tool.h"
#include "brush/build_state.h"
#include "brush/method_categories.h"
#include "brush/saved_strokes.h"
#include "brush/stroke_state.h"
#include "raster/picture.h"

namespace {
// Holds the single record that most queries below answer from, so a change made through
// enable_rule_stand_ins() shows in the next query. The ruler and guide queries read the document
// instead, and several brush and stroke queries read the brush modules' own state; resetting this
// record leaves both of those untouched.
EnableRuleStandIns g_enable_stand_ins;
// The queries go through this const view, so they cannot alter the record by accident.
const EnableRuleStandIns& stand_ins()
{
    return g_enable_stand_ins;
}
} // namespace

// The reference stays valid across a reset, because the reset assigns into the same object.
EnableRuleStandIns& enable_rule_stand_ins()
{
    return g_enable_stand_ins;
}

void reset_enable_rule_stand_ins()
{
    // A fresh value brings back the member initializers rather than zeros: color_square_mode
    // returns to 2, for instance.
    g_enable_stand_ins = EnableRuleStandIns{};
}

bool net_ring_active()
{
    return stand_ins().ring_active;
}
bool net_ring_reported_fpu()
{
    return stand_ins().ring_reported_fpu;
}
bool net_collaboration_switched_off()
{
    return stand_ins().collaboration_switched_off;
}
bool net_local_user_may_paint()
{
    return stand_ins().local_user_may_paint;
}

// The document is ignored, so the answer is the same for each document, null included.
bool document_is_movie(const DocumentRecord*)
{
    return stand_ins().movie;
}
bool movie_clears_new_frames(const DocumentRecord*)
{
    return stand_ins().movie_clears_new_frames;
}
bool document_is_brush_creator_canvas(const DocumentRecord*)
{
    return stand_ins().brush_creator_canvas;
}
bool document_rulers_shown(const DocumentRecord* document)
{
    // The tests run left to right, so a null document or one without ruler settings answers false
    // before anything is dereferenced.
    return document != nullptr && document->ruler_settings != nullptr && document->ruler_settings->shown != 0;
}
bool document_snaps_to_rulers(const DocumentRecord* document)
{
    return document != nullptr && document->ruler_settings != nullptr && document->ruler_settings->snap != 0;
}
bool document_snaps_to_guides(const DocumentRecord* document)
{
    // Guides hang from their own pointer, separate from the ruler settings, and a document without
    // them does not snap.
    return document != nullptr && document->guides != nullptr && document->guides->snap != 0;
}
bool document_full_screen(const DocumentRecord*)
{
    return stand_ins().full_screen;
}
bool tracing_paper_usable()
{
    return stand_ins().tracing_paper_usable;
}

bool text_floater_blur_active(const FloaterRecord*)
{
    return stand_ins().text_blur_active;
}

bool path_selection_convertible()
{
    return stand_ins().path_selection_convertible;
}
bool shape_two_open_endpoints_selected()
{
    return stand_ins().two_open_endpoints;
}
bool shape_one_point_selected()
{
    return stand_ins().one_shape_point;
}
bool shape_compound_selected()
{
    return stand_ins().compound_selected;
}
bool shape_marquees_shown()
{
    return stand_ins().shape_marquees_shown;
}

// The floater argument is not looked at; the options come from the record whichever floater is
// passed.
int32_t plugin_floater_options(const FloaterRecord*)
{
    return stand_ins().plugin_floater_options;
}
bool floater_plugin_current()
{
    return stand_ins().floater_plugin_current;
}
int32_t current_plugin_floater_entry_flags()
{
    return stand_ins().current_plugin_entry_flags;
}
int32_t current_plugin_brush_flags()
{
    return stand_ins().plugin_brush_flags;
}
bool output_preview_plugin_available()
{
    return stand_ins().output_preview_plugin;
}

uint16_t color_palette_layout_bits()
{
    return stand_ins().color_layout_bits;
}
int16_t color_square_mode_rule()
{
    return stand_ins().color_square_mode;
}

bool auto_build_brush_on()
{
    return auto_build_brushes() != 0;
}
int16_t current_method_category()
{
    return current_brush_method();
}
bool paint_method_installs_procedures()
{
    return stand_ins().method_installs_procedures;
}
bool use_clone_color_on()
{
    return stand_ins().use_clone_color;
}
bool use_saved_stroke_on()
{
    return use_saved_stroke != 0;
}
bool recorded_stroke_exists()
{
    // An existing stroke record with no points counts as no stroke.
    return recorded_stroke.count > 0;
}
bool record_next_stroke_armed()
{
    return record_next_stroke_pending != 0;
}
bool auto_playback_on()
{
    // Whatever nonzero playback mode is set counts as on; the modes are not told apart here.
    return stroke_playback_mode != 0;
}
