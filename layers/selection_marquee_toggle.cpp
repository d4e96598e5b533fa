// Showing and hiding the selection marquee, and the texts and rules of its
// menu item.
#include "layers/selection_commands.h"

#include "layers/layer_adjuster_internal.h"
#include "layers/selection_marquee.h"
#include "platform/okt_geometry.h"
#include "platform/okt_resources.h"
#include "platform/okt_windows.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/view_mapping.h"
#include "script/command_binding.h"
#include "script/recording.h"
#include "shell/front_document.h"
#include "shell/toolbox.h"

namespace {

constexpr int16_t kPathTool = 8;
// The ants are drawn a little outside the traced bounds.
constexpr int16_t kMarqueeEraseMargin = 6;

void invalidate_marquee(DocumentRecord* document)
{
    if (document->window == nullptr || OktEmptyRect(&document->marquee_bounds))
        return;
    OktRect shown = picture_rect_to_window_rect(*document, document->marquee_bounds);
    OktInsetRect(&shown, -kMarqueeEraseMargin, -kMarqueeEraseMargin);
    AdjusterPortScope port(document->window);
    OktInvalRect(&shown);
}

} // namespace

uint8_t set_marquee_visible(uint8_t show)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return 1;
    const uint8_t was = document->marquee_visible;
    document->marquee_visible = show;
    set_command_item_state(kMarqueeCommandIndex, show);
    if (show) {
        // Lists never made: the outline has never been traced.
        if (document->marquee_pools == nullptr)
            update_selection_marquee(nullptr);
        // The window shows no ants since they were hidden: the next redraw
        // draws them afresh rather than stepping ones that are not there.
        if (!was)
            mark_marquee_erased();
        if (current_tool == kPathTool && document->has_selection)
            set_path_mask_visible(1);
    } else {
        set_path_mask_visible(0);
        invalidate_marquee(document);
    }
    return was;
}

void toggle_selection_marquee(uint8_t show)
{
    (void)set_marquee_visible(show);
    record_marquee(show ? 0 : 1);
}

void marquee_menu_text(uint8_t* buffer)
{
    const DocumentRecord* document = front_document();
    const bool hidden = document != nullptr && document->marquee_visible == 0;
    OktGetIndString(buffer, kMarqueeMenuStrings, hidden ? kMarqueeMenuShowItem : kMarqueeMenuHideItem);
}

bool document_shows_selection_marquee(const DocumentRecord* document)
{
    return document != nullptr && document->marquee_visible != 0;
}

void record_marquee(uint8_t hide)
{
    record_token_aux(kTokenMarquee, hide);
}
