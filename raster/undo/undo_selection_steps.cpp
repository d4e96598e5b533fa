// Selection steps: opening them, and exchanging the selection state they
// keep (kind 2 on its own; canvas pixel steps with the mask bytes).
//
// A step keeps every byte that says what the selection is, not only the
// ones the path code would rebuild the rest from: until paths exist the
// bytes are the whole selection state, and undoing must give it back exactly.
#include "raster/undo/undo_engine.h"

#include <utility>

#include "layers/selection_commands.h"
#include "layers/selection_marquee.h"
#include "raster/picture.h"
#include "raster/selection_services.h"
#include "raster/undo/undo_kinds_internal.h"
#include "raster/undo/undo_record.h"
#include "raster/view_mapping.h"
#include "shapes/paths/path_services.h"
#include "shapes/vector/selection_display.h"
#include "shell/front_document.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kKindSelection = 2;

void keep_selection_state(DocumentRecord* document)
{
    if (!undo_keep_paths(document))
        return;
    UndoRecord* record = undo_record_of(document->undo_list.next);
    record->selection_step = 1;
    record->saved_selection = UndoSelectionBytes{1,
                                                 document->has_selection,
                                                 document->marquee_traced,
                                                 document->rect_selection,
                                                 document->selection_from_paths,
                                                 document->draw_limit_on,
                                                 document->draw_limit_outside,
                                                 document->marquee_visible};
    record->saved_marquee_bounds = document->marquee_bounds;
    record->saved_selection_rect = document->selection_rect;
}

int16_t mask_mode_of(const DocumentRecord& document)
{
    if (document.draw_limit_on == 0)
        return kMaskModeOff;
    return document.draw_limit_outside ? kMaskModeOutside : kMaskModeInside;
}

// The outline follows the exchanged mask: retraced inside the kept bounds
// (the mask is unselected outside them) or emptied.
void follow_outline(DocumentRecord* document)
{
    if (document != front_document())
        return;
    if (document->marquee_traced) {
        const OktRect bounds = document->marquee_bounds;
        update_selection_marquee(&bounds);
    } else if (MarqueePools* pools = marquee_lists(document)) {
        clear_outline_list(document, &pools->marquee_outline);
    }
    mark_marquee_erased();
}

template <class T> void exchange(T& live, T& kept)
{
    std::swap(live, kept);
}

} // namespace

bool undo_begin_canvas_with_paths(DocumentRecord* document, const OktRect* rect, int16_t label)
{
    if (!undo_begin_canvas_area(document, rect, label))
        return false;
    // A save the user stopped leaves a plain pixel step.
    if (!user_cancelled)
        keep_selection_state(document);
    return true;
}

bool undo_begin_selection(DocumentRecord* document, int16_t label)
{
    if (document == nullptr)
        return false;
    if (document->marquee_traced)
        return undo_begin_canvas_with_paths(document, nullptr, label);
    if (!undo_begin(document, kKindSelection, label))
        return false;
    keep_selection_state(document);
    return true;
}

UndoSwapResult undo_swap_selection_state(UndoRecord& record)
{
    DocumentRecord* document = record.document;
    if (document == nullptr || !record.saved_selection.kept)
        return kUndoSwapDone;
    if (record.paths.next != nullptr)
        swap_list_members(record.paths, document->paths);
    UndoSelectionBytes& kept = record.saved_selection;
    const OktRect shown_bounds = document->marquee_bounds;
    exchange(document->has_selection, kept.active);
    exchange(document->marquee_traced, kept.traced);
    exchange(document->rect_selection, kept.rect);
    exchange(document->selection_from_paths, kept.from_paths);
    exchange(document->draw_limit_on, kept.mask_on);
    exchange(document->draw_limit_outside, kept.mask_outside);
    exchange(document->marquee_bounds, record.saved_marquee_bounds);
    exchange(document->selection_rect, record.saved_selection_rect);
    document->selection_window_rect = picture_rect_to_window_clip(*document, &document->selection_rect);
    follow_outline(document);
    // A selection the paths drive is rendered again from the paths given
    // back, and its outline traced again: what the mask held for the others
    // goes first.
    if (record.paths.next != nullptr && document->selection_from_paths && !document->marquee_traced &&
        document == front_document()) {
        clear_selection_mask_rect(document, shown_bounds);
        update_selection_display();
    }
    if (document == front_document()) {
        // The mask mode publishes itself; it also shows the marquee, whose
        // own kept state then wins.
        const uint8_t visible = kept.marquee_visible;
        kept.marquee_visible = document->marquee_visible;
        const int16_t mode = mask_mode_of(*document);
        set_mask_mode(mode);
        (void)set_marquee_visible(visible);
    } else {
        exchange(document->marquee_visible, kept.marquee_visible);
    }
    return kUndoSwapDone;
}
