// shell/developer_keys.h: the developer meaning of single keys over the
// document window. Escape switches it on and off; while it is on, I turns
// the front icons document into icon resources. User-interface thread only.
#pragma once
#include <cstdint>

// Whether the developer meaning of the keys is on (off at start).
extern uint8_t developer_keys;

// Takes a typed character the developer keys answer: true when it did.
bool developer_key_down(uint8_t character);
