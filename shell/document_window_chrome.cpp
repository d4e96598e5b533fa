// shell/document_window_chrome.cpp: the document window's own chrome: where
// the scroll bars, the zoom slider with its field and the picture buttons
// go, and how they are drawn.
#include <algorithm>
#include <vector>

#include "platform/okt_controls.h"
#include "platform/okt_geometry.h"
#include "platform/okt_pen.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "shell/dialog_controls.h"
#include "shell/dialog_slider.h"
#include "shell/document_window.h"
#include "shell/document_window_internal.h"
#include "shell/docwin_services.h"
#include "shell/view_navigation.h"
#include "shell/window_object.h"

namespace {

constexpr int16_t kBottomButtonCount = 3;

// The zoom field holds "1600%" in the chrome's font, at least 50 pixels.
int16_t document_zoom_field_width()
{
    static const uint8_t kWidest[] = {5, '1', '6', '0', '0', '%'};
    return std::max(kZoomFieldMinWidth, string_width_in_font(kWidest, kChromeFont, kChromeFontSize));
}

bool is_the_full_screen_window(const DocumentRecord& document)
{
    return full_screen_mode != 0 && document.window != nullptr && document.window == full_screen_window;
}

// The picture ids of the right-hand column, top first; 0 ends the list.
void right_column_pictures(const DocumentRecord& document, int16_t out[4])
{
    out[0] = kPictRightFirst;
    out[1] = kPictRightSecond;
    out[2] = document.output_preview != 0 && output_preview_plugin_exists() ? kPictOutputPreviewOn
                                                                            : kPictOutputPreviewOff;
    out[3] = document.impasto_shown != 0 && document.impasto_settings != nullptr ? kPictImpastoOn
                                                                                 : kPictImpastoOff;
}

// The two scroll bars of each open document window. The platform keeps a
// window's controls to itself, so the bars are remembered here when made.
struct ScrollBarPair {
    OktWindowRecord* window;
    OktControl* horizontal;
    OktControl* vertical;
};
std::vector<ScrollBarPair>& scroll_bar_pairs()
{
    static std::vector<ScrollBarPair> pairs;
    return pairs;
}

void draw_chrome_picture(int16_t id, const OktRect& box)
{
    if (OktPicHandle picture = OktGetPicture(id))
        OktDrawPicture(picture, &box);
}

void chrome_line(int16_t h1, int16_t v1, int16_t h2, int16_t v2)
{
    OktMoveTo(h1, v1);
    OktLineTo(h2, v2);
}

// Clips the window's drawing to its chrome for the scope's life: whatever the
// chrome draws stays off the content, whose pixels scrolling moves.
class ChromeClip {
  public:
    ChromeClip(const OktRect& port, const OktRect& content) : saved_(OktNewRgn())
    {
        if (saved_ == nullptr)
            return;
        OktGetClip(saved_);
        OktRegion chrome, inside;
        OktRectRgn(&chrome, &port);
        OktRectRgn(&inside, &content);
        OktDiffRgn(&chrome, &inside, &chrome);
        OktSetClip(&chrome);
    }
    ~ChromeClip()
    {
        if (saved_ == nullptr)
            return;
        OktSetClip(saved_);
        OktDisposeRgn(saved_);
    }
    ChromeClip(const ChromeClip&) = delete;
    ChromeClip& operator=(const ChromeClip&) = delete;

