// layers/mask_generation_rows.cpp: the generation loop of Auto Mask and
// Auto Select.
#include "layers/mask_generation_internal.h"

#include <algorithm>
#include <memory>
#include <new>

#include "brush/brush_state.h"
#include "layers/floater_lifecycle.h"
#include "materials/paper_grain.h"
#include "platform/okt_resources.h"
#include "raster/layer_rows.h"
#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/progress.h"
#include "toolkit/user_abort.h"

namespace {

constexpr int16_t kGenerateProgressString = 228;

// One row of the target read, its values computed, and written where the
// choice of `select` and the target put them.
class RowGenerator {
  public:
    // The source is settled once for the whole run, while the primary colour and the inversion are
    // read again for each row.
    RowGenerator(DocumentRecord* document, FloaterRecord* target, const OktRect& rect, uint8_t select)
        : document_(document), target_(target), rect_(rect), select_(select),
          source_(corrected_auto_mask_source(auto_mask_source))
    {
    }

    bool allocate()
    {
        // The rectangle must not be empty or reversed, as a negative width would turn into a huge
        // size; generate_mask_rows returns early for those.
        const size_t width = size_t(rect_.right - rect_.left);
        colors_.reset(new (std::nothrow) uint32_t[width]);
        other_.reset(new (std::nothrow) uint32_t[width]);
        values_.reset(new (std::nothrow) uint8_t[width]);
        paper_.reset(new (std::nothrow) uint8_t[width]);
        return colors_ && other_ && values_ && paper_;
    }

    bool prepare()
    {
        // A selection is written to the document's own plane and needs no mask. Otherwise the run
        // fails here unless the current channel is a mask with values.
        if (select_)
            return true;
        return current_mask_plane(document_, &mask_);
    }

    void row(int16_t y)
    {
        const int16_t width = int16_t(rect_.right - rect_.left);
        uint32_t* colors = colors_.get();
        (void)tile_grid_get_row(&target_->color_plane, y, rect_.left, width, colors);
        // The row and the rectangle are in the target's coordinates. Adding its offset gives
        // picture coordinates: column 10 of a floater with h = 40 is picture column 50.
        const int16_t picture_x = int16_t(rect_.left + target_->h), picture_y = int16_t(y + target_->v);
        // The grain is looked up by picture position, so a floater gets the grain of the place it
        // covers. For other sources the paper buffer is left unfilled.
        if (source_ == kAutoMaskSourcePaper)
            get_paper_grain_row(picture_y, picture_x, width, paper_.get());
        if (select_ && target_ == document_) {
            // The selection is replaced: the values go straight into the mask bytes.
            auto_mask_values_into_top(source_, colors, paper_.get(), primary_color, auto_mask_inverted,
                                      width);
            (void)tile_grid_put_row_mask(&document_->color_plane, y, rect_.left, width, colors);
            return;
        }
        // The values go to a buffer of their own because write_floater_selection still needs the
        // top bytes of the colours.
        auto_mask_values(source_, colors, paper_.get(), primary_color, auto_mask_inverted, values_.get(),
                         width);
        if (select_)
            write_floater_selection(picture_y, picture_x, width);
        else
            write_mask(picture_y, picture_x, width);
    }

  private:
    // Transparent floater pixels stay unselected: max(transparency, v').
    void write_floater_selection(int16_t y, int16_t x, int16_t width)
    {
        if (y < 0 || y >= document_->height)
            return;
        // Cut to the document's width. With x = -5, a width of 20 and a document 100 wide, columns
        // 0 to 14 are written, starting from value 5 of the row.
        const int16_t from = std::max<int16_t>(x, 0),
                      to = std::min<int16_t>(int16_t(x + width), document_->width);
        if (from >= to)
            return;
        uint32_t* canvas = other_.get();
        const uint32_t* colors = colors_.get() + (from - x);
        const uint8_t* values = values_.get() + (from - x);
        const int16_t count = int16_t(to - from);
        (void)tile_grid_get_row(&document_->color_plane, y, from, count, canvas);
        for (int16_t i = 0; i < count; ++i) {
            // A top byte of 0xFF is fully transparent here and wins over a value of 0x20, giving
            // 0xFF. The low 24 bits of the canvas element are kept.
            const uint32_t value = std::max<uint32_t>(colors[i] >> 24, values[i]);
            canvas[i] = (canvas[i] & 0x00FFFFFFu) | (value << 24);
        }
        (void)tile_grid_put_row_mask(&document_->color_plane, y, from, count, canvas);
    }

