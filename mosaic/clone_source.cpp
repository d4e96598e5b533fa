// mosaic/clone_source.cpp: the clone source, choosing it and closing it,
// which documents can paint from it, and the source-point marker.
#include "mosaic/clone_source.h"

#include "media/impasto_settings.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_movie.h"
#include "mosaic/clone_points.h"
#include "platform/okt_pen.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/document_window.h"
#include "shell/front_document.h"

DocumentRecord* g_clone_source = nullptr;
uint16_t clone_state_flags = 0;
uint8_t clone_point_set = 0;
uint8_t clone_marker_shown = 0;
uint8_t tracing_paper_on = 0;

namespace {

constexpr int16_t kMarkerArm = 8; // the cross is 2 x 8 + 1 = 17 pixels each way

// The cross in the current port around window point `centre`. The vertical
// arm leaves out the centre, which the horizontal one already inverted: XOR
// twice would restore it.
void draw_cross(OktPoint centre)
{
    OktMoveTo(int16_t(centre.h - kMarkerArm), centre.v);
    OktLineTo(int16_t(centre.h + kMarkerArm), centre.v);
    OktMoveTo(centre.h, int16_t(centre.v - kMarkerArm));
    OktLineTo(centre.h, int16_t(centre.v - 1));
    OktMoveTo(centre.h, int16_t(centre.v + 1));
    OktLineTo(centre.h, int16_t(centre.v + kMarkerArm));
}

} // namespace

void set_clone_source_document(DocumentRecord* document)
{
    // The marker belongs to the old source's window.
    if (clone_marker_shown != 0 && document != g_clone_source)
        draw_tracing_paper();
    g_clone_source = document;
    if (document != nullptr)
        clone_state_flags |= kCloneSourceChosen;
    else
        clone_state_flags &= uint16_t(~kCloneSourceChosen);
    impasto_redraw_if_shown();
    update_clone_mapping();
    clone_point_set = 0;
    movie_clone_flag = 0;
}

bool clone_source_closing(const DocumentRecord* document)
{
    if (document == nullptr || document != g_clone_source)
        return false;
    // Its window is gone: the marker goes with it, undrawn.
    clone_marker_shown = 0;
    g_clone_source = nullptr;
    clone_state_flags &= uint16_t(~kCloneSourceChosen);
    update_clone_mapping();
    return true;
}

bool can_clone_from_source(const DocumentRecord* document)
{
    if (document == nullptr)
        document = front_document();
    if (document == nullptr)
        return false;
    if (document_has_frame_stack(document))
        return true;
    const DocumentRecord* source = clone_source_document();
    if (source == nullptr || source == document)
        return false;
    return document->brush_creator_canvas != 0 ||
           (source->width == document->width && source->height == document->height);
}

void draw_tracing_paper()
{
    const DocumentRecord* source = g_clone_source;
    const ClonePoints& points = clone_points();
    if (source == nullptr || source->window == nullptr || points.source_count == 0)
        return;
    OktPort* saved_port = nullptr;
    OktGetPort(&saved_port);
    OktSetPort(source->window);
    OktRegion* saved_clip = OktNewRgn();
    if (saved_clip != nullptr)
        OktGetClip(saved_clip);
    OktRect area{};
    document_view_origin(source, &area);
    OktClipRect(&area);
    OktPenNormal();
    OktPenMode(kOktPatXor);
    const ClonePoint& point = points.source[0];
    draw_cross(picture_to_window_point(*source, OktPoint{point.v, point.h}));
    OktPenNormal();
    if (saved_clip != nullptr) {
        OktSetClip(saved_clip);
        OktDisposeRgn(saved_clip);
    } else {
        OktClipRect(&source->window->portRect);
    }
    OktSetPort(saved_port);
    clone_marker_shown = uint8_t(clone_marker_shown == 0);
}
