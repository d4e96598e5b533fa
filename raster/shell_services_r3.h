// raster/shell_services_r3.h: further shell services the picture record and the
// view call, until the shell exists (see raster/shell_services.h for the rest).
//
// recompute_view applies the document's view parameters to its transforms;
// the window layout it also does in the shell has no window to work on yet.
// Progress reporting shows nothing and never reports a cancel.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct OktEventRecord;

// Recomputes the document's view transforms (and redraws when asked).
void recompute_view(DocumentRecord* document, uint8_t redraw);
// Zooms the front document to `zoom` (16.16).
void set_view_scale(int32_t zoom, const OktEventRecord* event);

void progress_begin(const uint8_t* title);
// True when the user asked to cancel.
bool progress_update(uint16_t fraction, uint8_t check_cancel);
void progress_end();

// The 16-bit id of the current tool.
extern int16_t current_tool;
// The unit setting of the general preferences that new documents take.
int16_t general_prefs_unit_setting();
