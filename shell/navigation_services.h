// shell/navigation_services.h: what the view navigation asks of the document
// windows, the view renderer, the grabber and the masks until those exist.
// Each stands in for its final name and does nothing observable or answers
// "nothing there". User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct OktControl;
struct OktRegion;
struct OktWindowRecord;

// ---- document windows
// Lays the chrome out again after a size change (no windows yet: nothing).
void layout_document_window(OktWindowRecord* window);
// The window's scroll bars by reference value (1 horizontal, 2 vertical);
// null where the window has none.
void get_scroll_bars(OktWindowRecord* window, OktControl** horizontal, OktControl** vertical);
// The document's image area in window coordinates: window_rect, less the
// rulers' band when they are shown.
void document_view_origin(const DocumentRecord* document, OktRect* rect);
void toggle_tracing_paper();
void toggle_impasto_display();
// Paints the content rectangle outside the visible picture (nothing yet).
void paint_view_margins(DocumentRecord* document);

// Sets the window's title from the file name and the zoom (nothing yet).
void update_document_window_title(OktWindowRecord* window, DocumentRecord* document);

// ---- rendering and scrolling
// Draws part of a document window from the picture (nothing yet).
bool render_document_view(DocumentRecord* document, const OktRect* rect, OktRegion* pending);
// Scrolls a document view by window pixels: moves the picture origin and
// recomputes the view without redrawing.
void scroll_view_by(OktWindowRecord* window, DocumentRecord* document, int32_t dh, int32_t dv);

// ---- masks, about box
// The mask display-mode pop-up over the first chrome button (not available).
void mask_mode_popup(int16_t mode);
void about_box(uint16_t modifiers);

// ---- chrome buttons
// The chrome shows the key picture button (no 'PKEY' picture is shipped yet: false).
bool key_picture_present();
// Flips the grid overlay with its command states (the grid is not built yet: nothing).
void toggle_grid_display();
// Pushes the primary colour into the colour controls (no palettes yet: nothing).
void refresh_color_controls(int16_t which, int16_t flags);
// Redraws a document window with its overlays (no windows yet: nothing).
void redraw_document_window(DocumentRecord* document);
// Draws the rulers' strips (no rulers yet: nothing).
void draw_rulers(DocumentRecord* document);
