// materials/pattern_capture_internal.h: what the capture's command, dialog
// and script handlers share.
#pragma once
#include <cstdint>

#include "materials/pattern_capture.h"
#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;

// Caution: the library already holds an item of that name; 2 keeps it.
constexpr int16_t kAlertLibraryNameTakenPattern = 131;
constexpr int16_t kAlertLibraryNameTooLongPattern = 335;

// Where a capture reads: the picture (layer null: its composite) or its
// current layer, and the rectangle in that record's coordinates.
struct CaptureScope {
    DocumentRecord* picture = nullptr;
    FloaterRecord* layer = nullptr;
    OktRect rect{};
};

// The operation area: false when there is none, it is a group, or a layer
// that is not an image layer was not committed.
bool capture_pattern_scope(DocumentRecord* picture, bool from_script, CaptureScope* out);
// Dialog 39 over the scope; true with the capture settings stored for OK.
bool run_capture_pattern_dialog(const CaptureScope& scope);
// "capture_pattern" in its full form into every recording session.
void record_capture_pattern_full(const CaptureSettings& settings);
