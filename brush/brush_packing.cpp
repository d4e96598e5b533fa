// brush/brush_packing.cpp: packing the current brush into one block and
// making such a block the current brush again (see the header).
#include "brush/brush_packing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <span>

#include "brush/brush_library.h"
#include "brush/brush_selectors.h"
#include "brush/brush_state.h"
#include "brush/dab_builder.h"
#include "brush/dab_builder_internal.h"
#include "brush/dab_deposit.h"
#include "brush/variant_record.h"
#include "color/current_colors.h"
#include "platform/okt_memory.h"
#include "raster/tile_store.h"
#include "shell/alerts.h"
#include "toolkit/counted_string.h"
#include "toolkit/le_io.h"

// The masks are read in place, in the machine's order, from a block that
// stores them little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr int32_t kPackedVersionAt = 0;
constexpr int32_t kPackedNameAt = 4;
constexpr int32_t kPackedNameBytes = 64;
constexpr int32_t kPackedDabFlagsAt = 72;
constexpr int32_t kPackedSetCountAt = 636;
constexpr int32_t kPackedSizeStepsAt = 638;
constexpr int32_t kPackedAngleStepsAt = 640;
constexpr int32_t kPackedMaskHeaderBytes = int32_t(sizeof(DabMask));

int32_t packed_mask_slots(const DabSet* set)
{
    return set == nullptr ? 0 : int32_t(set->phases) * set->phases;
}

int64_t packed_set_bytes(const DabSet* set)
{
    const int32_t slots = packed_mask_slots(set);
    int64_t bytes = kPackedSetHeaderBytes + 4 * int64_t(slots);
    for (int32_t k = 0; k < slots; ++k)
        if (set->masks[k] != nullptr)
            bytes += OktGetHandleSize(set->masks[k]);
    return bytes;
}

// The name the variant drop-down shows for the current variant, cut to the
// record's 63 characters; the variant's own when the drop-down has none.
void write_packed_name(uint8_t* block)
{
    uint8_t name[256] = {};
    if (!get_variant_name_at(current_variant_index, name))
        return;
    std::memset(block + kPackedNameAt, 0, kPackedNameBytes);
    pstr_copy_to_str63(block + kPackedNameAt, name);
}

void write_packed_variant(uint8_t* block, const BrushVariant& variant)
{
    write_variant_record(variant, std::span<uint8_t, kVariantRecordBytes>(block, kVariantRecordBytes));
    store_le16(block + kPackedVersionAt, uint16_t(kPackedVersion));
    store_le32(block + kPackedDabFlagsAt, load_le32(block + kPackedDabFlagsAt) | kPackedDabFlags);
    write_packed_name(block);
}

// Writes one set at `p` of `block`; the end of what was written.
uint32_t write_packed_set(uint8_t* block, uint32_t p, const DabSet* set)
{
    uint8_t* header = block + p;
    const int32_t slots = packed_mask_slots(set);
    // The header's unused slots and the master pointers of absent masks
    // stay 0; the masks themselves are copied over whole.
    std::memset(header, 0, size_t(kPackedSetHeaderBytes) + 4 * size_t(slots));
    if (set != nullptr) {
        store_le32(header, uint32_t(set->size));
        for (int32_t i = 0; i < 4; ++i)
            store_le32(header + 4 + 4 * i, uint32_t(set->rotation[i]));
        store_le16(header + 20, uint16_t(set->profile));
        store_le16(header + kPackedSideAt, uint16_t(set->phases));
    }
    const uint32_t masters = p + kPackedSetHeaderBytes;
    uint32_t end = masters + 4 * uint32_t(slots);
    for (int32_t k = 0; k < slots; ++k) {
        const uint32_t master = masters + 4 * uint32_t(k);
        store_le32(header + kPackedSlotsAt + 4 * k, master);
        if (set->masks[k] == nullptr)
            continue; // master pointer 0: no mask
        const int32_t bytes = OktGetHandleSize(set->masks[k]);
        std::memcpy(block + end, *set->masks[k], size_t(bytes));
        store_le32(block + master, end);
        end += uint32_t(bytes);
    }
    return end;
}

// The bounds-checked view of a packed block.
struct PackedView {
    const uint8_t* bytes;
    uint64_t size;

