// shell/loop_services.h: what the event loop and the window objects ask of
// subsystems that are not built yet.
//
// Each call here stands in for its subsystem's final name until that
// subsystem exists, and does nothing observable or answers "nothing there":
// no collaboration (painting always allowed, no queue, no chat typing), no
// marquee animation, no text layers, no frame-stack windows. The owners replace each
// one with the real routine and delete it here. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;
struct OktRegion;
struct OktWindowRecord;
struct WindowObject;

// ---- Palettes

extern uint8_t color_palette_active; // the colour palette window is the active one

// The frame-stack window callbacks of its kind.
void frame_stack_window_close(WindowObject* object);
void frame_stack_window_item_hit(WindowObject* object, int16_t item, OktEventRecord* event);

// ---- Collaboration

bool net_painting_allowed(); // no session: true
void poll_net_events();      // takes one event from the collaboration queue
// The same while an effect preview tracks the cursor (no statistics refresh).
void poll_net_events_for_preview();
void net_idle();
extern uint8_t net_collaboration_state; // a collaboration runs
extern uint8_t net_chat_typing;         // a collaboration palette takes typed text: never yet

// ---- Selections and tools

// The per-event change-flags word that colour and art-material commands set.
extern uint32_t command_change_flags;
void text_layer_idle();
void build_font_menu();
void focus_frame_window(); // gives the keyboard focus back to the frame window
void tile_memory_check();  // the tile store's memory check after a window hides