  private:
    OktRegion* saved_;
};

void draw_chrome_buttons(const DocumentRecord& document, const DocumentChromeLayout& layout)
{
    const int16_t bottom_ids[kBottomButtonCount] = {display_mode_picture(document), kPictNavigator,
                                                    kPictZoomPresets};
    for (int16_t i = 0; i < kBottomButtonCount; ++i) {
        const int16_t left = int16_t(layout.bottom_buttons.left + i * kBottomButtonStep);
        draw_chrome_picture(bottom_ids[i], OktRect{layout.bottom_buttons.top, left,
                                                   int16_t(layout.bottom_buttons.top + kBottomButtonSize),
                                                   int16_t(left + kBottomButtonSize)});
        chrome_line(int16_t(left + kBottomButtonSize), layout.bottom_buttons.top,
                    int16_t(left + kBottomButtonSize), layout.bottom_buttons.bottom);
    }
    // The separators run along the bars' first row and column, the content's
    // edge, and end where the scroll bars (which frame themselves) begin.
    chrome_line(layout.bottom_buttons.left, layout.bottom_buttons.top,
                int16_t(layout.horizontal_scroll.left - 1), layout.bottom_buttons.top);

    int16_t right_ids[4];
    right_column_pictures(document, right_ids);
    const int16_t count = key_picture_exists() ? 5 : 4;
    for (int16_t i = 0; i < count; ++i) {
        const int16_t top = int16_t(layout.right_buttons.top + i * kRightButtonStep);
        const OktRect box{top, int16_t(layout.right_buttons.right - kRightButtonSize),
                          int16_t(top + kRightButtonSize), layout.right_buttons.right};
        if (i < 4)
            draw_chrome_picture(right_ids[i], box);
        const auto below = int16_t(top + kRightButtonSize);
        if (below < layout.right_buttons.bottom)
            chrome_line(layout.right_buttons.left, below, layout.right_buttons.right, below);
    }
    chrome_line(layout.right_buttons.left, layout.right_buttons.top, layout.right_buttons.left,
                int16_t(layout.right_buttons.bottom - 1));
}

// Draws the scroll bars that show: a bar whose visibility did not change
// is not drawn by show_scroll_bars, yet what covered it (a dialog, an
// alert) has taken its pixels with it.
void draw_scroll_bars(OktWindowRecord* window)
{
    OktControl* horizontal = nullptr;
    OktControl* vertical = nullptr;
    get_scroll_bars(window, &horizontal, &vertical);
    for (OktControl* bar : {horizontal, vertical})
        if (bar != nullptr && bar->visible)
            OktDraw1Control(bar);
}

} // namespace

int16_t display_mode_picture(const DocumentRecord& document)
{
    if (document.frame_stack != nullptr)
        return kPictDisplayFrameStack;
    return document.is_pattern != 0 ? kPictDisplayPattern : kPictDisplayNormal;
}

bool key_picture_exists()
{
    OktSetResLoad(false);
    OktHandle key = OktGet1IndResource(kKeyPictureType, 1);
    OktSetResLoad(true);
    return key != nullptr;
}

DocumentRecord* document_for_window(OktWindowRecord* window)
{
    if (!is_document_window(window))
        return nullptr;
    return static_cast<DocumentWindowObject*>(window_object_from_window(window))->document;
}

DocumentChromeLayout document_chrome_layout(const DocumentRecord& document, const OktRect& port)
{
    DocumentChromeLayout layout;
    if (is_the_full_screen_window(document)) {
        layout.content = port;
        return layout;
    }
    const bool creator = document.brush_creator_canvas != 0;
    const int16_t top = int16_t(port.top + (creator ? kCreatorMarginTop : 0));
    const int16_t left = int16_t(port.left + (creator ? kCreatorMarginLeft : 0));
    const int16_t bottom = int16_t(port.bottom - (creator ? kCreatorMarginBottom : 0));
    const int16_t right = int16_t(port.right - (creator ? kCreatorMarginRight : 0));
    const int16_t bars_top = int16_t(bottom - kScrollBarSize), bars_left = int16_t(right - kScrollBarSize);

    layout.content = OktRect{top, left, bars_top, bars_left};
    const int16_t column = creator ? 0 : (key_picture_exists() ? kRightColumnTopKey : kRightColumnTop);
    layout.vertical_scroll = OktRect{int16_t(top + column), bars_left, bars_top, right};
    layout.horizontal_scroll =
        OktRect{bars_top, int16_t(left + (creator ? 0 : kHorizontalScrollLeft)), bottom, bars_left};
    if (creator)
        return layout;

    // The field holds "1600%", its frame (one pixel outside it) ending where
    // the horizontal bar begins. The slider draws its well three pixels
    // outside its frame (its box inset by one, the bottom raised by three):
    // its box ends so that the well stops short of the field's frame, and
    // starts two rows into the bar so that the well stays in the bar.
    const int16_t field_right = int16_t(layout.horizontal_scroll.left - 1);
    const int16_t field_left = int16_t(field_right - document_zoom_field_width());
    layout.zoom_field = OktRect{int16_t(bars_top + 1), field_left, int16_t(bottom - 1), field_right};
    layout.zoom_slider = OktRect{int16_t(bars_top + kZoomSliderWellInset), int16_t(left + kZoomSliderLeft),
                                 bottom, int16_t(field_left - kZoomSliderWellGap)};
    layout.bottom_buttons =
        OktRect{bars_top, left, int16_t(bars_top + kBottomButtonSize), int16_t(left + kZoomSliderLeft)};
    layout.right_buttons = OktRect{top, bars_left, int16_t(top + column), right};
    return layout;
}