    bool holds(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }
    uint32_t u32(uint64_t offset) const { return load_le32(bytes + offset); }
    int16_t i16(uint64_t offset) const { return int16_t(load_le16(bytes + offset)); }
};

bool packed_side_is_sound(int16_t n)
{
    return n == 1 || n == 2 || n == 4 || n == 8;
}

// The master pointer offset of slot k of the set at `item`, and the mask
// block it names, checked; 0 for no mask, -1 for a bad one.
int64_t packed_checked_mask(const PackedView& view, uint32_t item, int32_t k)
{
    const uint32_t slot = view.u32(item + kPackedSlotsAt + 4 * uint64_t(k));
    if (!view.holds(slot, 4))
        return -1;
    const uint32_t block = view.u32(slot);
    if (block == 0)
        return 0;
    if (!view.holds(block, kPackedMaskHeaderBytes))
        return -1;
    const int16_t height = view.i16(block);
    const int16_t width = view.i16(block + 2);
    if (height <= 0 || width <= 0 ||
        !view.holds(block + kPackedMaskHeaderBytes, uint64_t(height) * uint64_t(width)))
        return -1;
    // A built dab's centre lies inside its mask; a centre far outside would
    // size the stroke's work buffers by the distance instead of the masks.
    const int16_t centre_row = view.i16(block + 4);
    const int16_t centre_column = view.i16(block + 6);
    if (centre_row < 0 || centre_row > height || centre_column < 0 || centre_column > width)
        return -1;
    return block;
}

// The number of master pointers the block's sets hold, or -1 when any count,
// offset, slot or mask block falls outside it.
int64_t packed_checked_mask_count(const PackedView& view)
{
    if (!view.holds(0, kPackedItemTable) || view.u32(kPackedTableOffsetField) != uint32_t(kPackedItemTable))
        return -1;
    const int16_t count = view.i16(kPackedSetCountAt);
    const int16_t sizes = view.i16(kPackedSizeStepsAt);
    const int16_t angles = view.i16(kPackedAngleStepsAt);
    if (count < 0 || sizes < 0 || angles < 0 || int32_t(sizes) * angles != count ||
        !view.holds(kPackedItemTable, 4 * uint64_t(count)))
        return -1;
    int64_t masks = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t item = view.u32(kPackedItemTable + 4 * uint64_t(i));
        if (!view.holds(item, kPackedSetHeaderBytes))
            return -1;
        const int16_t n = view.i16(item + kPackedSideAt);
        if (!packed_side_is_sound(n))
            return -1;
        for (int32_t k = 0; k < n * n; ++k)
            if (packed_checked_mask(view, item, k) < 0)
                return -1;
        masks += n * n;
    }
    return masks;
}

PackedView packed_view_of(OktHandle handle)
{
    return {reinterpret_cast<const uint8_t*>(*handle), uint64_t(std::max(OktGetHandleSize(handle), 0))};
}

// The sets of a sound block in one pointer block: set pointers, sets, then
// the master pointers of every mask, which point into the packed block.
bool build_packed_side_table(const PackedView& view, int64_t mask_count, DabTable& table)
{
    const int16_t count = view.i16(kPackedSetCountAt);
    const int64_t bytes =
        int64_t(count) * int64_t(sizeof(DabSet*) + sizeof(DabSet)) + mask_count * int64_t(sizeof(char*));
    char* side = static_cast<char*>(dab_alloc_pointer(int32_t(std::max<int64_t>(bytes, 1))));
    if (side == nullptr)
        return false;
    DabSet** sets = reinterpret_cast<DabSet**>(side);
    DabSet* storage = reinterpret_cast<DabSet*>(side + count * sizeof(DabSet*));
    char** masters = reinterpret_cast<char**>(storage + count);
    char* block = const_cast<char*>(reinterpret_cast<const char*>(view.bytes));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t item = view.u32(kPackedItemTable + 4 * uint64_t(i));
        DabSet* set = new (storage + i) DabSet;
        set->size = OktFixed(view.u32(item));
        for (int32_t r = 0; r < 4; ++r)
            set->rotation[r] = OktFixed(view.u32(item + 4 + 4 * uint64_t(r)));
        set->profile = view.i16(item + 20);
        set->phases = view.i16(item + kPackedSideAt);
        for (int32_t k = 0; k < set->phases * set->phases; ++k) {
            const int64_t mask = packed_checked_mask(view, item, k);
            if (mask == 0)
                continue;
            *masters = block + mask;
            set->masks[k] = masters++;
        }
        sets[i] = set;
        include_dab_set_bounds(table, *set);
    }
    table.sets = sets;
    table.set_count = count;
    table.size_steps = view.i16(kPackedSizeStepsAt);
    table.angle_steps = view.i16(kPackedAngleStepsAt);
    return true;
}

} // namespace

