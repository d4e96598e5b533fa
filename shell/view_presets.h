// shell/view_presets.h: the view resets that the view tools' double clicks
// and context menus share. Each acts on the front document and does nothing
// without one. User-interface thread only.
#pragma once

struct DocumentRecord;

// Centres the view.
void center_front_view();
// Zooms so that the whole image fits the window, then centres.
void zoom_to_fit_and_center();
// Sets 100 % when the scale differs, then centres.
void zoom_actual_size_and_center();
// Takes the view's rotation back to 0 (identity matrix), updates the view
// transform, invalidates the window and publishes the rotation.
void reset_view_rotation(DocumentRecord* document);
