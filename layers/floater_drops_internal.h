// layers/floater_drops_internal.h: what the drop files share: the entries
// of a drop's undo record, the row buffer of a drop, and the canvas mask
// taken from a dropped row. Private to layers/floater_drop*.cpp and
// layers/floater_removal.cpp.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;
struct UndoRecord;

// String list 1: the drops' progress titles.
constexpr int16_t kDropProgressTitle = 345;
constexpr int16_t kDropAllProgressTitle = 346;
// Undo labels (string list 17) and alerts (string list 1).
constexpr int16_t kUndoLabelDrop = 89;
constexpr int16_t kUndoLabelDropAll = 100;
constexpr int16_t kAlertNoMemory = 11;
constexpr int16_t kAlertUndoNotOpened = 249;
constexpr int16_t kAlertNotConverted = 568;

namespace floater_drops {

// The newest step of the document's undo list, or null.
UndoRecord* newest_record(DocumentRecord* document);
// Notes where `floater` lies (the node before it) in a drop's record, so that
// undo puts it back there. The newest entry comes first: undo restores the
// last floater dropped first, and each then finds its neighbour in place.
// False when the entry cannot be had.
bool note_position(UndoRecord* record, FloaterRecord* floater);
// Keeps an unlinked floater in the record's list of removed floaters.
void keep_removed(UndoRecord* record, FloaterRecord* floater);
// With drop_with_mask on: the record keeps the marquee bounds and the
// marquee is cleared, as the drop changes the selection.
void keep_selection(UndoRecord* record, DocumentRecord* document);
// With drop_with_mask on, after a drop over `rect` (null: the whole canvas):
// the marquee is traced again and the mask mode shows the selection.
void retrace_selection(DocumentRecord* document, const OktRect* rect);

// Each of `count` floaters' share of the progress bar, 1 / count as a 16.16
// fraction; 0 when there are none.
int32_t progress_share(int32_t count);

// Rows of `width` pixels made together; null rows when they cannot be had.
class DropRows {
  public:
    DropRows(int32_t rows, int32_t width);
    ~DropRows();
    DropRows(const DropRows&) = delete;
    DropRows& operator=(const DropRows&) = delete;
    bool ok() const { return block_ != nullptr; }
    uint32_t* row(int32_t index) const { return block_ + index * width_; }

  private:
    uint32_t* block_;
    int32_t width_;
};

// Where a floater pixel is less transparent than the canvas mask byte, the
// canvas pixel takes the floater's transparency (its colour is kept).
void add_to_canvas_mask(uint32_t* canvas, const uint32_t* floater, int32_t count);
// Combines a floater's depth row into `out` by the selected depth method,
// each result's low 24 bits clamped to 0xFFFF.
void combine_depth_row(uint32_t* out, const uint32_t* depths, const uint32_t* colours, int16_t count);

} // namespace floater_drops