OktHandle PenPack(bool& live)
{
    const DabTable& table = current_dab_table;
    if (OktHandle reused = table.packed_dab_handle) {
        // The masks and counts in it are the current table already.
        write_packed_variant(reinterpret_cast<uint8_t*>(*reused), current_variant);
        live = true;
        return reused;
    }
    live = false;
    const int32_t count = table.sets != nullptr ? table.set_count : 0;
    int64_t size = kPackedItemTable + 4 * int64_t(count);
    for (int32_t i = 0; i < count; ++i)
        size += packed_set_bytes(table.sets[i]);
    if (size > INT32_MAX || !tile_cache_make_room(int32_t(size)))
        return nullptr;
    // Only the headers are cleared: the masks fill the rest, so the block
    // is written once.
    OktHandle handle = OktNewHandle(int32_t(size));
    if (handle == nullptr)
        return nullptr;
    uint8_t* block = reinterpret_cast<uint8_t*>(*handle);
    std::memset(block, 0, size_t(kPackedItemTable) + 4 * size_t(count));
    write_packed_variant(block, current_variant);
    store_le32(block + kPackedTableOffsetField, uint32_t(kPackedItemTable));
    store_le16(block + kPackedSetCountAt, uint16_t(count));
    store_le16(block + kPackedSizeStepsAt, uint16_t(table.size_steps));
    store_le16(block + kPackedAngleStepsAt, uint16_t(table.angle_steps));
    uint32_t p = uint32_t(kPackedItemTable + 4 * count);
    for (int32_t i = 0; i < count; ++i) {
        store_le32(block + kPackedItemTable + 4 * i, p);
        const int64_t expected = packed_set_bytes(table.sets[i]);
        const uint32_t end = write_packed_set(block, p, table.sets[i]);
        if (end != p + expected) {
            // The sizes came from the same masks: this means memory was overwritten.
            (void)alert_text("PenPack: Packing error");
            OktDisposeHandle(handle);
            return nullptr;
        }
        p = end;
    }
    return handle;
}

bool packed_brush_is_sound(OktHandle handle)
{
    return handle != nullptr && *handle != nullptr && packed_checked_mask_count(packed_view_of(handle)) >= 0;
}

bool unpack_brush_record(OktHandle handle)
{
    if (handle == nullptr || *handle == nullptr)
        return false;
    const PackedView view = packed_view_of(handle);
    const int64_t masks = packed_checked_mask_count(view);
    if (masks < 0 || masks > INT32_MAX / int64_t(sizeof(char*)))
        return false;
    DabTable table;
    if (!build_packed_side_table(view, masks, table))
        return false;
    table.packed_dab_handle = handle;
    if (handle == current_dab_table.packed_dab_handle) {
        // Packed again in place: only the sets around it are renewed.
        OktDisposePtr(current_dab_table.sets);
        current_dab_table = {};
    }
    free_dab_table();
    current_dab_table = table;
    alloc_dab_work_buffers(table.largest_width, table.largest_height, table.union_rect);

    BrushVariant variant;
    (void)read_variant_record(std::span<const uint8_t>(view.bytes, kVariantRecordBytes), variant);
    std::memset(variant.variant_name, 0, sizeof variant.variant_name);
    pstr_copy_to_str63(variant.variant_name, current_variant_name);
    current_variant.Copy(variant);
    select_color_variability_proc();
    refresh_brush_controls();
    if ((current_variant.pen_control_flags & kPenControlSaveColors) != 0)
        set_primary_and_secondary_colors(current_variant.foreground_color, current_variant.background_color);
    last_built_variant.Copy(current_variant);
    return true;
}
