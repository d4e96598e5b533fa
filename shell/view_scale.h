// shell/view_scale.h: the front document's view scale: the logarithmic zoom
// slider that shows it, the zoom presets, and fitting the image to its
// window. Scales are 16.16 (0x10000 = 100 %). User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktEventRecord;

// The state that holds the index of the preset matching the front scale,
// plus 11 (0 to 21; 11 is 100 %), kept in zoom_preset_index.
constexpr int kZoomPresetState = 352;
// The state of the palette objects that show the view scale.
constexpr int kViewScaleState = 22;

// The zoom slider's range, 1 % to 1600 %, as slider values (log10 of the
// scale, 16.16): view_scale_to_slider of 0.01 and of 16.0.
constexpr int32_t kZoomSliderMinimum = -131072;
constexpr int32_t kZoomSliderMaximum = 78913;

// The zoom slider's value for a scale: trunc(log10(scale / 65536) x 65536 + 0.5).
int32_t view_scale_to_slider(OktFixed scale);
// The scale a slider value shows: trunc(10^(value / 65536) x 65536 + 0.5).
OktFixed view_scale_from_slider(int32_t value);

// Zooms the front document to `scale`. With an event, the picture point
// under the event's window point becomes the view's reference point;
// without, the view keeps its centre. The scale stored is the one the
// slider can show (its value read back after clamping).
void set_view_scale(OktFixed scale, const OktEventRecord* event);
// Zooms the front document so that the whole (rotated) image fits its window.
void zoom_to_fit();
// The width and height, in whole pixels rounded up, of the bounding box of
// the document's image corners mapped through its view rotation.
void view_fit_scale(const DocumentRecord& document, int32_t* width, int32_t* height);
// Publishes state 352 for the front document's scale when a preset matches
// it, as given or as the slider shows it.
void select_zoom_preset_for_scale();
