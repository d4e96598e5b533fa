// materials/gradation.cpp: the current gradation and its colour ramp.
#include "materials/gradation.h"

#include <cstring>
#include <memory>
#include <new>

#include "brush/engine_table.h"
#include "color/color_controls.h"
#include "color/current_colors.h"
#include "fileio/gradation_editor.h"
#include "materials/gradation_commands.h"
#include "materials/gradation_editor_nodes.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/pixel_colour.h"
#include "script/command_binding.h"
#include "script/state_binding.h"
#include "toolkit/fixed_point.h"

// Keeps the current gradation and turns it into a table of colours. One shared state owns the
// gradation record, its name, type, angle and spirality, and the ramp. New colours or a new order
// leave the ramp stale until build_gradation_ramp refills it through gradation_color_at, which
// applies the order and then finds the colour by the record's kind. gradation_ramp only hands out
// the last result, so a build must come first. This byte is set to 1 by each actual rebuild.
uint8_t gradation_ramp_rebuilt = 0;

namespace {

// The command state whose items are enabled once a gradation fill is set.
constexpr int kGradationFillCommandIndex = 96;
// "Fill With": 1 is the gradation.
constexpr int16_t kFillWithGradation = 1;
// The two-point gradation's name: string 339 of string list 1.
constexpr int16_t kTwoPointNameList = 1, kTwoPointNameItem = 339;

// What a two-point ramp depends on. Comparing it with the last build notices new primary or
// secondary colours even if the ramp was not marked as changed.
struct RampSource {
    bool two_point = false;
    uint32_t primary = 0, secondary = 0;
    int16_t order = 0;
    friend bool operator==(const RampSource&, const RampSource&) = default;
};

struct CurrentGradation {
    OktHandle record = nullptr; // machine order
    uint8_t name[64] = {};
    int16_t type = kGradationAngular;
    int32_t angle = 102944; // 90 degrees
    int32_t spirality = kFixedOne;
    bool ramp_changed = true;
    bool flag = false; // chosen or moved since the ramp was last built
    std::unique_ptr<uint32_t[]> ramp;
    bool ramp_valid = false;
    RampSource built; // what the ramp was last built from
};

CurrentGradation& current()
{
    static CurrentGradation state;
    return state;
}

GradationHead* head_of(OktHandle record)
{
    return record != nullptr && *record != nullptr ? reinterpret_cast<GradationHead*>(*record) : nullptr;
}

// An evenly coloured record of this count qualifies whatever its stored colours; the colours shown
// are then the current primary and secondary.
bool is_two_point(const GradationHead* head)
{
    return head != nullptr && head->kind == kGradationEvenColors && head->count == kTwoPointCount;
}

// The order applied to a position: where along the colours t falls.
int32_t apply_order(int16_t order, int32_t t)
{
    // Positions are 16.16. For t = 0xC000, d is 0x18000: order 1 runs up and back and gives
    // 0x8000, order 2 runs up twice and also gives 0x8000, order 3 reverses to 0x3FFF. Orders 4
    // and 5 are 1 and 2 reversed.
    const int32_t d = 2 * t;
    const bool first_half = d < 0xFFFF;
    switch (order) {
    case 1:
        return first_half ? d : 0x20000 - d;
    case 2:
        return first_half ? d : d - kFixedOne;
    case 3:
        return 0xFFFF - t;
    case 4:
        return 0xFFFF - (first_half ? d : 0x20000 - d);
    case 5:
        return first_half ? 0xFFFF - d : 0x1FFFF - d;
    default:
        return t;
    }
}

// Gives the exact end colours at and beyond the ends, so the mixer gets weights from 1 to 0xFFFF
// only and the -1 of a reversed order counts as 0.
uint32_t two_point_color(int32_t a)
{
    if (a > 0xFFFF)
        return primary_slot.rgb;
    if (a < 1)
        return secondary_slot.rgb;
    return mix_colors_dithered(secondary_slot.rgb, primary_slot.rgb, uint32_t(a));
}

// The colour at a of n evenly spaced colours. A position outside 0..1 (the
// reversed orders reach just below 0) takes the nearer end colour instead of
// reading outside the colours.
uint32_t even_color(const uint32_t* colors, int32_t n, int32_t a)
{
    a = a < 0 ? 0 : a > kFixedOne ? kFixedOne : a;
    // With n = 3 and a = 0xC000, s is 0x18000: k = 1 and fraction 0x8000, halfway between colours
    // 1 and 2. At a = 1.0 k reaches n - 1, and the test below returns the last colour instead of
    // reading past it.
    const int64_t s = int64_t(a) * (n - 1);
    const int32_t k = int32_t(s >> 16);
    if (k >= n - 1)
        return colors[n - 1] & 0x00FFFFFF;
    return mix_colors_dithered(colors[k], colors[k + 1], uint32_t(s & 0xFFFF));
}

void redraw_previews()
{
    redraw_state_objects(kStateGradPreview, true);
    redraw_state_objects(kStateLinearGrad, true);
    redraw_state_objects(kStateFillPreview, true);
}

// What follows a change of type or order made by the user.
void after_user_change(int state, int16_t value)
{
    // Marked before the previews are redrawn, so that a rebuild for them uses the new value.
    mark_gradation_ramp_changed();
    set_state_value(kStateFillWith, kFillWithGradation, true);
    redraw_previews();
    set_state_value(state, value, true);
    set_command_item_state(kGradationFillCommandIndex, 1);
    record_current_gradation_options();
}

} // namespace

