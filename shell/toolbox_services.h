// shell/toolbox_services.h: what switching tools asks of subsystems that are
// not built yet, each under its owner's final name: paths and shapes, text,
// the paint bucket and the selection tools' options.
//
// Each does nothing observable: there is no shape, path group or text tool
// to bring in line. The one a person asks for by a double click (the selection tools'
// options) says that it is not available. The owners replace each one and delete it here.
// User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;

// ---- Paths and shapes

// Switches the toolbox to the path and selection group, or back.
void select_path_tool_group();
void select_normal_tool_group();
// Turns the path outline display on.
void show_path_outlines_on();

// ---- Text

void text_tool_selected();
void text_tool_deselected();

// ---- Paint bucket, selection tools

// Resets the selection tools' options: not available yet (the user is told).
void selection_tool_reset();
