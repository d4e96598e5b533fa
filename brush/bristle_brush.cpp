// brush/bristle_brush.cpp: the bristle engine's life: its table, the stroke's
// renderer, its colours and the factory.
#include "brush/bristle_brush.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <type_traits>

#include "brush/dab_builder.h"
#include "brush/segment_renderer.h"
#include "brush/stroke_state.h"
#include "media/liquid_ink_layer.h"
#include "platform/okt_memory.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"

namespace {

// The bristle arrays are framework blocks freed without running destructors.
static_assert(std::is_trivially_destructible_v<BristleState>);
static_assert(std::is_trivially_destructible_v<BristleInkRecord>);

// The out-of-memory message of string list 1.
constexpr int16_t kBristleOutOfMemoryMessage = 11;

} // namespace

bool bristle_engine_is_knife(int16_t index)
{
    return index == 6 || index == 11 || index == 16;
}

// Among the disc kinds, PlaceBristles turns only these with the pen's bearing, and scales their x
// offsets by the variant's min_radius_fraction instead of by the size fraction.
bool bristle_engine_is_flat(int16_t index)
{
    return index == 1 || index == 10 || index == 15;
}

bool bristle_engine_is_spray(int16_t index)
{
    return index == 7 || index == 12 || index == 17;
}

// This range overlaps the other kinds: index 10 is also flat, 11 also a knife and 12 also a spray,
// so a caller has to test the ink kind separately from the shape.
bool bristle_engine_is_liquid_ink(int16_t index)
{
    return index >= 9 && index <= 12;
}

CBristleBrush::CBristleBrush(int16_t index, BrushEngineContext* engine_context)
    : CBrush(index, engine_context)
{
}

CBristleBrush::~CBristleBrush() = default;

bool CBristleBrush::LoadTable()
{
    // A knife leaves table_points_ null, which is why RenderSegment accepts either a table or a
    // knife index.
    if (bristle_engine_is_knife(engine_index))
        return true;
    // The dab builder reads the same resource; loading it again keeps the
    // engine's copy and the static bristle dab's pattern from the same file.
    if (!load_bristle_table())
        return false;
    const BristleTable table = bristle_table();
    // The count is a signed 16-bit field; an empty table has no mean size and
    // would place no bristle, so it is refused like a missing one.
    if (table.count <= 0 || table.count > INT16_MAX)
        return false;
    std::unique_ptr<BristleTablePoint[]> points(new (std::nothrow) BristleTablePoint[size_t(table.count)]);
    if (points == nullptr)
        return false;
    for (int32_t i = 0; i < table.count; ++i)
        points[size_t(i)] = {float(table.points[i].x), float(table.points[i].y)};
    // The members change only after the whole copy has succeeded, so a failed load leaves the
    // previous table, count and mean in step.
    table_points_ = std::move(points);
    table_count_ = int16_t(table.count);
    // bristle_disc divides the feature size by this: a feature of 2 and a mean of 4 give 0.5
    // pixels per table unit.
    mean_bristle_size_ = float(table.mean_sqrt_weight);
    return true;
}

std::span<const BristleState> CBristleBrush::bristles() const
{
    // Prepare sets bristle_count_ before it allocates, so the count can be positive while there is
    // no array behind it.
    if (states_ == nullptr)
        return {};
    return {states_.get(), size_t(bristle_count_)};
}

std::span<const BristleInkRecord> CBristleBrush::ink_records() const
{
    if (ink_records_ == nullptr)
        return {};
    return {ink_records_.get(), size_t(bristle_count_)};
}

std::span<const BristleTablePoint> CBristleBrush::table_points() const
{
    return {table_points_.get(), size_t(table_count_)};
}

void CBristleBrush::BlockDeleter::operator()(void* block) const
{
    OktDisposePtr(block);
}

template <typename T> CBristleBrush::BlockArray<T> CBristleBrush::NewBlockArray(int32_t count)
{
    // The product stays within 32 bits because both Prepare paths cap the count at INT16_MAX.
    auto* block = reinterpret_cast<T*>(OktNewPtr(int32_t(sizeof(T)) * count));
    // The raw block holds no objects yet; this runs the member initialisers, so every bristle
    // starts with zero load and no previous segment.
    if (block != nullptr)
        std::uninitialized_value_construct_n(block, size_t(count));
    return BlockArray<T>(block);
}

