// shell/event_dispatch.h: where the loop sends mouse-downs and keys.
//
// mouse_down_dispatch is the switch over the window part a mouse-down hit:
// menu bar picks go to the menu command router (the dynamic menus and their
// commands), content clicks to the window's record, whose record then gets
// the matching mouse-up; drags, grows, close and zoom boxes to the record's
// callbacks. route_key_event is the key route of key-down and auto-key
// events: refused during a mouse interaction or a script, menu shortcuts
// with the command key, the drop-down popup's owner, then the shell's key
// handler. User-interface thread only.
#pragma once
struct OktEventRecord;

// A mouse-down; `from_main_loop` is false when it comes from
// flush_mouse_events.
void mouse_down_dispatch(OktEventRecord* event, bool from_main_loop);
// A key-down or auto-key event.
void route_key_event(OktEventRecord* event);
