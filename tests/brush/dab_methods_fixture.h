// tests/brush/dab_methods_fixture.h: a 700 x 600 canvas (3 x 3 tiles) as the
// stroke's target with an open undo step, hand-made dab masks, and a row
// routine that records every row it is handed and paints covered pixels.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "brush/brush_state.h"
#include "brush/dab_builder.h"
#include "brush/dab_methods.h"
#include "brush/stroke_state.h"
#include "brush/variant_record.h"
#include "raster/undo/undo_engine.h"
#include "tests/raster/undo/undo_fixture.h"

// One row as the row routine saw it.
struct SeenRow {
    int16_t x, y, count;
    uint16_t mode;
    void* destination;
    const uint32_t* mask_row;
    uint32_t lock_flags; // the destination tile's lock flag while the row was written
};

inline std::vector<SeenRow> g_seen_rows;
inline const TileGrid* g_seen_grid = nullptr; // the plane the routine paints, for the lock check

// Paints each covered pixel as 0x00AABB00 | coverage, keeping its top byte;
// a destination inside the pixels (a mask byte) gets the coverage alone.
inline int32_t recording_row_routine(DepositRow* row, DabPaintRecord* paint)
{
    uint32_t lock = 0;
    if (g_seen_grid != nullptr) {
        const int16_t column = int16_t(row->x / kTileSide), tile_row = int16_t(row->y / kTileSide);
        const TileCell& cell = g_seen_grid->cells[tile_row * g_seen_grid->columns + column];
        if (cell.tile != nullptr)
            lock = tile_slot_of(cell.tile)->flags & SLOT_LOCKED;
    }
    g_seen_rows.push_back({row->x, row->y, row->count, row->mode, row->destination, row->mask_row, lock});
    if (paint->byte_index != 0) {
        auto* bytes = static_cast<uint8_t*>(row->destination);
        for (int16_t i = 0; i < row->count; ++i)
            if (row->coverage[i] != 0)
                bytes[i * paint->bytes_per_pixel] = row->coverage[i];
        return row->count;
    }
    auto* pixels = static_cast<uint32_t*>(row->destination);
    for (int16_t i = 0; i < row->count; ++i)
        if (row->coverage[i] != 0)
            pixels[i] = (pixels[i] & 0xFF000000u) | 0x00AABB00u | row->coverage[i];
    return row->count;
}

// A mask record with its coverage, in one block.
class TestMask {
  public:
    // A height x width mask, centred, every byte `value`.
    TestMask(int16_t height, int16_t width, uint8_t value)
        : bytes_(sizeof(DabMask) + size_t(height) * size_t(width), value)
    {
        DabMask header;
        header.height = height;
        header.width = width;
        header.center_row = int16_t(height / 2);
        header.center_col = int16_t(width / 2);
        std::memcpy(bytes_.data(), &header, sizeof header);
    }
    // A disc of full coverage inside `radius` of the centre, 0 outside.
    static TestMask disc(int16_t side, double radius)
    {
        TestMask mask(side, side, 0);
        for (int16_t y = 0; y < side; ++y)
            for (int16_t x = 0; x < side; ++x) {
                const double dy = y - side / 2, dx = x - side / 2;
                if (dx * dx + dy * dy <= radius * radius)
                    mask.get()->coverage()[y * side + x] = 255;
            }
        return mask;
    }
    DabMask* get() { return reinterpret_cast<DabMask*>(bytes_.data()); }

  private:
    std::vector<uint8_t> bytes_;
};

class DabMethodsTest : public UndoTest {
  protected:
    void SetUp() override
    {
        UndoTest::SetUp();
        saved_variant_ = current_variant;
        saved_paint_ = dab_paint_record;
        current_variant = BrushVariant{};
        current_variant.pen_type = 2;
        dab_paint_record.mask_mode = 1;
        dab_paint_record.separate_mask = 0;
        dab_paint_record.layer_transparency = 0;
        stroke_document = document_;
        stroke_target_layer = document_;
        stroke_selection = nullptr;
        stroke_undo_snapshot = 1;
        paint_procs = PaintProcedureSlots{};
        paint_procs.dab = dab_proc_standard;
        paint_procs.span = span_proc_plain;
        paint_procs.row = recording_row_routine;
        g_seen_rows.clear();
        g_seen_grid = &document_->color_plane;
        paint(&document_->color_plane, OktRect{0, 0, kHeight, kWidth}, 5);
        ASSERT_TRUE(undo_begin_canvas(document_, 0, 7, nullptr));
    }
    void TearDown() override
    {
        paint_procs = PaintProcedureSlots{};
        stroke_undo_snapshot = 0;
        stroke_document = nullptr;
        stroke_target_layer = nullptr;
        g_seen_grid = nullptr;
        current_variant = saved_variant_;
        dab_paint_record = saved_paint_;
        UndoTest::TearDown();
    }
    // The snapshot cells of the open step that hold a saved tile, row by row.
    std::vector<int> saved_tiles()
    {
        UndoRecord* record = undo_newest_record();
        std::vector<int> tiles;
        for (int i = 0; i < 9; ++i)
            if (record->colour_snapshot.cells[i].flags & CELL_IN_UNDO)
                tiles.push_back(i);
        return tiles;
    }

    BrushVariant saved_variant_;
    DabPaintRecord saved_paint_;
};
