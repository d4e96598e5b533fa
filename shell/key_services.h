// shell/key_services.h: what the key commands ask of the shape and path
// tools, which are not built yet. Each answers "nothing there"; the owners
// replace each one with the real routine and delete it here. User-interface
// thread only.
#pragma once

// A shape-point modifier is held for the current shape tool, so that Home,
// End, the page keys and Delete act on the points: never yet.
bool shape_tool_for_key();
// The current tool shows a shape's points, which the arrows then move: none yet.
bool current_tool_shows_shape_points();