void document_view_origin(const DocumentRecord* document, OktRect* rect)
{
    if (document == nullptr)
        return;
    *rect = document->window_rect;
    if (document->ruler_settings != nullptr && document->ruler_settings->shown != 0) {
        rect->top = int16_t(rect->top + kRulerBand);
        rect->left = int16_t(rect->left + kRulerBand);
    }
}

void get_scroll_bars(OktWindowRecord* window, OktControl** horizontal, OktControl** vertical)
{
    *horizontal = nullptr;
    *vertical = nullptr;
    if (window == nullptr)
        return;
    for (const ScrollBarPair& pair : scroll_bar_pairs()) {
        if (pair.window == window) {
            *horizontal = pair.horizontal;
            *vertical = pair.vertical;
            return;
        }
    }
}

void remember_scroll_bars(OktWindowRecord* window, OktControl* horizontal, OktControl* vertical)
{
    auto& pairs = scroll_bar_pairs();
    std::erase_if(pairs, [window](const ScrollBarPair& pair) { return pair.window == window; });
    if (horizontal != nullptr || vertical != nullptr)
        pairs.push_back({window, horizontal, vertical});
}

void show_scroll_bars(OktWindowRecord* window, bool show)
{
    OktControl* horizontal = nullptr;
    OktControl* vertical = nullptr;
    get_scroll_bars(window, &horizontal, &vertical);
    OktSetControlVisibility(horizontal, show, true);
    OktSetControlVisibility(vertical, show, true);
}

void layout_document_window(OktWindowRecord* window)
{
    DocumentRecord* document = document_for_window(window);
    if (document == nullptr)
        return;
    const DocumentChromeLayout layout = document_chrome_layout(*document, window->portRect);
    document->window_rect = layout.content;
    document->view_width = layout.content.right - layout.content.left;
    document->view_height = layout.content.bottom - layout.content.top;

    OktControl* horizontal = nullptr;
    OktControl* vertical = nullptr;
    get_scroll_bars(window, &horizontal, &vertical);
    const auto place = [](OktControl* control, const OktRect& r) {
        if (control == nullptr || r.right <= r.left)
            return;
        OktMoveControl(control, r.left, r.top);
        OktSizeControl(control, int16_t(r.right - r.left), int16_t(r.bottom - r.top));
    };
    place(horizontal, layout.horizontal_scroll);
    place(vertical, layout.vertical_scroll);
    if (DialogSlider* slider = document->zoom_slider; slider != nullptr && layout.zoom_slider.right > 0) {
        // The slider keeps its length; it follows the bottom edge (its frame is its box inset by 1).
        const int16_t dh = int16_t(layout.zoom_slider.left + 1 - slider->frame.left);
        const int16_t dv = int16_t(layout.zoom_slider.top + 1 - slider->frame.top);
        if (dh != 0 || dv != 0) {
            OktOffsetRect(&slider->track, dh, dv);
            OktOffsetRect(&slider->frame, dh, dv);
            OktOffsetRect(&slider->thumb, dh, dv);
        }
    }
    document->window_origin = {((layout.content.left + layout.content.right) / 2) * 65536,
                               ((layout.content.top + layout.content.bottom) / 2) * 65536};
    recompute_view(document, 0);
}

void draw_document_window_chrome(OktWindowRecord* window)
{
    DocumentRecord* document = document_for_window(window);
    if (document == nullptr || document->brush_creator_canvas != 0)
        return;
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(window);
    const bool active = window->hilited;
    if (!is_the_full_screen_window(*document)) {
        show_scroll_bars(window, active);
        draw_scroll_bars(window);
        const DocumentChromeLayout layout = document_chrome_layout(*document, window->portRect);
        const ChromeClip clip(window->portRect, layout.content);
        if (document->zoom_slider != nullptr)
            slider_draw(document->zoom_slider, nullptr, document->zoom_slider->position);
        draw_zoom_field(document);
        draw_chrome_buttons(*document, layout);
    }
    OktSetPort(saved);
}
