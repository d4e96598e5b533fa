// shell/window_object_internal.h: what the kinds of window records share
// with the list and the binding.
#pragma once
#include <cstdint>

#include "shell/window_object.h"

void window_list_link(WindowObjectLink* self, WindowObjectLink* position, WindowObjectLink* node);
void window_list_unlink(WindowObjectLink* self, WindowObjectLink* node);
void window_list_init(WindowObjectLink* self, WindowObjectLink* head);
bool window_list_is_empty(WindowObjectLink* self, WindowObjectLink* head);
int32_t window_list_count(WindowObjectLink* self, WindowObjectLink* head);

// Stores the window, clears `shown` and `wants_idle`, keeps the window's
// reference value in `saved_ref_value` and names the record there instead.
void bind_window_record(WindowObject* object, OktWindowRecord* window);
// Unlinks the record, forgets it as the mouse-up target and frees its value.
void window_object_detach(WindowObject* object);
// Makes the arrow the current cursor.
void set_arrow_cursor();
