// shell/document_input.h: clicks, idle tracking and releases in a document
// window, routed to the current tool. No tool tracks the mouse yet.
// User-interface thread only.
#pragma once
#include <cstdint>

struct OktEventRecord;
struct WindowObject;

bool interaction_in_progress(); // no mouse tracking exists yet: false
int16_t document_idle(WindowObject* object, OktEventRecord* event);
void document_mouse_down(WindowObject* object, OktEventRecord* event);
void document_mouse_up(WindowObject* object, OktEventRecord* event);