OktHandle gradation_current_record_copy()
{
    // OktHandToHand puts the duplicate into this local variable, leaving the current record alone.
    // The caller owns the copy.
    OktHandle copy = current().record;
    if (copy == nullptr || OktHandToHand(&copy) != 0)
        return nullptr;
    return copy;
}

const GradationHead* current_gradation_head()
{
    return head_of(current().record);
}

const uint8_t* current_gradation_name()
{
    return current().name;
}

int16_t current_gradation_type()
{
    return current().type;
}

int32_t current_gradation_angle()
{
    return current().angle;
}

int32_t current_gradation_spirality()
{
    return current().spirality;
}

void set_current_gradation_angle(int32_t angle)
{
    // State and record head are kept in step. The ramp is not marked, since its colours do not
    // depend on the angle.
    current().angle = angle;
    current().flag = true;
    if (GradationHead* head = head_of(current().record))
        head->angle = angle;
}

void set_current_gradation_spirality(int32_t spirality)
{
    current().spirality = spirality;
    if (GradationHead* head = head_of(current().record))
        head->spirality = spirality;
}

bool gradation_flag()
{
    return current().flag;
}

void mark_gradation_ramp_changed()
{
    current().ramp_changed = true;
}

// Takes over the record whatever the outcome: it is kept, or disposed on refusal. It must not be
// the current record's own handle, which is disposed before the new one is stored.
bool choose_gradation(OktHandle record, const uint8_t* name)
{
    GradationHead* head = head_of(record);
    if (head == nullptr || !gradation_record_fits(*head, size_t(OktGetHandleSize(record)))) {
        OktDisposeHandle(record);
        return false;
    }
    if (head->spirality == 0)
        head->spirality = kFixedOne;
    CurrentGradation& state = current();
    OktDisposeHandle(state.record);
    state.record = record;
    std::memset(state.name, 0, sizeof state.name);
    if (name != nullptr)
        std::memcpy(state.name, name, size_t(name[0] < 63 ? name[0] : 63) + 1);
    // The count byte was copied as given: a name of 80 characters brings 63 of them and a count of
    // 80, cut to 63 here.
    state.name[0] = state.name[0] > 63 ? 63 : state.name[0];
    state.type = head->type < 0 ? kGradationLinear : head->type;
    state.angle = head->angle;
    state.spirality = head->spirality;
    state.ramp_changed = true;
    state.flag = true;
    // The editor's nodes follow a chosen node gradation.
    prepare_gradation_items();
    // An engine that paints with the gradation takes the new one.
    brush_engine_prepare();
    return true;
}

// Swaps the record under the same name, type, angle and spirality, which are not read from the new
// head. Needs a current record; a refused one is disposed, as in choose_gradation.
bool replace_current_gradation_record(OktHandle record)
{
    CurrentGradation& state = current();
    const GradationHead* head = head_of(record);
    if (state.record == nullptr || head == nullptr ||
        !gradation_record_fits(*head, size_t(OktGetHandleSize(record)))) {
        OktDisposeHandle(record);
        return false;
    }
    OktDisposeHandle(state.record);
    state.record = record;
    state.ramp_changed = true;
    state.flag = true;
    return true;
}

