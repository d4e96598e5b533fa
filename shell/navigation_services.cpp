// shell/navigation_services.cpp: stand-ins until their owners build them.
#include "shell/navigation_services.h"

#include "raster/picture.h"
#include "shell/view_navigation.h"
#include "toolkit/fixed_point.h"

void layout_document_window(OktWindowRecord*) {}

void get_scroll_bars(OktWindowRecord*, OktControl** horizontal, OktControl** vertical)
{
    *horizontal = nullptr;
    *vertical = nullptr;
}

void document_view_origin(const DocumentRecord* document, OktRect* rect)
{
    if (document == nullptr)
        return;
    *rect = document->window_rect;
    if (document->ruler_settings != nullptr && document->ruler_settings->shown) {
        rect->top = int16_t(rect->top + 15);
        rect->left = int16_t(rect->left + 15);
    }
}

void toggle_tracing_paper() {}
void toggle_impasto_display() {}
void paint_view_margins(DocumentRecord*) {}
void update_document_window_title(OktWindowRecord*, DocumentRecord*) {}
bool render_document_view(DocumentRecord*, const OktRect*, OktRegion*)
{
    return false;
}

void scroll_view_by(OktWindowRecord*, DocumentRecord* document, int32_t dh, int32_t dv)
{
    if (document == nullptr || (dh == 0 && dv == 0))
        return;
    const FixedPoint moved = picture_window_vector_to_picture(*document, {dh * 65536, dv * 65536});
    document->picture_origin.x += moved.x;
    document->picture_origin.y += moved.y;
    recompute_view(document, 0);
}

void mask_mode_popup(int16_t) {}
void about_box(uint16_t) {}

bool key_picture_present()
{
    return false;
}

void toggle_grid_display() {}
void refresh_color_controls(int16_t, int16_t) {}
void redraw_document_window(DocumentRecord*) {}
void draw_rulers(DocumentRecord*) {}