    // The values at their picture positions in the mask; through the
    // selection when it is not rectangular.
    void write_mask(int16_t y, int16_t x, int16_t width)
    {
        const int32_t my = y - mask_.top;
        // Both ends are in picture coordinates, where the mask may start away from 0; my and mx
        // are the same place counted from the mask's own corner.
        const int32_t from = std::max<int32_t>(x, mask_.left);
        const int32_t to = std::min<int32_t>(x + width, mask_.left + mask_.width);
        if (my < 0 || my >= mask_.height || from >= to)
            return;
        const int16_t count = int16_t(to - from), mx = int16_t(from - mask_.left);
        // The colour buffer is reused for output. That is possible because the values were already
        // computed from it into their own buffer.
        uint32_t* fresh = colors_.get();
        const uint8_t* values = values_.get() + (from - x);
        for (int16_t i = 0; i < count; ++i)
            fresh[i] = values[i];
        // The old mask values must be fetched before the write below, as the blend combines them
        // with the new ones according to the selection bytes beside them.
        if (mix_through_selection_) {
            uint32_t* old = other_.get();
            read_selection_with_mask(document_, mask_, y, int16_t(from), count, old);
            (void)layer_blend_row_with_canvas(document_, y, int16_t(from), count, fresh, old, 0);
        }
        (void)tile_grid_put_byte_row_from_lane(mask_.grid, int16_t(my), mx, count, fresh, 0, 0);
    }

  public:
    // Must be set before the first call of row; when it is false, new values simply replace the
    // old.
    bool mix_through_selection_ = false;

  private:
    DocumentRecord* document_;
    FloaterRecord* target_;
    OktRect rect_;
    uint8_t select_;
    int16_t source_;
    // Filled by prepare, and only when a mask rather than a selection is written.
    MaskPlane mask_;
    std::unique_ptr<uint32_t[]> colors_, other_;
    std::unique_ptr<uint8_t[]> values_, paper_;
};

} // namespace

bool selection_is_shaped(const DocumentRecord* document)
{
    return document->has_selection != 0 && document->rect_selection == 0;
}

void read_selection_with_mask(DocumentRecord* document, const MaskPlane& mask, int16_t y, int16_t x,
                              int16_t count, uint32_t* row)
{
    // The row is filled first because the mask read then replaces its low byte. The caller keeps
    // the span inside the mask, as write_mask does by clipping.
    if (y >= 0 && y < document->height && x >= 0 && x + count <= document->width)
        (void)tile_grid_get_row(&document->color_plane, y, x, count, row);
    else
        std::fill(row, row + count, 0xFF000000u);
    (void)tile_grid_get_byte_row_to_lane(mask.grid, int16_t(y - mask.top), int16_t(x - mask.left), count, row,
                                         0, 0);
}

bool generate_mask_rows(FloaterRecord* target, const OktRect& rect, uint8_t select)
{
    DocumentRecord* document = front_document();
    // The source is checked before any buffer is taken or row written, so this failure leaves the
    // picture as it was.
    if (document == nullptr || target == nullptr || auto_mask_source < 1 || auto_mask_source > 6)
        return false;
    // An empty rectangle counts as success, with nothing written.
    if (rect.bottom <= rect.top || rect.right <= rect.left)
        return true;
    RowGenerator generator(document, target, rect, select);
    if (!generator.allocate()) {
        alert_message(kAlertOutOfMemory);
        return false;
    }
    if (!generator.prepare())
        return false;
    generator.mix_through_selection_ = !select && selection_is_shaped(document);
    uint8_t title[256];
    OktGetIndString(title, kGeneralMessagesList, kGenerateProgressString);
    progress_begin(title);
    const int32_t rows = rect.bottom - rect.top;
    bool finished = true;
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        generator.row(y);
        // Counting the row just finished makes the last one report exactly 0xFFFF; the first of 4
        // rows reports 16383. The product still fits 32 bits at 32767 rows.
        if (progress_update(uint16_t(int32_t(y - rect.top + 1) * 0xFFFF / rows), 1)) {
            finished = false;
            break;
        }
    }
    progress_end();
    // No step is opened here, so the caller must have one open before the call: a cancel undoes it
    // to remove the rows already written. The earlier failures also return false but undo nothing,
    // and user_cancelled is left as it is.
    if (!finished)
        (void)undo_perform(1);
    return finished;
}
