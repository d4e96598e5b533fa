// shell/view_kernels_prefetch.cpp: asking the cache for the source lines a
// view walk is about to read.
#include <algorithm>

#include "shell/view_kernels_internal.h"

namespace view_kernels {

namespace {

constexpr int32_t kLineBytes = 64;

bool is_mask_source(ViewDrawMode mode)
{
    return mode >= ViewDrawMode::kMaskGrey && mode <= ViewDrawMode::kMaskTint;
}

// Asks for the lines of bytes first .. end - 1: by hints when they are few,
// by reading a byte of each when they are a whole box (the processor drops
// hints it has no room for, while the reads stream at the memory's rate).
void ask_bytes(const uint8_t* first, const uint8_t* end, SourcePrefetch::Ask ask)
{
    if (first >= end)
        return;
    if (ask == SourcePrefetch::Ask::kHint) {
        // Into the second-level cache: a reduced view's rows, a third or a
        // quarter of each tile's, arrive faster so than into the first.
        for (const uint8_t* at = first; at < end; at += kLineBytes)
            __builtin_prefetch(at, 0, 2);
        // The line of the last byte, when the steps jumped over it.
        __builtin_prefetch(end - 1, 0, 2);
        return;
    }
    uint32_t sum = *(end - 1);
    for (const uint8_t* at = first; at < end; at += kLineBytes)
        sum += *at;
    // The reads are the point: keep them.
    asm volatile("" : : "r"(sum));
}

} // namespace

SourcePrefetch::SourcePrefetch(const ViewRows& rows, int32_t u, int32_t v, int32_t width, int32_t height)
{
    if (rows.source == nullptr || rows.mode == ViewDrawMode::kCheckerboard || width <= 0 || height <= 0)
        return;
    source_ = static_cast<const uint8_t*>(rows.source);
    mask_rows_ = rows.mask_rows;
    element_bytes_ = is_mask_source(rows.mode) ? 1 : 4;
    row_bytes_ = rows.source_stride * element_bytes_;
    bounds_ = rows.source_rect;
    width_ = width;
    const ViewSteps& s = rows.steps;
    du_ = s.du_dx;
    if (s.dv_dx == 0) {
        row_wise_ = true;
        ahead_u_ = kRowsAhead * s.du_dy;
        ahead_v_ = kRowsAhead * s.dv_dy;
        for (int32_t r = 0; r < std::min(height, kRowsAhead); ++r)
            ask_row(u + r * s.du_dy, v + r * s.dv_dy);
        return;
    }
    // The source box of the window rectangle's four corners.
    const int64_t us[4] = {u, u + int64_t(width - 1) * s.du_dx, u + int64_t(height - 1) * s.du_dy,
                           u + int64_t(width - 1) * s.du_dx + int64_t(height - 1) * s.du_dy};
    const int64_t vs[4] = {v, v + int64_t(width - 1) * s.dv_dx, v + int64_t(height - 1) * s.dv_dy,
                           v + int64_t(width - 1) * s.dv_dx + int64_t(height - 1) * s.dv_dy};
    const auto [u_low, u_high] = std::minmax_element(us, us + 4);
    const auto [v_low, v_high] = std::minmax_element(vs, vs + 4);
    ask_box(int32_t(std::max<int64_t>(*v_low >> 16, bounds_.top)),
            int32_t(std::min<int64_t>((*v_high >> 16) + 1, bounds_.bottom)),
            int32_t(std::max<int64_t>(*u_low >> 16, bounds_.left)),
            int32_t(std::min<int64_t>(*u_high >> 16, bounds_.right - 1)), Ask::kRead);
}

void SourcePrefetch::ask_row(int32_t u, int32_t v)
{
    const int32_t row = v >> 16;
    if (row == last_row_asked_ || row < bounds_.top || row >= bounds_.bottom)
        return;
    last_row_asked_ = row;
    const int32_t a = u >> 16, b = int32_t((u + int64_t(width_ - 1) * du_) >> 16);
    ask_box(row, row + 1, std::max<int32_t>(std::min(a, b), bounds_.left),
            std::min<int32_t>(std::max(a, b), bounds_.right - 1), Ask::kHint);
}

void SourcePrefetch::ask_box(int32_t top, int32_t bottom, int32_t first, int32_t last, Ask ask) const
{
    if (first > last)
        return;
    // A source of one row repeated (stride 0) has one row to ask for.
    if (row_bytes_ == 0)
        bottom = std::min(bottom, top + 1);
    for (int32_t r = top; r < bottom; ++r) {
        const uint8_t* row = source_ + ptrdiff_t(r) * row_bytes_;
        ask_bytes(row + ptrdiff_t(first) * element_bytes_, row + ptrdiff_t(last + 1) * element_bytes_, ask);
        if (mask_rows_ != nullptr) {
            const uint8_t* mask = mask_rows_ + ptrdiff_t(r) * kLayerMaskRowBytes;
            ask_bytes(mask + first, mask + last + 1, ask);
        }
    }
}

} // namespace view_kernels
