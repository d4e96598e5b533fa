// layers/group_collapse_internal.h: the image layer a merge draws into,
// shared by the collapse, the group render and the rendered copies, and the
// collapse as one undo step. Private to layers/group_collapse*.cpp and
// layers/rendered_copies*.cpp.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct FloaterRecord;

namespace group_collapse {

// A clear image layer of the document over `source`'s bounds, item masking
// on, with a depth plane (depth method add) when the document has one; null
// when memory is short.
FloaterRecord* new_merge_target(DocumentRecord* document, const FloaterRecord* source);
// What a merged layer keeps of its source once drawn: the selected, depth
// and expanded flags, full opacity, no link, feather or paths, item masking
// on and not inverted, the kept rectangle over its bounds.
void finish_merge_target(FloaterRecord* target, const FloaterRecord* source);

// collapse_group, with the undo notes only when `noted`: otherwise the group
// is freed once its layer stands in its place.
FloaterRecord* collapse_group_noting(FloaterRecord* group, bool noted);
// Collapses the front document's current floater (when it is a group) as
// one undo step labelled 136, asking nothing; the new floater or null.
FloaterRecord* collapse_current_in_step();

// How blend_layer_row takes a source pixel's coverage.
constexpr int kMaskingOff = 0;            // 255
constexpr int kMaskingByTransparency = 1; // 255 minus the top byte
constexpr int kMaskingInverted = 2;       // the top byte
// blend_layer_row with AVX2 over the first whole eights of the row; the
// number of pixels done. Runs only when kernels_use_avx2().
int32_t blend_layer_row_avx2(const uint32_t* source, uint32_t* target, int32_t count, int masking,
                             uint16_t opacity);

} // namespace group_collapse