// Does nothing if a two-point gradation is already current. choose_gradation disposes a record it
// refuses, so that must not be done again here.
void make_two_color_gradation()
{
    if (is_two_point(current_gradation_head()))
        return;
    OktHandle record = OktNewHandleClear(int32_t(kTwoPointRecordSize));
    if (record == nullptr)
        return;
    GradationHead* head = head_of(record);
    *head = GradationHead{};
    head->count = kTwoPointCount;
    head->angle = current().angle;
    head->spirality = current().spirality;
    uint32_t* colors = reinterpret_cast<uint32_t*>(*record + kGradationHeadSize);
    colors[0] = secondary_slot.rgb;
    colors[1] = primary_slot.rgb;
    uint8_t name[256] = {};
    OktGetIndString(name, kTwoPointNameList, kTwoPointNameItem);
    if (!choose_gradation(record, name))
        return;
    set_state_text(kStateGradName, current().name, true);
    redraw_previews();
}

void update_two_color_gradation()
{
    GradationHead* head = head_of(current().record);
    if (!is_two_point(head))
        return;
    uint32_t* colors = reinterpret_cast<uint32_t*>(*current().record + kGradationHeadSize);
    colors[0] = secondary_slot.rgb;
    colors[1] = primary_slot.rgb;
    current().ramp_changed = true;
}

void store_gradation_type(int16_t type)
{
    if (GradationHead* head = head_of(current().record)) {
        head->type = type;
        current().type = type < 0 ? kGradationLinear : type;
    }
}

// The order lives in the record alone. The ramp is not marked here; set_gradation_order does that
// through after_user_change.
void store_gradation_order(int16_t order)
{
    if (GradationHead* head = head_of(current().record))
        head->order = order;
}

// Without a record a two-point one is made first; the second test covers a failure to make it.
void set_gradation_type(int16_t type)
{
    if (current_gradation_head() == nullptr)
        make_two_color_gradation();
    if (current_gradation_head() == nullptr)
        return;
    store_gradation_type(type);
    after_user_change(kStateGradType, type);
}

void set_gradation_order(int16_t order)
{
    if (current_gradation_head() == nullptr)
        make_two_color_gradation();
    if (current_gradation_head() == nullptr)
        return;
    store_gradation_order(order);
    after_user_change(kStateGradOrder, order);
}

void refresh_gradation_controls()
{
    const GradationHead* head = current_gradation_head();
    set_state_fixed(kStateGradAngle, current().angle, true);
    set_state_value(kStateGradType, current().type, true);
    set_state_value(kStateGradOrder, head != nullptr ? head->order : 0, true);
}

uint32_t gradation_color_at(int32_t t)
{
    const GradationHead* head = current_gradation_head();
    if (head == nullptr)
        return 0;
    return gradation_color_at_unordered(apply_order(head->order, t));
}

uint32_t gradation_color_at_unordered(int32_t a)
{
    const GradationHead* head = current_gradation_head();
    if (head == nullptr)
        return 0;
    // Tested before the kinds, because a two-point record is also of the even kind.
    if (is_two_point(head))
        return two_point_color(a);
    const uint8_t* record = reinterpret_cast<const uint8_t*>(head);
    if (head->kind == kGradationEditedPoints)
        return gradation_nodes_color_at(gradation_record_nodes(record), a);
    return even_color(gradation_colors(record), head->count, a);
}

bool build_gradation_ramp()
{
    CurrentGradation& state = current();
    const GradationHead* head = current_gradation_head();
    if (head == nullptr)
        return false;
    if (!state.ramp) {
        state.ramp.reset(new (std::nothrow) uint32_t[kGradationRampEntries]);
        if (!state.ramp)
            return false;
        state.ramp_valid = false;
    }
    RampSource source;
    if (is_two_point(head))
        source = RampSource{true, primary_slot.rgb, secondary_slot.rgb, head->order};
    // Two-point ramps are judged by colours and order alone, others by the changed mark.
    const bool fresh = state.ramp_valid && (source.two_point ? source == state.built : !state.ramp_changed);
    if (fresh)
        return true;
    // Entry i stands for position i * 16, so 0x8000 belongs to entry 2048.
    for (int i = 0; i <= kGradationRampEnd; ++i)
        state.ramp[size_t(i)] = gradation_color_at(i * 16);
    // Entries past the last regular one repeat the colour at exactly 1.0, so an index just beyond
    // the end still finds a colour.
    const uint32_t end = gradation_color_at(kFixedOne);
    for (int i = kGradationRampEnd + 1; i < kGradationRampEntries; ++i)
        state.ramp[size_t(i)] = end;
    state.built = source;
    state.ramp_valid = true;
    state.ramp_changed = false;
    state.flag = false;
    gradation_ramp_rebuilt = 1;
    return true;
}

// Null until a first build succeeds. The table stays owned by the state, and later builds rewrite
// it in place.
const uint32_t* gradation_ramp()
{
    return current().ramp_valid ? current().ramp.get() : nullptr;
}
