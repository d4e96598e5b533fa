/*
 * Gives the palette code fixed empty, null or false answers for labels, callbacks and widget
 * pictures. Two functions decide something: one picks a slider's value formatter from its kind,
 * the other runs the focused field's command and then drops the focus. They keep no state of their
 * own; the focus is read and cleared through the edit text calls.
 */
#include "palettes/palette_obj.h"
#include "platform/okt_geometry.h"
#include "palettes/edit_text_object.h"
#include "palettes/slider_object.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_drawing.h"
#include "palettes/slider_object.h"
#include "palettes/edit_text_object.h"
#include "platform/okt_textedit.h"
#include "script/palette_callbacks.h"
#include "shell/label_drawing.h"
LabelExtent measure_label_text(const uint8_t*, int16_t) { return {}; }
LabelExtent draw_label_text_color(const uint8_t*, const OktRect&, int16_t, int16_t, uint32_t) { return {}; }
bool shorten_palette_text(uint8_t*, int16_t) { return false; }
// Null means the kind has no formatter here, as for kind 6, so the result needs a test before it
// is called.
SliderValueFormatter slider_proc_for_kind(int16_t kind) {
  switch (kind) { case 3: return format_real1_value; case 4: return format_real2_value; case 5: return format_real3_value;
  case 7: return format_percent_value_signed; case 11: return format_pixels_value; default: return nullptr; } }
SliderChangeProc slider_object_change_proc(const slider_object&) { return nullptr; }
SliderAttachProc slider_object_attach_proc(const slider_object&) { return nullptr; }
SliderChangeProc slider_change_proc_for_command(const uint8_t*) { return nullptr; }
SliderAttachProc slider_attach_proc_for_command(const uint8_t*) { return nullptr; }
PaletteClickProc scroll_bar_click_proc(const uint8_t*) { return nullptr; }
ScrollBarValueProc scroll_bar_value_proc(const uint8_t*) { return nullptr; }
void highlight_linked_objects(PaletteStateRecord*, int16_t, int16_t, bool, bool) {}
PixelMapHandle palette_widget_picture(int16_t) { return nullptr; }
void palette_object_send_command() {
  palette_obj* f = get_focused_edit_text(); if (!f) return;
  // A slider's command runs before its edit record is deactivated, an edit text's after. The
  // slider's record is fetched after the command, so one that is gone by then is skipped.
  if (auto* s = dynamic_cast<slider_object*>(f)) { dispatch_named_command(s->command_name, f, 0, 0); if (s->edit_record()) OktTEDeactivate(s->edit_record()); }
  else if (auto* e = dynamic_cast<edit_text_object*>(f)) { if (e->edit_record()) OktTEDeactivate(e->edit_record()); dispatch_named_command(e->command_name, f, 0, 0); }
  set_focused_edit_text(nullptr); }
