// shell/view_navigation.cpp: the view state of a document window: the
// transforms, the scroll extents and position, the visible rectangle and the
// scroll bars.
#include "shell/view_navigation.h"
#include "shell/view_navigation_internal.h"

#include <algorithm>

#include "layers/selection_marquee.h"
#include "platform/okt_controls.h"
#include "platform/okt_geometry.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/view_mapping.h"
#include "shell/document_window.h"
#include "shell/navigation_services.h"
#include "shell/window_object.h"

namespace {

// A brush-creator canvas keeps its picture area inside wide margins.
constexpr int16_t kNavCreatorMarginTop = 34;
constexpr int16_t kNavCreatorMarginLeft = 380;
// What the centred mapping's window size is set to while the extents are measured.
constexpr int32_t kNavExtentProbe = 30000;
constexpr int32_t kNavVisibleLimit = 32767;

int32_t nav_content_height(const DocumentRecord& document)
{
    return document.window_rect.bottom - document.window_rect.top;
}

int32_t nav_content_width(const DocumentRecord& document)
{
    return document.window_rect.right - document.window_rect.left;
}

// Scroll origin along one axis: the mapped image centre less half the
// content, held inside the extent.
void nav_place_scroll_axis(DocumentRecord* document, int axis, int32_t centre, int32_t content)
{
    int32_t origin = std::max(centre - content / 2, int32_t{0});
    int32_t end = origin + content;
    if (end > document->view_scroll_extent[axis]) {
        origin = document->view_scroll_extent[axis] - content;
        end = document->view_scroll_extent[axis];
    }
    document->view_scroll_origin[axis] = origin;
    document->view_scroll_end[axis] = end;
}

int32_t nav_clamp_visible(int32_t value, bool* clamped)
{
    if (value < -kNavVisibleLimit || value > kNavVisibleLimit) {
        *clamped = true;
        return std::clamp(value, -kNavVisibleLimit, kNavVisibleLimit);
    }
    return value;
}

DocumentRecord* nav_document_of_window(OktWindowRecord* window)
{
    if (window == nullptr || !is_document_window(window))
        return nullptr;
    auto* object = static_cast<DocumentWindowObject*>(window_object_from_window(window));
    return object != nullptr ? object->document : nullptr;
}

void nav_set_bar(OktControl* bar, int32_t extent, int32_t origin, int32_t end, int16_t unit)
{
    if (bar == nullptr)
        return;
    const int32_t maximum = std::max((extent - (end - origin)) / unit, int32_t{0});
    const int32_t value = origin / unit;
    if (OktGetControlMaximum(bar) != maximum)
        OktSetControlMaximum(bar, int16_t(std::min(maximum, int32_t{32767})));
    if (OktGetControlValue(bar) != value)
        OktSetControlValue(bar, int16_t(std::min(value, int32_t{32767})));
}

// The centred mapping places the picture centre at the middle of
// (view_height, view_width), which the document window keeps as its content
// size. Within the scrollable area that middle is the extents' middle: the
// mapping is run with the size set to (v, h) and the window's size put back.
class CentredMappingSize {
  public:
    CentredMappingSize(DocumentRecord* document, int32_t v, int32_t h)
        : document_(document), height_(document->view_height), width_(document->view_width)
    {
        document->view_height = v;
        document->view_width = h;
    }
    ~CentredMappingSize()
    {
        document_->view_height = height_;
        document_->view_width = width_;
    }
    CentredMappingSize(const CentredMappingSize&) = delete;
    CentredMappingSize& operator=(const CentredMappingSize&) = delete;

  private:
    DocumentRecord* document_;
    int32_t height_, width_;
};

// The picture's bounds within the scrollable area.
IntRect nav_extent_bounds(DocumentRecord* document)
{
    const CentredMappingSize size(document, document->view_scroll_extent[0], document->view_scroll_extent[1]);
    return picture_rect_to_window_fixed_bounds(*document, nullptr);
}

} // namespace

void update_view_transform(DocumentRecord* document)
{
    recompute_view(document, 1);
    mark_marquee_erased();
}

