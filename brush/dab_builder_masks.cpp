// brush/dab_builder_masks.cpp: mask records and dab sets.
#include "brush/dab_builder_internal.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "brush/variant_record.h"
#include "platform/okt_memory.h"

namespace {

// Water-colour dabs below this size (5.1 pixels) get a rim table as wide as
// themselves: the shared one is 6 pixels wide.
constexpr OktFixed kOwnRimBelow = 0x51999;

} // namespace

DabMaskBox dab_mask_box(const BrushVariant& variant, const DabMaskShape& shape)
{
    if (shape.thinness == 0 || shape.size <= 0)
        return {};
    switch (variant.dab_type) {
    case kDabCircular:
    case kDabCaptured:
        return profile_mask_box(shape.size);
    case kDabSinglePixel:
        return {0, 0, 1, 1};
    case kDabStaticBristle:
        return static_bristle_box(shape.size, shape.x_offset, shape.y_offset);
    default:
        // Other types have no mask here: the empty box makes make_dab_mask return a null handle
        // with failed false, which is no error.
        return {};
    }
}

MadeDabMask make_dab_mask(const BrushVariant& variant, const DabMaskShape& shape)
{
    const DabMaskBox box = dab_mask_box(variant, shape);
    if (box.height <= 0 || box.width <= 0)
        return {};
    constexpr int32_t kMostSide = std::numeric_limits<int16_t>::max();
    // Computed in 64 bits because the sides are checked only afterwards. Two sides of 32767 give
    // 1,073,676,289 bytes, so the later cast to int32_t holds.
    const int64_t bytes = int64_t(sizeof(DabMask)) + int64_t(box.height) * box.width;
    const bool profile = variant.dab_type == kDabCircular || variant.dab_type == kDabCaptured;
    // The record keeps sides and centre as int16_t, so each must fit before it is narrowed. Every
    // check comes before the allocation, so no failure leaves a handle to release.
    if (box.height > kMostSide || box.width > kMostSide || -box.top > kMostSide || -box.left > kMostSide ||
        (profile && distance_profile_table().distances == nullptr))
        return {nullptr, true};
    const OktHandle handle = dab_alloc_handle(int32_t(bytes));
    if (handle == nullptr)
        return {nullptr, true};
    DabMask* mask =
        new (*handle) DabMask{int16_t(box.height), int16_t(box.width), int16_t(-box.top), int16_t(-box.left)};
    uint8_t* coverage = mask->coverage();
    switch (variant.dab_type) {
    case kDabSinglePixel:
        coverage[0] = 255;
        break;
    case kDabStaticBristle:
        // stamp_bristle keeps the larger of the old and new byte, so leftover bytes in the block
        // would show up as coverage.
        std::memset(coverage, 0, size_t(bytes) - sizeof(DabMask));
        render_static_bristle_mask(shape, variant, box, coverage);
        break;
    default:
        render_profile_mask(variant, shape, box, coverage);
        break;
    }
    return {handle, false};
}

void dispose_dab_set(DabSet* set)
{
    if (set == nullptr)
        return;
    // The handles live inside the set's block, so they must be disposed before it.
    for (OktHandle& mask : set->masks)
        OktDisposeHandle(mask);
    OktDisposePtr(set);
}

DabSet* make_dab_set(const BrushVariant& variant, const DabMaskShape& base, int16_t phases, bool rotated)
{
    void* block = dab_alloc_pointer(int32_t(sizeof(DabSet)));
    if (block == nullptr)
        return nullptr;
    DabSet* set = new (block) DabSet;
    set->size = base.size;
    set->profile = int16_t(variant.profile);
    set->phases = phases;
    if (rotated)
        std::copy(dab_rotation + 4, dab_rotation + 8, set->rotation);
    DabMaskShape shape = base;
    // Only the local shape points at this stack table, and only while the masks are rendered; the
    // set keeps no pointer to it.
    uint8_t own_rim[kRimTableEntries];
    if (dab_profile_kind(variant.dab_type, variant.profile) == kProfileWaterColor &&
        base.size < kOwnRimBelow) {
        build_rim_table(own_rim, base.size / 65536.0);
        shape.rim_table = own_rim;
    }
    // With 4 phases the step is 0x4000, a quarter pixel: r = 1, c = 2 gives offsets of 0.5 across
    // and 0.25 down, stored at masks[6]. phases must not be 0.
    const OktFixed step = 0x10000 / phases;
    for (int32_t r = 0; r < phases; ++r)
        for (int32_t c = 0; c < phases; ++c) {
            shape.x_offset = c * step;
            shape.y_offset = r * step;
            const MadeDabMask made = make_dab_mask(variant, shape);
            // Only a memory failure drops the whole set. A null handle without failure is stored
            // like any other.
            if (made.failed) {
                dispose_dab_set(set);
                return nullptr;
            }
            set->masks[r * phases + c] = made.handle;
        }
    return set;
}
