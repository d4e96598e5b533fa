// shell/loop_services.cpp: the "nothing there" answers of loop_services.h.
#include "shell/loop_services.h"

#include "shell/window_object.h"

// ---- Palettes

uint8_t color_palette_active = 0;

void frame_stack_window_close(WindowObject*) {}
void frame_stack_window_item_hit(WindowObject*, int16_t, OktEventRecord*) {}

// ---- Collaboration

bool net_painting_allowed()
{
    // A false answer would make wait_for_next_event cut longer sleeps to 3 ticks.
    return true;
}

void poll_net_events() {}
void poll_net_events_for_preview() {}
void net_idle() {}

uint8_t net_collaboration_state = 0;
uint8_t net_chat_typing = 0;

// ---- Selections and tools

uint32_t command_change_flags = 0;

void text_layer_idle() {}
// The t key calls this before it picks the text tool, so it must stay callable at any time on the
// user-interface thread.
void build_font_menu() {}
void focus_frame_window() {}
void tile_memory_check() {}
