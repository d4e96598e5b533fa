// brush/tablet_pointers.cpp: the records of the tablet's pointers and the
// switch between them on proximity.
#include "brush/tablet_pointers.h"

#include "brush/brush_library.h"
#include "brush/tablet_adapter.h"
#include "brush/variant_record.h"
#include "brush/variant_selection.h"
#include "color/current_colors.h"
#include "platform/okt_resources.h"
#include "shell/cursor_feedback.h"
#include "shell/toolbox.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int16_t kBrushTool = 1;
// String list 29 names the variant a new pointer starts with: category at
// index c - 1, variant at c.
constexpr int16_t kShippedVariantList = 29;
// Leading characters of category names that tell the wet-media families
// apart when the inverted pen end is matched.
constexpr size_t kCategoryFamilyLength = 10;

constexpr int32_t kEntering = 1;
constexpr int32_t kLeaving = 2;
constexpr int32_t kPenTip = 1;
constexpr int32_t kPenInverted = 2;
constexpr int32_t kAirbrush = 5;
constexpr int32_t kAirbrushInverted = 6;

struct PointerTable {
    std::vector<std::unique_ptr<PointerVariantRecord>> records;
    PointerVariantRecord* active = nullptr; // one of `records`, or none
};

PointerTable& table()
{
    static PointerTable t;
    return t;
}

bool is_wet_dab(int32_t dab_type)
{
    return dab_type >= 13 && dab_type <= 22;
}

// The index c of the pointer kind's shipped variant in list 29, 0 for a
// kind that has no slot (it gets no record).
int16_t shipped_variant_index(int32_t cursor_kind, int32_t dab_type)
{
    switch (cursor_kind) {
    case kPenTip:
        return 2;
    case kPenInverted:
        if (dab_type >= 18 && dab_type <= 22)
            return 10;
        if (dab_type >= 13 && dab_type <= 17)
            return 12;
        return 6;
    case kAirbrush:
        return 4;
    case kAirbrushInverted:
        return 8;
    default:
        return 0;
    }
}

bool same_pointer(const TabletProximity& a, const TabletProximity& b)
{
    return a.cursorKind == b.cursorKind && a.physicalId == b.physicalId && a.cursorType == b.cursorType;
}

// Counted string `from` into a field of `size` bytes, cut to size - 1.
void copy_name(uint8_t* to, size_t size, const uint8_t* from)
{
    const size_t length = std::min<size_t>(from[0], size - 1);
    to[0] = uint8_t(length);
    std::memcpy(to + 1, from + 1, length);
}

bool same_family(const uint8_t* a, const uint8_t* b)
{
    const size_t la = std::min<size_t>(a[0], kCategoryFamilyLength);
    const size_t lb = std::min<size_t>(b[0], kCategoryFamilyLength);
    return la == lb && std::memcmp(a + 1, b + 1, la) == 0;
}

// The first record of the pointer. For the inverted pen end under a
// wet-media dab, only one of the category family in use: the eraser end of
// a wet-media pen keeps one record per family. Without a category to
// compare (no pointer was active), every candidate is taken.
PointerVariantRecord* find_record(const TabletProximity& r, const uint8_t* left_category)
{
    const bool by_family =
        r.cursorKind == kPenInverted && is_wet_dab(current_variant.dab_type) && left_category != nullptr;
    for (const std::unique_ptr<PointerVariantRecord>& record : table().records) {
        if (!same_pointer(record->proximity, r))
            continue;
        if (by_family && !same_family(record->category_name, left_category))
            continue;
        return record.get();
    }
    return nullptr;
}

// A new record for the pointer, active, starting from its shipped variant
// or, when the list names none, from what is in use.
void add_record(const TabletProximity& r, int16_t c)
{
    PointerTable& t = table();
    if (int32_t(t.records.size()) >= kMaxPointerRecords)
        return;
    auto record = std::unique_ptr<PointerVariantRecord>(new (std::nothrow) PointerVariantRecord);
    if (record == nullptr)
        return;
    record->proximity = r;
    record->tool = kBrushTool;
    record->sub_tool = 0;
    record->primary_color = primary_slot.rgb;
    record->secondary_color = secondary_slot.rgb;
    copy_name(record->library_name, sizeof record->library_name, current_library_name);
    uint8_t text[256] = {};
    OktGetIndString(text, kShippedVariantList, int16_t(c - 1));
    copy_name(record->category_name, sizeof record->category_name, text);
    text[0] = 0;
    OktGetIndString(text, kShippedVariantList, c);
    copy_name(record->variant_name, sizeof record->variant_name, text);
    PointerVariantRecord* added = record.get();
    try {
        t.records.push_back(std::move(record));
    } catch (const std::bad_alloc&) {
        return;
    }
    t.active = added;
    if (added->category_name[0] != 0)
        apply_pointer_state(*added);
    else
        save_pointer_state(*added);
}

void pointer_entered(const TabletProximity& r)
{
    PointerTable& t = table();
    build_pressure_curve(false);
    const int16_t c = shipped_variant_index(r.cursorKind, current_variant.dab_type);
    if (c == 0) {
        if (t.active != nullptr)
            save_pointer_state(*t.active);
        t.active = nullptr;
        return;
    }
    if (t.active != nullptr && same_pointer(t.active->proximity, r))
        return;
    erase_brush_cursor_overlay();
    uint8_t left_category[64] = {};
    const bool had_active = t.active != nullptr;
    if (had_active) {
        save_pointer_state(*t.active);
        copy_name(left_category, sizeof left_category, t.active->category_name);
        t.active = nullptr;
    }
    if (PointerVariantRecord* found = find_record(r, had_active ? left_category : nullptr)) {
        t.active = found;
        apply_pointer_state(*found);
        return;
    }
    add_record(r, c);
}

} // namespace

void switch_variant_for_tablet_pointer(const TabletProximity& proximity)
{
    switch (proximity.event) {
    case kEntering:
        pointer_entered(proximity);
        return;
    case kLeaving:
        if (table().active != nullptr)
            save_pointer_state(*table().active);
        return;
    default:
        return;
    }
}

void save_pointer_state(PointerVariantRecord& record)
{
    record.tool = current_tool;
    record.sub_tool = current_sub_tool_index();
    record.primary_color = primary_slot.rgb;
    record.secondary_color = secondary_slot.rgb;
    copy_name(record.library_name, sizeof record.library_name, current_library_name);
    copy_name(record.category_name, sizeof record.category_name, current_category_name);
    copy_name(record.variant_name, sizeof record.variant_name, current_variant_name);
}

void apply_pointer_state(const PointerVariantRecord& record)
{
    set_tool(record.tool);
    select_sub_tool(record.sub_tool);
    set_primary_and_secondary_colors(record.primary_color, record.secondary_color);
    if (record.tool == kBrushTool)
        (void)select_variant_by_name(record.library_name, record.category_name, record.variant_name, false);
}

int32_t pointer_record_count()
{
    return int32_t(table().records.size());
}

const PointerVariantRecord* pointer_record(int32_t index)
{
    const PointerTable& t = table();
    if (index < 0 || index >= int32_t(t.records.size()))
        return nullptr;
    return t.records[size_t(index)].get();
}

const PointerVariantRecord* active_pointer_record()
{
    return table().active;
}

void reset_pointer_records()
{
    table() = PointerTable{};
}
