// script/enable_rule_services.h: the state of subsystems not built yet that the
// command enable rules read.
//
// Each query carries the name its subsystem will give it. Until that
// subsystem exists the answer comes from one in-memory record, which starts in
// the state of a program where the feature is absent: no collaboration, no
// movies, palettes not made, no plug-ins, no recorded stroke,
// nothing on the clipboard. Text items of windows that do not exist answer 2
// (their text is left alone). Nothing here changes program state beyond that
// record. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;

// The record behind the stand-in queries. A subsystem, once built, answers
// its queries from its own state and its fields leave this record.
struct EnableRuleStandIns {
    // collaboration
    bool ring_active = false; // the collaboration state is not idle
    bool ring_reported_fpu = false;
    bool collaboration_switched_off = false; // network setup
    bool local_user_may_paint = false;
    // document display and the shell
    bool tracing_paper_usable = false; // a clone source exists and tracing paper is on
    bool movie = false;
    bool movie_clears_new_frames = false;
    bool brush_creator_canvas = false;
    bool full_screen = false;
    // paths and shapes
    bool path_selection_convertible = false;
    bool two_open_endpoints = false, one_shape_point = false;
    bool compound_selected = false;
    bool shape_marquees_shown = false;
    // plug-ins
    int32_t plugin_floater_options = 0; // of the current plug-in floater
    bool floater_plugin_current = false;
    int32_t current_plugin_entry_flags = 0;
    int32_t plugin_brush_flags = 0;
    bool output_preview_plugin = false;
    bool text_blur_active = false;
    // palettes and colour
    uint16_t color_layout_bits = 0;
    int16_t color_square_mode = 2;
    // brushes and strokes
    bool method_installs_procedures = false;
    bool use_clone_color = false;
};
EnableRuleStandIns& enable_rule_stand_ins();
// Back to the starting state (for tests).
void reset_enable_rule_stand_ins();

// ---- collaboration
bool net_ring_active();
bool net_ring_reported_fpu();
bool net_collaboration_switched_off();
bool net_local_user_may_paint();

// ---- documents
bool document_is_movie(const DocumentRecord* document);
bool movie_clears_new_frames(const DocumentRecord* document);
bool document_is_brush_creator_canvas(const DocumentRecord* document);
bool document_rulers_shown(const DocumentRecord* document);
bool document_snaps_to_rulers(const DocumentRecord* document);
bool document_snaps_to_guides(const DocumentRecord* document);
bool document_full_screen(const DocumentRecord* document);
bool tracing_paper_usable();

// ---- layers module rules and text floaters
bool text_floater_blur_active(const FloaterRecord* text);

// ---- paths and shapes
bool path_selection_convertible();
bool shape_two_open_endpoints_selected();
bool shape_one_point_selected();
bool shape_compound_selected();
bool shape_marquees_shown();

// ---- plug-ins
int32_t plugin_floater_options(const FloaterRecord* floater);
bool floater_plugin_current();
// Flags of the current plug-in floater entry.
int32_t current_plugin_floater_entry_flags();
int32_t current_plugin_brush_flags();
bool output_preview_plugin_available();

// ---- palettes and colour
uint16_t color_palette_layout_bits();
int16_t color_square_mode_rule();

// ---- brushes and strokes
// Whether the dab is stale: brush/build_state.cpp.
bool brush_needs_rebuild();
bool auto_build_brush_on();
// The brush method category: brush/method_categories.h.
int16_t current_method_category();
bool paint_method_installs_procedures();
bool use_clone_color_on();
// The use-saved-stroke option: brush/saved_strokes.h.
bool use_saved_stroke_on();
// recorded_stroke holds points: brush/stroke_state.h.
bool recorded_stroke_exists();
// The brush tool's record-next-stroke and stroke playback flags: brush/brush_tool.h.
bool record_next_stroke_armed();
bool auto_playback_on();
