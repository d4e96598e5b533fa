// brush/dab_builder.cpp: building the dab table of the current variant,
// freeing it, and picking a mask for a dab.
#include "brush/dab_builder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "brush/brush_state.h"
#include "brush/captured_dab.h"
#include "brush/dab_builder_internal.h"
#include "brush/dabmethods_services.h"
#include "brush/variant_record.h"
#include "platform/okt_cursors.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "shell/alerts.h"
#include "shell/main_event_loop.h"
#include "shell/progress.h"

DabTable current_dab_table;
OktFixed dab_rotation[8] = {};

namespace {

// The progress title: string 3 of string list 1.
constexpr int16_t kMessageList = 1;
constexpr int16_t kBuildTitle = 3;
constexpr double kSharedRimWidth = 6.0;

// The next staleness test sees a difference and builds again.
void mark_built_variant_stale()
{
    built_variant.radius = 0;
    built_variant.min_radius_fraction = 0;
}

// The watch cursor while a build runs, when asked; the arrow afterwards.
class BuildCursor {
  public:
    explicit BuildCursor(bool show) : show_(show)
    {
        if (show_)
            set_cursor(kOktWatchCursor);
    }
    ~BuildCursor()
    {
        if (show_)
            set_cursor(kOktArrowCursor);
    }
    BuildCursor(const BuildCursor&) = delete;
    BuildCursor& operator=(const BuildCursor&) = delete;

  private:
    static void set_cursor(int16_t id)
    {
        if (const OktCursor* cursor = OktGetCursor(id))
            OktSetCursor(cursor);
    }
    bool show_;
};

// The progress report of a build, closed on every way out, with the current
// resource file as it was at the start.
class BuildProgress {
  public:
    BuildProgress() : saved_file_(OktCurResFile())
    {
        uint8_t title[256] = {};
        OktGetIndString(title, kMessageList, kBuildTitle);
        progress_begin(title);
    }
    ~BuildProgress()
    {
        progress_end();
        OktUseResFile(saved_file_);
    }
    BuildProgress(const BuildProgress&) = delete;
    BuildProgress& operator=(const BuildProgress&) = delete;

    // Reports the angle steps done; true when the user cancelled.
    bool report(int32_t done, int32_t total)
    {
        if (app_res_file > 0)
            OktUseResFile(app_res_file);
        const int64_t fraction = int64_t(done) * 65536 / total;
        return progress_update(uint16_t(std::min<int64_t>(fraction, 0xFFFF)), 1);
    }

  private:
    int16_t saved_file_;
};

int16_t fail_build(int16_t result)
{
    mark_built_variant_stale();
    if (result != kDabBuildCancelled)
        (void)alert_message(result);
    return result;
}

// The sets of every size and angle step into `table` (whose array is
// allocated); kDabBuildDone, or why not (the table then holds what was made).
int16_t build_sets(const BrushVariant& variant, const DabBuildPlan& plan, DabTable& table)
{
    uint8_t rim[kRimTableEntries];
    DabMaskShape shape;
    shape.thinness = plan.thinness;
    shape.frame = dab_rotation;
    if (dab_profile_kind(variant.dab_type, variant.profile) == kProfileWaterColor) {
        build_rim_table(rim, kSharedRimWidth);
        shape.rim_table = rim;
    }
    BuildProgress progress;
    for (int32_t a = 0; a < plan.angles.count; ++a) {
        shape.angle = dab_step_angle(plan.angles, a);
        set_dab_rotation(shape.angle, plan.thinness);
        shape.size = plan.sizes.first;
        for (int32_t s = 0; s < plan.sizes.count; ++s) {
            if (variant.dab_type == kDabStaticBristle)
                shape.bristle_scale = OktFixDiv(shape.size, plan.radius);
            DabSet* set =
                make_dab_set(variant, shape, dab_phases(shape.size, variant.dab_type), plan.angles.count > 1);
            if (set == nullptr)
                return kDabBuildNoMemory;
            table.sets[a * plan.sizes.count + s] = set;
            include_dab_set_bounds(table, *set);
            shape.size = OktFixMul(shape.size, plan.sizes.factor);
        }
        if (progress.report(a + 1, plan.angles.count))
            return kDabBuildCancelled;
    }
    return kDabBuildDone;
}

} // namespace

