// shell/frontview_services.h: what the front-document, view-scale and menu
// code calls of subsystems that are not built yet, by their final names.
//
// Each stands in for its owner until that owner lands, doing nothing
// observable or answering "nothing there": no busy renderers, no Info palette window, no
// perspective grid, no movie frame stack, no maximised
// document window. The navigation calls are declared here until their
// owner's header is merged.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct FrameStack;
struct OktWindowRecord;

// ---- Document windows and navigation (their owners' headers replace these)

// The document window fills the frame's client area.
bool document_window_maximised(OktWindowRecord* window);

// ---- Other subsystems

// The busy flag of the stroke-preview and layer-thumbnail renderers.
bool thumbnail_render_busy();

// The movie frame stack a window shows: its file name (counted), current
// frame (from 0) and frame count. The movie code owns the record.
struct FrameStack {
    uint8_t file_name[256] = {};
    int32_t current_frame = 0;
    int32_t frame_count = 0;
};
