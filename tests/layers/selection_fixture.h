// tests/layers/selection_fixture.h: a front document over a started tile
// cache, with the recorded token headers (id and aux) kept for checks, and
// helpers that write and read the canvas's mask bytes.
#pragma once
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "raster/picture.h"
#include "raster/tile_rows.h"
#include "raster/undo/undo_record.h"
#include "script/recording.h"
#include "script/session.h"
#include "shell/front_document.h"
#include "shell/toolbox.h"
#include "shell/view_navigation.h"
#include "tests/raster/tile_store_fixture.h"
#include "toolkit/be_io.h"

struct RecordedHeader {
    int16_t id;
    uint16_t aux;
    // Lets a test compare whole vectors of headers with EXPECT_EQ.
    friend bool operator==(const RecordedHeader&, const RecordedHeader&) = default;
};

// A recording target linked into the session list that keeps every token header.
class HeaderRecorder : public SessionStream {
  public:
    // The bytes are only appended, so it does not matter how a token is cut into calls; headers()
    // splits the joined stream later.
    void send_session_data(const uint8_t* bytes, int32_t count, int32_t, bool) override
    {
        bytes_.insert(bytes_.end(), bytes, bytes + count);
    }
    // Every stored byte recorded since attach().
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }
    // Walks the stored tokens. A header is 8 bytes, big-endian: id at 0, aux at 2, length at 4.
    // The length includes the header, so a token of length 20 at offset 0 puts the next header at
    // 20.
    std::vector<RecordedHeader> headers() const
    {
        std::vector<RecordedHeader> result;
        for (size_t at = 0; at + 8 <= bytes_.size();) {
            result.push_back({int16_t(load_be16(&bytes_[at])), load_be16(&bytes_[at + 2])});
            const uint32_t length = load_be32(&bytes_[at + 4]);
            // A length below 8 cannot cover its own header, and 0 would keep the loop on the same
            // spot for ever.
            if (length < 8)
                break;
            at += length;
        }
        return result;
    }
    void attach()
    {
        // The list and the recording state are global, so both start afresh before this session is
        // added.
        session_list_reset();
        recording_state() = RecordingState{};
        session_ = session_open(kSessionNetworkStream, 0, 0, nullptr);
        ASSERT_NE(session_, nullptr);
        // The session holds a plain pointer to this object, so detach() has to run before the
        // recorder goes away.
        session_->stream = this;
        session_->flags = kRecordingTargetFlags;
        list_insert_after(session_list()->previous, &session_->links);
    }
    void detach()
    {
        // Makes detach() harmless when attach() did not get a session or when it was already
        // called.
        if (session_ == nullptr)
            return;
        // Taken out of the list before it is freed, so the list does not keep a pointer to freed
        // memory.
        list_unlink(&session_->links);
        session_free(session_);
        session_ = nullptr;
        bytes_.clear();
    }

  private:
    static constexpr uint16_t kRecordingTargetFlags = 0x0042; // open, recording
    std::vector<uint8_t> bytes_;
    Session* session_ = nullptr;
};

class SelectionTest : public TileStoreTest {
  protected:
    void SetUp() override
    {
        // The base starts the tile store first, as the picture made next keeps its pixels in
        // tiles.
        TileStoreTest::SetUp();
        document_ = picture_new_default(kHeight, kWidth, nullptr, kCanvasFill, 0);
        ASSERT_NE(document_, nullptr);
        g_front_document = document_;
        // Window and picture coordinates coincide at 100%.
        document_->window_origin = document_->picture_origin = FixedPoint{0, 0};
        recompute_view(document_, 0);
        recorder_.attach();
        saved_tool_ = current_tool;
    }
    void TearDown() override
    {
        current_tool = saved_tool_;
        // The global is emptied before the picture is released, so it does not point at a released
        // document.
        g_front_document = nullptr;
        recorder_.detach();
        picture_release(document_);
        TileStoreTest::TearDown();
    }

    std::vector<RecordedHeader> recorded() const { return recorder_.headers(); }

    // Writes one element of the canvas (colour and mask byte).
    void put_canvas(int16_t x, int16_t y, uint32_t value)
    {
        // The row comes before the column in the tile calls, the reverse of this helper's own x, y
        // order.
        ASSERT_TRUE(tile_grid_put_row(&document_->color_plane, y, x, 1, &value));
    }
    uint32_t canvas_at(int16_t x, int16_t y)
    {
        uint32_t value = 0;
        EXPECT_TRUE(tile_grid_get_row(&document_->color_plane, y, x, 1, &value));
        return value;
    }
    std::vector<uint32_t> canvas_rows()
    {
        // Row by row, so the pixel (x, y) is at y * 500 + x.
        std::vector<uint32_t> pixels(size_t(kHeight) * kWidth);
        for (int16_t y = 0; y < kHeight; ++y)
            EXPECT_TRUE(
                tile_grid_get_row(&document_->color_plane, y, 0, kWidth, &pixels[size_t(y) * kWidth]));
        return pixels;
    }

    static constexpr int16_t kHeight = 300;              // two tile rows
    static constexpr int16_t kWidth = 500;               // three tile columns
    static constexpr uint32_t kCanvasFill = 0xFF102030u; // unselected

    DocumentRecord* document_ = nullptr;
    HeaderRecorder recorder_;
    int16_t saved_tool_ = 0;
};
