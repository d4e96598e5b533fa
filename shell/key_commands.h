// shell/key_commands.h: the keys that are not menu shortcuts. The main event
// loop hands every key-down and auto-key event here; the handler routes it to
// an open zoom or palette edit field, to the text layer being typed, or to
// the single-key commands (tools by letter, brush size and opacity, nudging,
// function keys, Tab, Delete) and the cmd and cmd+shift shortcuts. A key
// whose command belongs to a part of the program not built yet says "not
// available". User-interface thread only.
#pragma once
#include <cstdint>

struct OktEventRecord;

// At most this many typed bytes are collected from one key-down and the key
// events pending behind it; the rest stay queued for the next pass.
constexpr int32_t kTypedTextCapacity = 200;

// Whether the developer meaning of some letters is on (Escape toggles it;
// off at start).
extern uint8_t developer_keys;

// One key-down or auto-key event, on the front document when there is one.
void handle_key_down(OktEventRecord* event);

// The cmd+key shortcuts: Backspace deletes the current layer item, Tab
// activates the next open document. `not_brush_creator` is false on a
// brush-creator canvas. True when the key was one of them.
bool document_window_key_char(uint8_t character, bool not_brush_creator);

// The cmd+shift+key shortcuts (`character` as typed, letters in either case).
void shift_command_key(uint8_t character);
