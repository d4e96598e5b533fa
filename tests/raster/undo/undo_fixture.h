// tests/raster/undo/undo_fixture.h: a started tile cache, a front document and
// the undo pool, with helpers that paint and compare whole planes by rows and
// one that makes a tile unreadable.
#pragma once
#include <cstdint>
#include <vector>

#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_engine.h"
#include "raster/undo/undo_record.h"
#include "script/recording.h"
#include "script/session.h"
#include "shell/front_document.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/be_io.h"

// A recording target that keeps the ids of the tokens recorded into it: a
// stream session linked into the session list.
class RecordedTokens : public SessionStream {
  public:
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        bytes_.insert(bytes_.end(), bytes, bytes + count);
    }
    // The recorded token ids, oldest first (headers are big-endian).
    std::vector<int16_t> ids() const
    {
        std::vector<int16_t> result;
        for (size_t at = 0; at + 8 <= bytes_.size();) {
            result.push_back(int16_t(load_be16(&bytes_[at])));
            const uint32_t length = load_be32(&bytes_[at + 4]);
            if (length < 8)
                break;
            at += length;
        }
        return result;
    }
    void clear() { bytes_.clear(); }
    // Everything recorded since the last clear, as sent.
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void attach()
    {
        session_list_reset();
        recording_state() = RecordingState{};
        session_ = session_open(kSessionNetworkStream, 0, 0, nullptr);
        ASSERT_NE(session_, nullptr);
        session_->stream = this;
        session_->flags = kRecordingTargetFlags;
        list_insert_after(session_list()->previous, &session_->links);
    }
    void detach()
    {
        if (session_ == nullptr)
            return;
        list_unlink(&session_->links);
        session_free(session_);
        session_ = nullptr;
    }

  private:
    static constexpr uint16_t kRecordingTargetFlags = 0x0042; // open, recording
    std::vector<uint8_t> bytes_;
    Session* session_ = nullptr;
};

inline RecordedTokens& token_recorder()
{
    static RecordedTokens recorder;
    return recorder;
}

// The tokens recorded since the last clear_recorded_tokens, oldest first.
inline std::vector<int16_t> recorded_tokens()
{
    return token_recorder().ids();
}

inline void clear_recorded_tokens()
{
    token_recorder().clear();
}

class UndoTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        TileStoreTest::SetUp();
        document_ = picture_new_default(kHeight, kWidth, nullptr, 0xFF000000u, 0);
        ASSERT_NE(document_, nullptr);
        g_front_document = document_;
        token_recorder().attach();
        clear_recorded_tokens();
        ASSERT_TRUE(undo_pool_init());
    }
    void TearDown() override
    {
        g_front_document = nullptr;
        // With no front document this closes no record: it only clears the
        // failure count of tiles a case could not save, which would make a
        // later case's writes skip their tiles.
        undo_close_step();
        token_recorder().detach();
        picture_release(document_);
        undo_set_levels(kUndoDefaultLevels);
        undo_pool_close();
        TileStoreTest::TearDown();
    }

    static constexpr int16_t kHeight = 600; // 3 tile rows
    static constexpr int16_t kWidth = 700;  // 3 tile columns

    DocumentRecord* document_ = nullptr;
};

// Content that differs at every position and between seeds.
inline uint32_t paint_value(uint32_t seed, int32_t y, int32_t x)
{
    return seed * 0x9E3779B1u + uint32_t(y) * 7919u + uint32_t(x) * 31u;
}

// Writes `seed` content over rect of a plane, row by row.
inline void paint(TileGrid* grid, const OktRect& rect, uint32_t seed)
{
    std::vector<uint32_t> row(std::size_t(rect.right - rect.left));
    for (int16_t y = rect.top; y < rect.bottom; ++y) {
        for (int16_t x = rect.left; x < rect.right; ++x)
            row[std::size_t(x - rect.left)] = paint_value(seed, y, x);
        ASSERT_TRUE(tile_grid_put_row(grid, y, rect.left, int16_t(row.size()), row.data()));
    }
}

// The whole plane as rows of `width`.
inline std::vector<uint32_t> read_plane(TileGrid* grid, int16_t height, int16_t width)
{
    std::vector<uint32_t> pixels(std::size_t(height) * std::size_t(width));
    for (int16_t y = 0; y < height; ++y)
        EXPECT_TRUE(
            tile_grid_get_row(grid, y, 0, width, pixels.data() + std::size_t(y) * std::size_t(width)));
    return pixels;
}

// Makes tile (column, row) of a plane unreadable, as after a failed read of its
// stored copy: not resident, not uniform, and with no copy to load.
inline void make_unreadable(TileGrid* grid, int16_t column, int16_t row)
{
    TileCell& cell = grid->cells[int32_t(row) * grid->columns + column];
    tile_grid_discard_cell(&cell);
    cell.flags = 0;
    cell.swap_offset = 0;
}
