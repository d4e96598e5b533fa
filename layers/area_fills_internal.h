// layers/area_fills_internal.h: what the area fill files share: the
// clipping, the opacity weight, the row kernels (exposed for their tests
// and benchmarks) and the frame every fill runs in (its buffers, its source,
// its undo step or the preview it draws into). Private to layers/area_fills*.cpp
// and their tests.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "layers/fill_source.h"
#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;

namespace area_fills_detail {

// 0xFFFF and above count as the full weight.
constexpr uint32_t kFullWeight = 0xFFFF;

// 0x7F8000 / (255 - T) for the T that step 4 of the rule divides by
// (0 < T < 255; entry 0 serves a T that the minimum brought down to 0),
// with a last entry that no chosen lane reads: the vector gather reads
// every lane.
constexpr std::array<int32_t, 256> make_unpremultiply_table()
{
    std::array<int32_t, 256> table{};
    for (int32_t t = 0; t < 255; ++t)
        table[size_t(t)] = 0x7F8000 / (255 - t);
    return table;
}
alignas(32) inline constexpr std::array<int32_t, 256> kUnpremultiply = make_unpremultiply_table();

// The area clipped to the target (0 .. its height and width) and, for a
// layer, to the document under it (in the layer's coordinates). False when
// nothing is left.
bool clip_fill_area(const FloaterRecord* target, const DocumentRecord* document, OktRect* area);

// H = floor(65536 x opacity + 0.5), at most 0xFFFF; false for an opacity
// that is not a finite number in 0..1.
bool opacity_weight(double opacity, uint32_t* weight);

// The layer paint rule over a row: each row[i] (the old pixel) becomes the
// paint of source[i] over it at weight j (0..255). The AVX2 kernel gives the
// scalar one's result; the dispatching one picks it when the processor has
// AVX2.
void layer_paint_row_scalar(uint32_t* __restrict row, const uint32_t* __restrict source, int32_t count,
                            int32_t j);
void layer_paint_row_avx2(uint32_t* __restrict row, const uint32_t* __restrict source, int32_t count,
                          int32_t j);
void layer_paint_row(uint32_t* __restrict row, const uint32_t* __restrict source, int32_t count, int32_t j);

// Sets the low 24 bits of `source` to mix_colors_dithered (old, source, h),
// or keeps them whole at the full weight; the top byte of each becomes 0.
void mix_source_into_old(const uint32_t* old_row, uint32_t* source, int32_t count, uint32_t weight);

// The frame of one area fill: begin() clips the area, takes the row
// buffers and starts the source, then (unless previewing) opens the undo
// step and clears user_cancelled, and finally clears the top byte of
// fill_state.fill_color. Each row is then read with old_row(), rendered
// with source_row() and handed back with put_row() or put_row_color();
// with a preview those go to the effect preview's source rows instead, and
// the destructor finishes and composes them. The source ends and the
// buffers go on every way out.
class AreaFillFrame {
  public:
    // `document_sources`: the fill_source_bit()s of the sources read at
    // document positions.
    AreaFillFrame(DocumentRecord* document, FloaterRecord* target, uint8_t document_sources, uint8_t preview);
    ~AreaFillFrame();
    AreaFillFrame(const AreaFillFrame&) = delete;
    AreaFillFrame& operator=(const AreaFillFrame&) = delete;

    enum class Start : uint8_t { kReady, kEmpty, kFailed };
    // `buffers`: how many row buffers of the area's width the routine uses
    // (source, old, and any mask or backup row). `undo` opens the step.
    Start begin(OktRect area, int buffers, bool (*undo)(AreaFillFrame&, int16_t label), int16_t label);

    DocumentRecord* document() const { return document_; }
    FloaterRecord* target() const { return target_; }
    bool on_canvas() const { return on_canvas_; }
    bool previewing() const { return preview_ != 0; }
    const OktRect& area() const { return area_; }
    int16_t width() const { return int16_t(area_.right - area_.left); }
    int16_t source() const { return source_; }
    uint32_t* buffer(int index) const { return buffers_.get() + int64_t(index) * width(); }

    // The target's row y over [x, x + count) into `out`; with a preview the
    // effect preview's pixels there.
    void old_row(int16_t y, int16_t x, int16_t count, uint32_t* out) const;
    void source_row(int16_t y, int16_t x, int16_t count, uint32_t* out) const;
    // Writes the whole pixels, or the colour only (the stored top bytes
    // kept; with a preview the previewed row's).
    void put_row(int16_t y, int16_t x, int16_t count, const uint32_t* row) const;
    void put_row_color(int16_t y, int16_t x, int16_t count, const uint32_t* row) const;

  private:
    uint32_t* preview_pixels(int16_t y, int16_t x) const;

    FloaterRecord* target_;
    DocumentRecord* document_;
    bool on_canvas_;
    uint8_t preview_;
    int16_t source_ = kFillSourceColor;
    FillSourcePlace place_{};
    OktRect area_{};
    std::unique_ptr<uint32_t[]> buffers_;
    bool source_started_ = false;
    bool compose_ = false;
    // The effect preview's source rows while previewing.
    uint32_t* preview_base_ = nullptr;
    OktRect preview_visible_{};
    int32_t preview_step_ = 0;
};

// The document a target belongs to: itself, or the front document for a layer.
DocumentRecord* document_of(FloaterRecord* target);

// The step openers of the routines.
bool open_area_step(AreaFillFrame& frame, int16_t label);      // canvas or current layer area
bool open_mask_area_step(AreaFillFrame& frame, int16_t label); // the same with the mask planes

} // namespace area_fills_detail