int16_t build_current_dab(bool show_cursor)
{
    // The brush creator shows the variant being built.
    BLBrushController::NotifyVariantChanged();
    const BrushVariant& variant = current_variant;
    if (variant.dab_type == kDabCaptured && captured_dab.pixels == nullptr) {
        load_captured_dab();
        if (captured_dab.pixels == nullptr)
            return fail_build(kDabBuildNoCaptured);
    }
    if (variant.dab_type < kDabCircular || variant.dab_type > kLastStaticDabType ||
        variant.stroke_type == kStrokeImageHose) {
        built_variant.Copy(variant);
        return kDabBuildDone;
    }
    const int64_t estimate = estimate_dab_table_bytes(variant);
    if (estimate < 0 || estimate > kDabTableByteLimit)
        return fail_build(kDabBuildNoMemory);

    const BuildCursor cursor(show_cursor);
    const DabBuildPlan plan = plan_dab_build(variant);
    DabTable table;
    const int32_t count = plan.sizes.count * plan.angles.count;
    table.sets = static_cast<DabSet**>(dab_alloc_pointer(int32_t(count * sizeof(DabSet*))));
    if (table.sets == nullptr)
        return fail_build(kDabBuildNoMemory);
    std::memset(table.sets, 0, size_t(count) * sizeof(DabSet*));
    table.set_count = int16_t(count);
    table.size_steps = int16_t(plan.sizes.count);
    table.angle_steps = int16_t(plan.angles.count);

    const int16_t result = build_sets(variant, plan, table);
    if (result != kDabBuildDone) {
        dispose_dab_table(table);
        return fail_build(result);
    }
    // Only a finished table replaces the old one.
    dispose_dab_table(current_dab_table);
    current_dab_table = table;
    alloc_dab_work_buffers(table.largest_width, table.largest_height, table.union_rect);
    built_variant.Copy(variant);
    return kDabBuildDone;
}

void dispose_dab_table(DabTable& table)
{
    if (table.packed_dab_handle != nullptr) {
        OktDisposeHandle(table.packed_dab_handle);
        OktDisposePtr(table.sets);
    } else if (table.sets != nullptr) {
        for (int32_t i = 0; i < table.set_count; ++i)
            dispose_dab_set(table.sets[i]);
        OktDisposePtr(table.sets);
    }
    table = {};
}

void include_dab_set_bounds(DabTable& table, const DabSet& set)
{
    for (int32_t i = 0; i < set.phases * set.phases; ++i) {
        const DabMask* mask = set.mask(i);
        if (mask == nullptr)
            continue;
        table.largest_height = std::max<int16_t>(table.largest_height, int16_t(mask->height));
        table.largest_width = std::max<int16_t>(table.largest_width, int16_t(mask->width));
        OktRect& u = table.union_rect;
        u.top = std::min<int16_t>(u.top, int16_t(-mask->center_row));
        u.left = std::min<int16_t>(u.left, int16_t(-mask->center_col));
        u.bottom = std::max<int16_t>(u.bottom, int16_t(mask->height - mask->center_row));
        u.right = std::max<int16_t>(u.right, int16_t(mask->width - mask->center_col));
    }
}

void free_dab_table()
{
    dispose_dab_table(current_dab_table);
}

PickedDabMask pick_dab_mask(OktFixed x, OktFixed y, const DabSet& set)
{
    const int32_t phases = set.phases;
    const int32_t shift = std::countr_zero(uint32_t(phases));
    // round(phases x coordinate), half up; the shifts floor, so negative
    // coordinates pick the phase to their right of the pixel to their left.
    const int64_t cx = (int64_t(x) * phases + 0x8000) >> 16;
    const int64_t cy = (int64_t(y) * phases + 0x8000) >> 16;
    const int32_t index = int32_t(cx & (phases - 1)) + phases * int32_t(cy & (phases - 1));
    return {int32_t(cx >> shift), int32_t(cy >> shift), set.mask(index)};
}
