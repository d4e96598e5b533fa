// layers/floater_drop_record.cpp: the undo entries, row buffers and row
// helpers the drops share.
#include "layers/floater_drops_internal.h"

#include "layers/floater_creation.h"
#include "layers/selection_marquee.h"
#include "media/impasto_settings.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/undo/undo_record.h"
#include "shell/mask_mode.h"

namespace floater_drops {

namespace {

// Gives the drops their undo bookkeeping, selection handling and row arithmetic. A drop opens its
// undo step, fetches the record with newest_record, notes each floater's place while it is still
// linked, and passes it to keep_removed once it has left the tree.
constexpr int16_t kMaskModeShowSelection = 2;
constexpr uint32_t kDepthCeiling = 0xFFFF;

} // namespace

UndoRecord* newest_record(DocumentRecord* document)
{
    if (document == nullptr || list_is_empty(&document->undo_list))
        return nullptr;
    return undo_record_of(document->undo_list.next);
}

// False for a null record or a failed allocation, on which the batch drop releases the floater
// instead of keeping it. Must run before the floater is unlinked, since the predecessor is read
// from its own link.
bool note_position(UndoRecord* record, FloaterRecord* floater)
{
    if (record == nullptr)
        return false;
    auto* entry = reinterpret_cast<UndoOrderEntry*>(OktNewPtrClear(int32_t(sizeof(UndoOrderEntry))));
    if (entry == nullptr)
        return false;
    entry->layer = floater;
    entry->predecessor = static_cast<FloaterRecord*>(floater->previous);
    list_insert_after(&record->order_entries, &entry->link);
    return true;
}

// Appends at the tail, so floaters lie in drop order, while note_position puts its newest entry at
// the head.
void keep_removed(UndoRecord* record, FloaterRecord* floater)
{
    list_insert_after(record->kept_layers.previous, floater);
}

void keep_selection(UndoRecord* record, DocumentRecord* document)
{
    if (drop_with_mask == 0)
        return;
    if (record != nullptr)
        record->saved_marquee_bounds = document->marquee_bounds;
    clear_marquee();
}

void retrace_selection(DocumentRecord* document, const OktRect* rect)
{
    if (drop_with_mask == 0)
        return;
    document->marquee_traced = 1;
    update_selection_marquee(rect);
    set_mask_mode_and_redraw(kMaskModeShowSelection);
}

DropRows::DropRows(int32_t rows, int32_t width)
    : block_(reinterpret_cast<uint32_t*>(OktNewPtr(int32_t(sizeof(uint32_t)) * rows * width))), width_(width)
{
}

DropRows::~DropRows()
{
    OktDisposePtr(block_);
}

void add_to_canvas_mask(uint32_t* canvas, const uint32_t* floater, int32_t count)
{
    // The top byte is transparency, so the lower value wins: floater 0x40 over canvas 0xFF gives
    // 0x40, and the colour bits stay.
    for (int32_t i = 0; i < count; ++i)
        if ((floater[i] >> 24) < (canvas[i] >> 24))
            canvas[i] = (canvas[i] & 0x00FFFFFFu) | (floater[i] & 0xFF000000u);
}

void combine_depth_row(uint32_t* out, const uint32_t* depths, const uint32_t* colours, int16_t count)
{
    g_depth_method(out, depths, colours, 0x10000, count);
    for (int32_t i = 0; i < count; ++i)
        if ((out[i] & 0x00FFFFFFu) > kDepthCeiling)
            out[i] = (out[i] & 0xFF000000u) | kDepthCeiling;
}

} // namespace floater_drops
