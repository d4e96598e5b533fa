// layers/selection_save_load_internal.h: what the units of saving and loading
// the selection share. Private to layers/selection_save_load*.cpp.
#pragma once
#include <cstdint>

#include "layers/mask_records.h"
#include "layers/selection_save_load.h"

struct TileGrid;

namespace selection_save_load {

// Which way a combine runs: mask into plane, or plane into mask.
enum class CombineDirection : uint8_t { Load, Save };

// The tile-wise combine over `rect` (inside both grids; plane coordinates,
// which are the mask's): plane elements pair with mask bytes of the same
// column, four to a mask element. False when a tile cannot be had.
[[nodiscard]] bool combine_grids(TileGrid* plane, TileGrid* mask, OktRect rect, uint8_t view_masked,
                                 SelectionCombineOp op, CombineDirection direction);

// (0, 0, height, width) of a document or floater.
OktRect picture_rect(const FloaterRecord& record);
// A floater's bounds in its own coordinates.
OktRect local_bounds(const FloaterRecord& floater);

// A picture-sized mask that lives for one load (viewMasked 1), freed with it.
class TemporaryMask {
  public:
    TemporaryMask() = default;
    ~TemporaryMask();
    TemporaryMask(const TemporaryMask&) = delete;
    TemporaryMask& operator=(const TemporaryMask&) = delete;
    // Every value `fill`; false when the grid cannot be had.
    [[nodiscard]] bool make(const FloaterRecord& picture, uint8_t fill);
    MaskRecord* mask() { return &mask_; }

  private:
    MaskRecord mask_;
    bool made_ = false;
};

// The load into the document's selection, as one undo step (label 271): the
// marquee hidden, the old outline forgotten (Replace) or the paths freed
// (other ops), the mask combined in, the outline traced, the mask mode on and
// the composite made the current channel.
void load_mask_into_selection(DocumentRecord* document, MaskRecord* mask, SelectionCombineOp op);

// Menu 179's floater item: string 196 of list 400 with the floater's name
// (in the system set) in place of its one "%s"; the text is never used as a
// format. `out` holds 256 bytes.
void floater_item_text(const FloaterRecord& floater, uint8_t* out);

} // namespace selection_save_load