void compute_scroll_extents(DocumentRecord* document)
{
    const int32_t margin_v = nav_content_height(*document) * 4 / 5;
    const int32_t margin_h = nav_content_width(*document) * 4 / 5;
    document->view_scroll_margin[0] = margin_v;
    document->view_scroll_margin[1] = margin_h;
    IntRect bounds;
    {
        const CentredMappingSize size(document, kNavExtentProbe, kNavExtentProbe);
        bounds = picture_rect_to_window_fixed_bounds(*document, nullptr);
    }
    document->view_scroll_extent[0] = 2 * margin_v + (bounds.bottom - bounds.top);
    document->view_scroll_extent[1] = 2 * margin_h + (bounds.right - bounds.left);
    const int32_t largest = std::max(document->view_scroll_extent[0], document->view_scroll_extent[1]);
    document->view_scroll_unit = int16_t(largest / 32767 + 1);
}

void compute_visible_image_rect(DocumentRecord* document)
{
    const IntRect bounds = nav_extent_bounds(document);
    bool clamped = false;
    int32_t top = nav_clamp_visible(bounds.top - document->view_scroll_origin[0], &clamped);
    int32_t left = nav_clamp_visible(bounds.left - document->view_scroll_origin[1], &clamped);
    int32_t bottom = nav_clamp_visible(bounds.bottom - document->view_scroll_origin[0], &clamped);
    int32_t right = nav_clamp_visible(bounds.right - document->view_scroll_origin[1], &clamped);
    // The scroll position counts from the content rectangle's top-left: the
    // window's corner, or a brush-creator canvas's margins.
    top += document->window_rect.top;
    bottom += document->window_rect.top;
    left += document->window_rect.left;
    right += document->window_rect.left;
    const OktRect picture{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
    OktRect visible;
    OktSectRect(&picture, &document->window_rect, &visible);
    if (document->zoom <= 0x10000 && document->rotation_angle == 0 && !clamped && !OktEmptyRect(&visible)) {
        // The window pixel that shows the last row (column) is the last one
        // shown, so that no sliver of a pixel beyond the picture appears.
        const OktPoint last = picture_to_window_point(
            *document, OktPoint{int16_t(document->height - 1), int16_t(document->width - 1)});
        visible.bottom = std::min(visible.bottom, int16_t(last.v + 1));
        visible.right = std::min(visible.right, int16_t(last.h + 1));
    }
    document->visible_rect = visible;
}

void recompute_view(DocumentRecord* document, uint8_t redraw)
{
    view_transform_set(&document->transforms, document->picture_origin, document->window_origin,
                       document->zoom, document->rotation);
    compute_scroll_extents(document);
    FixedPoint centre;
    {
        const CentredMappingSize size(document, document->view_scroll_extent[0],
                                      document->view_scroll_extent[1]);
        centre = picture_rotated_to_window_point(*document, document->picture_origin);
    }
    nav_place_scroll_axis(document, 0, centre.y, nav_content_height(*document));
    nav_place_scroll_axis(document, 1, centre.x, nav_content_width(*document));
    compute_visible_image_rect(document);
    if (redraw && document->window != nullptr) {
        ViewPortScope port_scope(document->window);
        OktRect port = document->window->portRect;
        if (document->brush_creator_canvas)
            OktOffsetRect(&port, kNavCreatorMarginLeft, kNavCreatorMarginTop);
        OktInvalRect(&port);
    }
    document->selection_window_rect = picture_rect_to_window_clip(*document, &document->selection_rect);
}

void update_scroll_bars(OktWindowRecord* window)
{
    DocumentRecord* document = nav_document_of_window(window);
    if (document == nullptr)
        return;
    OktControl* horizontal = nullptr;
    OktControl* vertical = nullptr;
    get_scroll_bars(window, &horizontal, &vertical);
    const int16_t unit = std::max(document->view_scroll_unit, int16_t{1});
    nav_set_bar(vertical, document->view_scroll_extent[0], document->view_scroll_origin[0],
                document->view_scroll_end[0], unit);
    nav_set_bar(horizontal, document->view_scroll_extent[1], document->view_scroll_origin[1],
                document->view_scroll_end[1], unit);
}
