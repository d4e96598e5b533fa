/*
 * Packs a palette with its radio groups, objects and states into one run of bytes and stores that
 * as a resource. The header comes first, then the base groups and objects, then each state
 * followed by its own groups and objects. The length is worked out by a separate walk over the
 * same lists and compared with the bytes produced before the stored resource is touched. A field
 * added to a writer therefore needs the matching record size changed too.
 */
#include <cstring>

#include "palettes/palette_compiler.h"
#include "palettes/palette_compiler_internal.h"
#include "palettes/palette_loading_internal.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_records.h"
#include "platform/okt_debug.h"
#include "platform/okt_memory.h"

namespace {

constexpr size_t kWriterPaletteNameField = 60;
constexpr size_t kWriterStateNameField = 64;
constexpr size_t kWriterGroupNameField = 64;

template <class Node> int16_t listed_count(const TQueue& list)
{
    int16_t n = 0;
    for_each_in_added_order<Node>(list, [&n](Node*) { ++n; });
    return n;
}

// Groups have a fixed size, objects a fixed header plus their own payload. Each object's
// `PayloadSize` must therefore agree with what its `Write` puts out, or the palette is refused as
// a mismatch.
size_t level_length(const TQueue& groups, const TQueue& objects)
{
    size_t length = kRadioGroupRecordSize * size_t(listed_count<RadioGroupRecord>(groups));
    for_each_in_added_order<palette_obj>(
        objects, [&length](palette_obj* object) { length += kPaletteObjHeaderSize + object->PayloadSize(); });
    return length;
}

// The run-time fields (links, list heads, pointers, the window) go out as
// zeros, the resource file as -1.
void write_palette_header(PaletteWriteCursor& out, const PaletteRecord& p)
{
    out.zeros(8);
    out.s16(p.palette_number);
    out.u8(p.modified);
    out.u8(p.reserved_11[0]);
    out.u8(p.reserved_11[1]);
    out.u8(p.shown);
    out.u8(p.closed);
    out.u8(p.reserved_15);
    out.s16(p.reserved_16);
    out.u32(p.palette_flags);
    out.zeros(12);
    // The counts are taken from the lists at the time of writing, so they agree with the records
    // that follow.
    out.s16(listed_count<palette_obj>(p.objects));
    out.zeros(8);
    out.s16(listed_count<PaletteStateRecord>(p.states));
    out.zeros(8);
    out.s16(listed_count<RadioGroupRecord>(p.groups));
    out.s16(p.current_state);
    out.zeros(4 + 4);
    // The name starts at offset 66 and fills 60 bytes, which ends it at 126, where `reserved_126`
    // begins.
    out.counted(p.name, kWriterPaletteNameField);
    for (uint8_t b : p.reserved_126)
        out.u8(b);
    out.s16(p.closed_width);
    out.s16(p.width);
    out.s16(p.closed_height);
    out.s16(p.height);
    for (uint8_t b : p.reserved_138)
        out.u8(b);
    out.s16(-1);
}

void write_group_records(PaletteWriteCursor& out, const TQueue& groups)
{
    for_each_in_added_order<RadioGroupRecord>(groups, [&out](const RadioGroupRecord* g) {
        out.zeros(8);
        out.s16(g->selected_index);
        out.s16(g->first_member_id);
        out.s16(g->member_count);
        out.s16(int16_t(g->group_flags));
        out.zeros(4); // the selected member
        out.u32(g->reserved_20);
        out.s16(g->group_number);
        out.counted(g->command_name, kWriterGroupNameField);
        out.counted(g->reserved_name, kWriterGroupNameField);
    });
}

void write_object_records(PaletteWriteCursor& out, const TQueue& objects)
{
    for_each_in_added_order<palette_obj>(objects, [&out](const palette_obj* object) { object->Write(out); });
}

// Field order and widths fix the offsets: the name runs from 38 to 102, four 16-bit sizes reach
// 110 for `reserved_110`, and `closed` lands at 116, just before `reserved_117`.
void write_state_block(PaletteWriteCursor& out, const PaletteStateRecord& s)
{
    out.zeros(8);
    out.s16(s.number);
    out.zeros(8);
    out.s16(listed_count<RadioGroupRecord>(s.groups));
    out.zeros(12);
    out.s16(listed_count<palette_obj>(s.objects));
    out.zeros(4); // the owner, over the reserved word at 36
    out.counted(s.name, kWriterStateNameField);
    out.s16(s.closed_width);
    out.s16(s.width);
    out.s16(s.closed_height);
    out.s16(s.height);
    for (uint8_t b : s.reserved_110)
        out.u8(b);
    out.u8(s.closed);
    out.u8(s.reserved_117);
    out.s16(s.reserved_118);
    write_group_records(out, s.groups);
    write_object_records(out, s.objects);
}

} // namespace

size_t packed_palette_length(const PaletteRecord& palette)
{
    size_t length = kPaletteHeaderSize + level_length(palette.groups, palette.objects);
    for_each_in_added_order<PaletteStateRecord>(palette.states, [&length](const PaletteStateRecord* s) {
        length += kPaletteStateRecordSize + level_length(s->groups, s->objects);
    });
    return length;
}

std::vector<uint8_t> pack_palette(const PaletteRecord& palette, int target)
{
    std::vector<uint8_t> bytes;
    // Reserves room only; the vector stays empty and the cursor appends to it.
    bytes.reserve(packed_palette_length(palette));
    PaletteWriteCursor out{bytes, target};
    write_palette_header(out, palette);
    write_group_records(out, palette.groups);
    write_object_records(out, palette.objects);
    for_each_in_added_order<PaletteStateRecord>(
        palette.states, [&out](const PaletteStateRecord* s) { write_state_block(out, *s); });
    return bytes;
}

// Answers true only when the resource was written without error. A null palette, a length
// mismatch, no memory or a failed add all answer false.
bool write_palette_resource(PaletteRecord* palette, int16_t file, int target)
{
    if (palette == nullptr)
        return false;
    ResFileScope restore;
    OktUseResFile(file);
    std::vector<uint8_t> bytes;
    {
        const PictureWritingScope pictures;
        bytes = pack_palette(*palette, target);
    }
    if (bytes.size() != packed_palette_length(*palette)) {
        // A counted string: the first byte, hex 15, is the length 21 of the text and must change
        // with it.
        static const uint8_t kMismatch[] = "\x15pack_palette mismatch";
        OktDebugStr(kMismatch);
        return false;
    }
    // Allocated before the old resource is removed, so running out of memory leaves the stored
    // palette in place.
    OktHandle handle = OktNewHandle(int32_t(bytes.size()));
    if (handle == nullptr)
        return false;
    std::memcpy(*handle, bytes.data(), bytes.size());
    // The old resource of this number goes first, so the file does not hold two under one number.
    remove_resource_of(kPaletteResType, palette->palette_number);
    if (!add_resource_checked(handle, kPaletteResType, palette->palette_number, palette->name)) {
        OktDisposeHandle(handle);
        return false;
    }
    OktWriteResource(handle);
    // The error is read straight after the write, before another resource call can replace it.
    const bool written = OktResError() == kOktNoErr;
    if (written) {
        // Either branch parts the handle from the resource file, which must happen before it is
        // disposed of below. Detaching keeps the written resource in the file; removing drops the
        // failed entry.
        OktDetachResource(handle);
    } else {
        OktRemoveResource(handle);
    }
    OktDisposeHandle(handle);
    update_and_flush(file);
    return written;
}
