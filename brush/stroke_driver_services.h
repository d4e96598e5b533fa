// brush/stroke_driver_services.h: what the stroke driver and the replay ask
// of subsystems that are not built yet, by their final names.
//
// Each stands in until its owner exists and does nothing observable or
// answers "not available":
// - layers: the records keep no automatic-method flag or
//   whole-layer selection flag, and no plug-in floater has a source layer;
// - paths: no selection outline is drawn;
// - cloning: no pressure-offset mode exists;
// - plug-ins: no plug-in floater can be made, so its brush-down answers "go
//   on", and no document keeps a value for plug-in brushes.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/fixed_point.h"

struct DocumentRecord;
struct FloaterRecord;
struct OktEventRecord;

// ---- Layers

// The floater's automatic-method flag: the records keep none yet (false).
bool floater_automatic_method(const FloaterRecord* floater);
// The whole-layer flag of a record's selection: the records keep none yet.
bool selection_whole_layer(const FloaterRecord* record);
void set_selection_whole_layer(FloaterRecord* record, bool on);
// The layer a plug-in floater is painted through: none yet.
FloaterRecord* plugin_floater_source_layer(FloaterRecord* floater);

// ---- Paths

// Shows or hides the selection outline of a record: none is drawn yet.
void selection_outline_visible(FloaterRecord* record, bool show);

// ---- Cloning

// The pressure-offset cloning mode toggled by a key: not available (false).
bool pressure_offset_cloning_on();

// ---- Plug-ins

// A plug-in floater's brush-down: true to go on. There is no plug-in host
// yet to paint a plug-in layer (one read from a file keeps its pixels as
// they came): it is not available, and false, with neither flag set.
bool plugin_floater_brush_down(OktEventRecord* event, uint8_t* lock, uint8_t* source_layer,
                               FloaterRecord* floater);
// The per-document value handed to plug-in brushes: none kept yet (0).
uint32_t document_plugin_brush_value(const DocumentRecord* document);
