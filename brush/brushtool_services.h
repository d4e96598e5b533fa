// brush/brushtool_services.h: what the brush tool and the stroke playback
// commands call of subsystems that are not built yet, by their final names.
//
// Each stands in for its owner until that owner lands, doing nothing
// observable or answering "not there": no plug-in layer host (nothing is
// locked), no plug-in brushes, no layer conversion (nothing is committed to
// an image layer; asked for by a click, it says "not available"), no
// automatic cloning. key_down_to_stop
// reads the event queue itself, so that an automatic playback started from
// the menu always has a way to stop.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "brush/stroke_driver_services.h"
#include "platform/okt_types.h"

struct FloaterRecord;
struct OktEventRecord;

// ---- Plug-in hosting

// The plug-in layer's brush-down (plugin_floater_brush_down) stands in with
// the stroke driver's services.
void lock_plugin_floater(FloaterRecord* floater);
void unlock_plugin_floater(FloaterRecord* floater);
bool plugin_brush_active();
// True when the plug-in brush took the stroke.
bool plugin_brush_go(const OktEventRecord* event);
// Asks the user, then turns a shape, text or transformed layer into an image
// layer: true when it was converted. Not available yet: the user is told so
// and nothing is converted (false).
bool confirm_commit_layer(FloaterRecord* layer);
// The same without asking.
bool commit_layers_to_image(FloaterRecord* layer);

// ---- Tonal and filter effects

// True when automatic cloning can run (its clone points apply).
bool auto_clone_possible();
// True when a key that stops automatic effects was pressed (the key-down is
// taken from the queue).
bool key_down_to_stop();