bool CBristleBrush::AllocateBristles(int32_t count)
{
    const auto bytes = int64_t(count) * int64_t(sizeof(BristleState) + sizeof(BristleInkRecord));
    tile_cache_make_room(int32_t(std::min<int64_t>(bytes, INT32_MAX)));
    // The old arrays go before the new ones are requested, so the two sets never take up memory
    // together. Spans handed out earlier dangle from here on.
    states_.reset();
    ink_records_.reset();
    states_ = NewBlockArray<BristleState>(count);
    ink_records_ = NewBlockArray<BristleInkRecord>(count);
    // One array without the other is dropped too, so later code finds either both or neither.
    if (states_ == nullptr || ink_records_ == nullptr) {
        states_.reset();
        ink_records_.reset();
        return false;
    }
    return true;
}

void CBristleBrush::BeginStroke(FloaterRecord* target, DocumentRecord* stroke_document_record,
                                StrokeSelection* stroke_selection_node)
{
    assert_stroke_thread();
    target_layer = target;
    document = stroke_document_record;
    selection = stroke_selection_node;
    // Clearing this first keeps a previous stroke's layer from being reused; while it stays null,
    // PaintBristles lays no ink.
    liquid_ink_layer = nullptr;
    renderer_ = std::make_unique<SegmentRenderer>();
    renderer_->Reset();
    renderer_->target_layer = target;
    renderer_->picture = stroke_document_record;
    renderer_->selection = stroke_selection_node;
    renderer_->stroke_clip_left = 0;
    renderer_->stroke_clip_top = 0;
    renderer_->stroke_clip_right = target != nullptr ? target->width : 0;
    renderer_->stroke_clip_bottom = target != nullptr ? target->height : 0;
    if (bristle_engine_is_liquid_ink(engine_index) && target != nullptr && target->type == kFloaterLiquidInk)
        liquid_ink_layer = as_liquid_ink_layer(target);
    // The stroke still goes ahead after the alert, but RenderSegment returns at once without the
    // arrays.
    if (states_ == nullptr || ink_records_ == nullptr)
        alert_message(kBristleOutOfMemoryMessage);
}

void CBristleBrush::EndStroke(IntRect* touched)
{
    assert_stroke_thread();
    // Fresh loads and colours for the next stroke.
    Prepare();
    // Nothing is left to report, since each RenderSegment has already passed its own area to
    // FlushTouchedRect.
    touched->SetEmpty();
    renderer_.reset();
}

uint32_t* CBristleBrush::GetColor(uint32_t* out)
{
    double red = 0, green = 0, blue = 0, total = 0;
    for (const BristleState& bristle : bristles()) {
        const uint32_t c = bristle.current_color;
        red += double((c >> 16) & 0xFF) * bristle.load;
        green += double((c >> 8) & 0xFF) * bristle.load;
        blue += double(c & 0xFF) * bristle.load;
        total += bristle.load;
    }
    // This also guards the division below when every bristle is dry.
    if (total <= 0) {
        *out = 0;
        return out;
    }
    // Reds of 200 at load 1 and 100 at load 0.5 sum to 250 over 1.5, or 166.67, which rounds to
    // 167.
    const auto channel = [total](double sum) {
        return uint32_t(std::min(255.0, std::floor(sum / total + 0.5)));
    };
    *out = (channel(red) << 16) | (channel(green) << 8) | channel(blue);
    return out;
}

void CBristleBrush::ResetColors()
{
    if (states_ == nullptr)
        return;
    // Only the two paint colours are replaced; load, well colour, depth and the random factors
    // keep their values.
    for (int32_t i = 0; i < bristle_count_; ++i) {
        BristleState& bristle = states_[size_t(i)];
        bristle.base_color = vary_paint_color(context->engine_color);
        bristle.current_color = bristle.base_color;
    }
}

CBrush* new_bristle_brush(int16_t index, BrushEngineContext* engine_context)
{
    auto* engine = new (std::nothrow) CBristleBrush(index, engine_context);
    // A null return means either no memory or no usable table. The caller owns the engine, which
    // has no bristles until Prepare runs.
    if (engine != nullptr && !engine->LoadTable()) {
        delete engine;
        return nullptr;
    }
    return engine;
}
