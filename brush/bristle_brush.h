// brush/bristle_brush.h: the bristle dab engine.
//
// A bristle brush is a set of individual bristles, each a small brush of its
// own that drags a one-pixel line of paint from where it was at the previous
// stroke point to where it is now. It serves the camel-hair, flat,
// palette-knife and bristle-spray dab types in their plain, liquid-ink and
// water-colour forms. The bristles sit inside the brush at the points of a
// fixed table in the unit square ('PST2' 1), tiled and cut to a disc; each
// keeps its own load, colours, paint well and random size and volume factors.
// The lines are laid down by the segment renderer, or handed to the
// liquid-ink layer by the liquid-ink kinds.
//
// User-interface thread only; the engine is not re-entrant.
#pragma once
#include "brush/engine_helpers.h"
#include "brush/engine_table.h"
#include "brush/variant_record.h"

#include <cstdint>
#include <memory>
#include <span>

class SegmentRenderer;

// One bristle.
struct BristleState {
    float previous_x = 0, previous_y = 0; // at the previous stroke point, pixels
    float x = 0, y = 0;                   // at the current stroke point
    // From the brush centre: pixels, or a point of the unit disc for bristle spray.
    float offset_x = 0, offset_y = 0;
    uint32_t base_color = 0;    // the bristle's own paint
    uint32_t current_color = 0; // what it lays down
    uint32_t well_color = 0;    // what is left after the last bleed
    uint32_t depth = 0;         // impasto depth carried
    float load = 0;             // 0..1
    uint8_t has_previous_segment = 0;
    float previous_segment[4] = {}; // x0, y0, x1, y1: lets consecutive segments join
    float volume_factor = 0;
    float size_factor = 0;
};

// What the liquid-ink deposit keeps per bristle: the previous position,
// pressure, tilt, bearing and wheel (point values / 65536), and the distance
// still to travel before the bristle's next ink dab.
struct BristleInkRecord {
    float x = 0, y = 0;
    float pressure = 0, tilt = 0, bearing = 0, wheel = 0;
    float distance = 0;
};

// A point of the bristle table: fractions of the unit square.
struct BristleTablePoint {
    float x = 0, y = 0;
};

class CBristleBrush final : public CBrush {
  public:
    // An engine with no table and no bristles; LoadTable follows.
    CBristleBrush(int16_t index, BrushEngineContext* engine_context);
    ~CBristleBrush();

    // Loads the bristle table from the program's 'PST2' 1 (palette knives use
    // none and succeed at once); false when the resource is missing, holds no
    // point, or memory runs out.
    bool LoadTable();

    void Prepare() override;
    void BeginStroke(FloaterRecord* target, DocumentRecord* document, StrokeSelection* selection) override;
    void RenderSegment(const StrokeCursor* from, const StrokeCursor* to, uint8_t first, int32_t tile_pass,
                       uint8_t flip) override;
    void EndStroke(IntRect* touched) override;
    // The load-weighted mean of the bristles' current colours, each channel
    // rounded half up, top byte 0; 0 with no bristles or no load.
    uint32_t* GetColor(uint32_t* out) override;
    void ResetColors() override;

    // The bristles of the current variant (empty when their allocation failed).
    std::span<const BristleState> bristles() const;
    // The number of bristles Prepare computed, even when their allocation failed.
    int16_t bristle_count() const { return bristle_count_; }
    std::span<const BristleInkRecord> ink_records() const;
    std::span<const BristleTablePoint> table_points() const;
    // The mean over the table of the square roots of the bristle sizes.
    float mean_bristle_size() const { return mean_bristle_size_; }
    // The per-stroke renderer: present only between BeginStroke and EndStroke.
    const SegmentRenderer* segment_renderer() const { return renderer_.get(); }

  private:
    // Replaces the state and ink arrays with `count` fresh entries; false,
    // both arrays empty, when memory runs out.
    bool AllocateBristles(int32_t count);
    void PrepareKnife();
    void PrepareDisc();
    // The bristle's colours and random factors, as every kind starts them.
    void StartBristle(BristleState& bristle, float load) const;
    // The bristles' positions at the to-point (size fraction q, bearing from `sample`).
    void PlaceBristles(const StrokeSample& sample, float q, uint8_t flip);
    void StartStroke(const StrokeSample& sample, const StrokeCursor* to, float q);
    void PaintBristles(const StrokeCursor* from, const StrokeCursor* to, float q, int32_t tile_pass,
                       IntRect* touched);
    // One bristle's move, at opacities w0 and w1 at its ends; with `queue`
    // its line is queued in the renderer for the segment's flush.
    void PaintBristle(BristleState& bristle, float w0, float w1, const StrokeCursor* to, int32_t tile_pass,
                      bool queue, IntRect* touched);
    // The target's colour under a point on the paper, as a bristle picks it
    // up where its move covers nothing.
    uint32_t TargetColorAt(float x, float y) const;

    // The bristle arrays are framework blocks, so that they count against
    // the memory the tile cache shares.
    struct BlockDeleter {
        void operator()(void* block) const;
    };
    template <typename T> using BlockArray = std::unique_ptr<T[], BlockDeleter>;
    template <typename T> static BlockArray<T> NewBlockArray(int32_t count);

    std::unique_ptr<BristleTablePoint[]> table_points_;
    BlockArray<BristleState> states_;
    BlockArray<BristleInkRecord> ink_records_;
    int16_t table_count_ = 0;
    int16_t bristle_count_ = 0;
    float mean_bristle_size_ = 0;
    std::unique_ptr<SegmentRenderer> renderer_;
};

// The engine kinds by engine index.
bool bristle_engine_is_knife(int16_t index);
bool bristle_engine_is_flat(int16_t index);
bool bristle_engine_is_spray(int16_t index);
bool bristle_engine_is_liquid_ink(int16_t index);

// The variant's feature size, the bristle spacing in pixels: 0.1 when it is 0.
float bristle_feature_size(const BrushVariant& variant);

// The most bristles a disc brush gets: larger brushes shrink the disc in
// table units so that about this many table points fall inside it.
constexpr int32_t kBristleCountLimit = 10000;
