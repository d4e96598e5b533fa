// materials/library_floater.cpp: storing layers and groups as 'FLOT' records
// of a block library file, reading them back, deleting them.
#include "materials/library_floater.h"

#include "layers/floater_lifecycle.h"
#include "layers/row_compositor.h"
#include "materials/library_kinds.h"
#include "platform/okt_cursors.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/plat_mapped_read.h"
#include "raster/layer_stack_sampling.h"
#include "raster/picture.h"
#include "raster/pixel_colour.h"
#include "raster/raster_sampling.h"
#include "raster/stream_copy.h"
#include "raster/tile_rows.h"
#include "raster/tile_store.h"
#include "shapes/shapes_services.h"
#include "shell/alerts.h"
#include "shell/dialog_files.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/program_folder.h"
#include "toolkit/byte_order.h"
#include "toolkit/circular_list.h"

#include "shapes/paths/path_record.h"
#include "shapes/paths/path_resource.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// Stores layers and groups as 'FLOT' records of a library file, loads them back and deletes them.
// A store writes the tile blocks or member records first, then the thumbnail and paths, and last
// the 'FLOT' record that holds their addresses, so a failure part-way can be undone from a list of
// what was stored. Loading and deleting check each record's head and table before using them, and
// follow group members by recursion with a shared list of visited records. For nozzle files this
// global is the shared state: a store reads it, and a load fills it before the item pyramid is
// built from it.
LibraryNozzleState g_current_nozzle;

namespace {

// String list 1, item 6 supplies the base name for a picture that a load creates; make_load_target
// appends a running number to it.
constexpr int16_t kUntitledNameList = 1;
constexpr int16_t kUntitledNameIndex = 6;
// 1.5 in 16.16 fixed point. The footprint is a third of the thumbnail's row step, so items with
// fewer than 4.5 source rows to a thumbnail row are sampled pixel by pixel.
constexpr int32_t kExactSampleFootprint = 0x18000;

struct HandleFree {
    void operator()(char** handle) const { OktDisposeHandle(handle); }
};
using OwnedHandle = std::unique_ptr<char*, HandleFree>;

// Swaps every multi-byte field of the head in place. The name is a byte string and is left as it
// is. A numeric field added to the record must be added here too, or it would reach the file in
// native order.
void swap_floater_head(LibraryFloaterRecord* r)
{
    for (void* word :
         {static_cast<void*>(&r->flags), static_cast<void*>(&r->resolution), static_cast<void*>(&r->opacity),
          static_cast<void*>(&r->attributes), static_cast<void*>(&r->version)})
        swap_bytes32(word);
    for (RecordAddress* a : {&r->paths, &r->thumbnail, &r->reserved_address}) {
        swap_bytes32(&a->block);
        swap_bytes32(&a->offset);
    }
    for (int16_t* field : {&r->height, &r->width, &r->rows, &r->columns, &r->kind_field_1, &r->kind_field_2,
                           &r->kind_field_3, &r->kind_field_4})
        swap_bytes16(field);
}

// Bytes of the table the head's counts give, whatever they should be; -1 for negative counts.
int64_t table_bytes_by_counts(const LibraryFloaterRecord& head)
{
    // The counts are signed 16-bit values that may come straight from a file, so negative ones are
    // caught before they are multiplied.
    if (head.rows < 0 || head.columns < 0)
        return -1;
    if ((head.flags & kFloaterFlagGroup) != 0)
        return int64_t(head.rows) * 8;
    // One 32-bit block number a tile: 3 rows of 2 columns give 24 bytes. A group instead has 8
    // bytes a member, the block and offset of its record.
    return int64_t(head.rows) * head.columns * 4;
}

void swap_floater_table(void* payload, int32_t length, int64_t table_bytes)
{
    // A table that would run past the payload is left unswapped rather than swapped in part. The
    // record is then turned down by read_sound_floater, which makes the same length test.
    if (table_bytes < 0 || kLibraryFloaterRecordSize + table_bytes > length)
        return;
    auto* table = static_cast<uint8_t*>(payload) + kLibraryFloaterRecordSize;
    for (int64_t i = 0; i + 4 <= table_bytes; i += 4)
        swap_bytes32(table + i);
}

int16_t rect_height(const OktRect& r)
{
    return int16_t(r.bottom - r.top);
}

int16_t rect_width(const OktRect& r)
{
    return int16_t(r.right - r.left);
}

// Decides whether a thumbnail is blended with white by mask and opacity: that is done only for the
// open portfolio, not for pattern or nozzle files.
bool file_is_open_portfolio(const PortfolioFile* file)
{
    return file != nullptr && file == open_block_library(kLibraryKindPortfolio);
}

// Copies at most `limit` characters and sets the count to what was copied, so `out` must have room
// for limit + 1 bytes. A longer name is cut, and bytes after the copied characters keep their old
// value.
void copy_counted_name(uint8_t* out, const uint8_t* name, int limit)
{
    const int length = std::min<int>(name[0], limit);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, name + 1, size_t(length));
}

// One row of a layer's own pixels (plane coordinates) for storing or the thumbnail.
void read_layer_run(FloaterRecord* layer, int16_t y, int16_t x, int16_t count, uint32_t* out)
{
    // The colour plane is read directly only when no document is in front and the third plane is
    // valid. In the other cases the export reader supplies the row, and it may be handed a null
    // front document.
    DocumentRecord* front = front_document();
    if (front != nullptr || layer->third_plane.valid == 0)
        read_floater_row_for_export(front, layer, y, x, count, out);
    else
        tile_grid_get_row(&layer->color_plane, y, x, count, out);
}

// The thumbnail's pixel of `item` at the document position (x, y).
uint32_t thumbnail_pixel(FloaterRecord* item, int16_t x, int16_t y, int32_t footprint, bool blend)
{
    if (item->type == kFloaterGroup) {
        // Only the group's own fields (its members and origin) are read.
        auto* group = static_cast<DocumentRecord*>(item);
        // Groups are composited at a position relative to the group's origin. They return here, so
        // the bounds test, footprint and mask blending below apply to single layers only.
        return layers_composite_pixel(group, int16_t(x - item->h), int16_t(y - item->v));
    }
    const OktRect& b = item->bounds;
    if (y < b.top || y >= b.bottom || x < b.left || x >= b.right)
        return kLibraryTileWhite;
    // Bounds are in document coordinates but pixels are addressed in the layer's plane, so the
    // origin is subtracted: document column 130 of a layer with h = 100 is plane column 30.
    const int16_t lx = int16_t(x - item->h);
    const int16_t ly = int16_t(y - item->v);
    uint32_t pixel = kLibraryTileWhite;
    // When little is skipped between samples one exact pixel is enough; for larger steps an area
    // is sampled, so that fine detail is not dropped by chance.
    if (footprint < kExactSampleFootprint) {
        read_layer_run(item, ly, lx, 1, &pixel);
        pixel &= kLibraryTileWhite;
    } else {
        pixel = layer_sample_footprint(item, lx, ly, footprint);
    }
    if (blend && (item->mask_in_use != 0 || !list_is_empty(&item->paths))) {
        // Multiplying the 8-bit mask value by 257 spreads it over the full 16 bits: 0 stays 0, 128
        // becomes 32,896 and 255 becomes 65,535.
        uint32_t t = (layer_get_color_pixel(item, lx, ly) >> 24) * 257;
        if (item->mask_inverted != 0)
            t = 65535 - t;
        // The share of white grows with the mask value and falls with opacity. With opacity
        // 65,535, t = 0 gives 65535 - 65534 = 1, almost pure item colour, while t = 65,535 gives
        // 65,535, all white. The product of two 16-bit values still fits in 32 unsigned bits.
        const uint32_t white_share = 65535 - (((65535 - t) * uint32_t(item->opacity)) >> 16);
        pixel = mix_colors_dithered(pixel, kLibraryTileWhite, white_share);
    }
    return pixel;
}

// ---- writing ---------------------------------------------------------------------

// What one write has stored so far, for the undo after a failure.
struct FloaterWrite {
    PortfolioFile* file = nullptr;
    bool group = false;
    // A layer's table may end in -1 when a block could not be had; undo skips that entry.
    std::vector<int32_t> table; // layer: tile blocks; group: two words a member
    RecordAddress thumbnail = kNoRecordAddress;
    RecordAddress paths = kNoRecordAddress;
    // Counts only members stored completely. The table is sized for all members beforehand, so
    // undo must stop at this count and not read the zeros that follow.
    int32_t members_stored = 0;

    // Gives back everything this write put in the file. It changes only records and blocks, not
    // the item count; the top-level caller writes the file header afterwards.
    void undo()
    {
        for (const RecordAddress& stored : {paths, thumbnail})
            if (stored.block != -1)
                free_record(file, stored);
        if (group) {
            // Each stored member is deleted together with its own tiles, paths and members.
            // Passing false for top_level keeps the file's item count unchanged, as members were
            // never counted.
            for (int32_t i = 0; i < members_stored; ++i)
                delete_library_floater(file, RecordAddress{table[size_t(2 * i)], table[size_t(2 * i + 1)]},
                                       false);
            return;
        }
        // Block 0 holds the file header and -1 marks a failed allocation, so only positive numbers
        // are tile blocks to free.
        for (int32_t block : table)
            if (block > 0)
                free_block(file, block);
    }
};

// Fills the four fields whose meaning depends on the file type; apply_layer_attributes and
// make_load_target read them back and must be changed together with this. A file of another type
// leaves them as they were.
void fill_kind_fields(const PortfolioFile* file, const FloaterRecord* item, int16_t dx, int16_t dy,
                      LibraryFloaterRecord* head)
{
    switch (file->header.file_type) {
    case kLibraryFileTypePortfolio:
        // The position is kept relative to (dx, dy). For a group stored with its left edge at 100,
        // a member whose left edge is at 130 gets 30 here, so the group can later be placed
        // anywhere with its layout intact.
        head->kind_field_1 = int16_t(item->bounds.left - dx);
        head->kind_field_2 = int16_t(item->bounds.top - dy);
        head->kind_field_3 = item->composite_method;
        head->kind_field_4 = 0;
        return;
    case kLibraryFileTypePatterns:
        head->kind_field_1 = item->wrap_kind;
        head->kind_field_2 = item->wrap_offset;
        head->kind_field_3 = item->pattern_length3;
        head->kind_field_4 = item->pattern_length4;
        return;
    case kLibraryFileTypeNozzles: {
        const NozzleDescription& d = g_current_nozzle.description;
        head->kind_field_1 = d.counts[0];
        head->kind_field_2 = d.counts[1];
        head->kind_field_3 = d.counts[2];
        head->kind_field_4 = d.ranks;
        // For nozzles the opacity field carries the cell size, width in the high half and height
        // in the low half: 40 x 60 is stored as 0x0028003C. This replaces the item's own opacity,
        // so it must come after that was set.
        head->opacity = (uint32_t(uint16_t(d.cell_width)) << 16) | uint16_t(d.cell_height);
        if (g_current_nozzle.use_brush_grid != 0)
            head->flags |= kFloaterFlagThird;
        return;
    }
    default:
        return;
    }
}

// Writes the layer's pixels as 120 x 120 tiles, row by row from the top left, and appends each
// block number to write->table in that order. read_layer_tiles finds a tile again at index j *
// columns + k, so the order is part of the file format.
bool write_layer_tiles(PortfolioFile* file, FloaterRecord* layer, const LibraryFloaterRecord& head,
                       FloaterWrite* write)
{
    const int32_t rows = head.rows, columns = head.columns;
    // Room for all tiles is secured first, so a file that cannot grow enough is refused before any
    // tile is written.
    if (!reserve_free_blocks(file, rows * columns))
        return false;
    std::unique_ptr<uint32_t[]> tile(new (std::nothrow) uint32_t[kLibraryTileSide * kLibraryTileSide]);
    if (!tile)
        return false;
    // The top-left corner of the item's bounds in plane coordinates, which is what read_layer_run
    // expects.
    const int16_t top = int16_t(layer->bounds.top - layer->v);
    const int16_t left = int16_t(layer->bounds.left - layer->h);
    bool ok = true;
    composite_reset_row_cache();
    for (int32_t j = 0; j < rows && ok; ++j) {
        for (int32_t k = 0; k < columns && ok; ++k) {
            const int32_t block = allocate_blocks(file, 1);
            // The number is recorded before the tile is written, so that undo also frees a block
            // whose write fails.
            write->table.push_back(block);
            if (block == -1) {
                ok = false;
                break;
            }
            // The buffer is reused, so it is filled anew for each tile; otherwise the unused part
            // of an edge tile would hold pixels of the tile before it.
            std::fill_n(tile.get(), kLibraryTileSide * kLibraryTileSide, kLibraryTileWhite);
            // The last row and column of tiles may be partly used: with a height of 250 the third
            // row covers 250 - 240 = 10 pixel rows.
            const int32_t tile_rows = std::min(kLibraryTileSide, head.height - j * kLibraryTileSide);
            const int32_t tile_columns = std::min(kLibraryTileSide, head.width - k * kLibraryTileSide);
            for (int32_t r = 0; r < tile_rows; ++r)
                read_layer_run(layer, int16_t(top + j * kLibraryTileSide + r),
                               int16_t(left + k * kLibraryTileSide), int16_t(tile_columns),
                               tile.get() + r * kLibraryTileSide);
            ok = write_tile_block(file, block, tile.get());
        }
    }
    // Reached after a failure as well, because the loops end through `ok` instead of returning;
    // every composite_reset_row_cache is thus matched.
    composite_end();
    return ok;
}

// The layer's paths, moved by `offset` for their stored form, as a 'QWKT' record.
bool write_layer_paths(PortfolioFile* file, FloaterRecord* layer, FixedPoint offset, RecordAddress* address)
{
    // The live layer's paths are moved in place, written out and moved back by the opposite
    // offset. The move back comes before any test for failure, so the layer keeps its paths where
    // they were even when no resource could be made.
    apply_path_transforms(&layer->paths, offset);
    OwnedHandle resource(write_path_list_resource(&layer->paths, 0));
    apply_path_transforms(&layer->paths, FixedPoint{-offset.x, -offset.y});
    if (resource)
        add_attr_record(file, *resource, OktGetHandleSize(resource.get()), address, kRecordTypePaths);
    // Success is read from the address alone, so the caller must pass it in as "no record"; it
    // then still says so when the resource could not be built.
    return address->block != -1;
}

} // namespace

// ---- record form -------------------------------------------------------------------

int64_t library_floater_table_bytes(const LibraryFloaterRecord& head)
{
    if ((head.flags & kFloaterFlagGroup) != 0)
        return head.rows >= 0 && head.columns == 0 ? int64_t(head.rows) * 8 : -1;
    if (head.height < 0 || head.width < 0 || head.rows != library_tile_count_for(head.height) ||
        head.columns != library_tile_count_for(head.width))
        return -1;
    return int64_t(head.rows) * head.columns * 4;
}

void swap_library_floater_payload(void* payload, int32_t length, bool from_file)
{
    if (payload == nullptr || length < kLibraryFloaterRecordSize)
        return;
    auto* head = static_cast<LibraryFloaterRecord*>(payload);
    // The table's length comes from the counts in the head, which are readable only in native
    // order. So the head is swapped first when reading and last when writing; the other order
    // would size the table from byte-swapped counts.
    if (from_file) {
        swap_floater_head(head);
        swap_floater_table(payload, length, table_bytes_by_counts(*head));
        return;
    }
    swap_floater_table(payload, length, table_bytes_by_counts(*head));
    swap_floater_head(head);
}

// ---- the thumbnail -------------------------------------------------------------------

OktHandle make_library_thumbnail(FloaterRecord* item, bool blend)
{
    if (item == nullptr)
        return nullptr;
    const int32_t h = rect_height(item->bounds), w = rect_width(item->bounds);
    if (h <= 0 || w <= 0)
        return nullptr;
    int32_t rows = 32, columns = 32, band_top = 0, band_left = 0;
    OktFixed row_step = 0, column_step = 0;
    if (h < w) {
        // A very flat item still gets one row (and a wide one column): the step divides by it.
        rows = std::clamp((32 * h + w / 2) / w, 1, 32);
        band_top = (32 - rows) / 2;
        row_step = OktFixRatio(int16_t(h), int16_t(rows));
        column_step = OktFixRatio(int16_t(w), 32);
    } else {
        columns = std::clamp((32 * w + h / 2) / h, 1, 32);
        band_left = (32 - columns) / 2;
        row_step = OktFixRatio(int16_t(h), 32);
        column_step = OktFixRatio(int16_t(w), int16_t(columns));
    }
    // Taken from the row step alone; both steps are nearly equal because the proportions are kept.
    // A step of 12.5 source rows gives a footprint of about 4.17, which is sampled as an area.
    const int32_t footprint = row_step / 3;
    OktHandle handle = OktNewHandle(kLibraryThumbnailBytes);
    if (handle == nullptr)
        return nullptr;
    auto* out = reinterpret_cast<uint32_t*>(*handle);
    std::fill_n(out, kLibraryThumbnailSide * kLibraryThumbnailSide, kLibraryTileWhite);
    const int64_t top = int64_t(item->bounds.top) << 16, left = int64_t(item->bounds.left) << 16;
    for (int32_t i = 0; i < rows; ++i) {
        // Positions are 16.16 in 64 bits, and each is computed from the start instead of by adding
        // steps, so no error builds up. With the top at 10 and a step of 12.5, row 3 samples 10 +
        // 37.5, cut to 47.
        const auto y = int16_t((top + int64_t(i) * row_step) >> 16);
        uint32_t* row = out + (band_top + i) * kLibraryThumbnailSide + band_left;
        for (int32_t j = 0; j < columns; ++j)
            row[j] =
                thumbnail_pixel(item, int16_t((left + int64_t(j) * column_step) >> 16), y, footprint, blend);
    }
    return handle;
}

// ---- storing -------------------------------------------------------------------------

bool write_library_floater(PortfolioFile* file, FloaterRecord* item, const uint8_t* name, bool top_level,
                           int16_t dx, int16_t dy, RecordAddress* address)
{
    *address = kNoRecordAddress;
    // These refusals show no alert; the later failures do.
    if (file == nullptr || item == nullptr || name == nullptr || file->read_only)
        return false;
    // The older item of the name goes only once the new one is stored.
    RecordAddress older = kNoRecordAddress;
    // The look-up must come before the new record is written, since afterwards two items would
    // carry the name. The address stays good during the store because records do not move.
    if (top_level)
        find_library_item_address(file, name, &older);
    const bool group = item->type == kFloaterGroup;
    // The size, tile counts, positions and path offset below all come from the bounds, so these
    // are brought up to date first.
    if (!group)
        layer_update_bounds(item, 0);
    // A top-level item's paths are stored relative to its top-left corner.
    FixedPoint path_offset{0, 0};
    // The offsets passed in are replaced for a top-level item. A group's corner becomes the origin
    // for its whole tree, as nested calls hand the same dx and dy on, while a single layer keeps
    // its document position.
    if (top_level) {
        dx = group ? item->bounds.left : 0;
        dy = group ? item->bounds.top : 0;
        // Moves the paths from plane coordinates to the item's corner, in 16.16. With h = 100 and
        // a left edge of 120 the offset is -20 pixels, so a point at plane column 25, document
        // column 125, is stored at 5.
        path_offset = FixedPoint{int32_t(item->h - item->bounds.left) * 65536,
                                 int32_t(item->v - item->bounds.top) * 65536};
    }
    LibraryFloaterRecord head;
    head.height = rect_height(item->bounds);
    head.width = rect_width(item->bounds);
    const int32_t members = group ? int32_t(list_count(&item->floaters)) : 0;
    if (group) {
        // The count field has 16 bits. It is capped here only to keep the conversion in range; a
        // group with more members is refused below.
        head.rows = int16_t(std::min<int32_t>(members, INT16_MAX));
        head.columns = 0;
        head.flags = kFloaterFlagGroup;
    } else {
        head.rows = int16_t(library_tile_count_for(head.height));
        head.columns = int16_t(library_tile_count_for(head.width));
        head.flags = (item->mask_in_use ? kFloaterFlagMask1 : 0) |
                     (item->mask_inverted ? kFloaterFlagMask2 : 0) |
                     (item->background_masking_on ? kFloaterFlagThird : 0);
        head.opacity = item->opacity;
        head.attributes = item->flags;
    }
    if (top_level)
        head.flags |= kFloaterFlagTopLevel;
    // An item 0 high or wide could be neither loaded nor shown; a group of more members than a record holds
    // neither.
    if (head.height <= 0 || head.width <= 0 || members > INT16_MAX) {
        alert_message(kLibraryAlertNotStored);
        return false;
    }
    const int64_t table_bytes = library_floater_table_bytes(head);
    const int64_t payload_bytes = kLibraryFloaterRecordSize + table_bytes;
    // Payloads above one block are not even allocated, as a record cannot span blocks: 8,000
    // members would need a table of 64,000 bytes. Nothing has been stored at this point, so
    // returning needs no undo.
    OwnedHandle payload(payload_bytes <= kLibraryBlockSize ? OktNewHandleClear(int32_t(payload_bytes))
                                                           : nullptr);
    if (!payload) {
        alert_message(kLibraryAlertNoRecordMemory);
        return false;
    }
    head.version = kLibraryFloaterVersion;
    fill_kind_fields(file, item, dx, dy, &head);
    copy_counted_name(head.name, name, kLibraryFloaterNameMax);

    FloaterWrite write;
    write.file = file;
    write.group = group;
    bool ok = true;
    bool member_failed = false;
    if (group) {
        write.table.assign(size_t(members) * 2, 0);
        // Members are stored in list order, and loading appends them in table order, so the
        // stacking order survives.
        for (CircularList* node = item->floaters.next; node != &item->floaters && ok; node = node->next) {
            auto* member = static_cast<FloaterRecord*>(node);
            RecordAddress stored;
            ok = write_library_floater(file, member, member->name, false, dx, dy, &stored);
            if (ok) {
                write.table[size_t(2 * write.members_stored)] = stored.block;
                write.table[size_t(2 * write.members_stored + 1)] = stored.offset;
                ++write.members_stored;
            }
        }
        // The member that failed has already shown its alert. Remembering this keeps each
        // enclosing group from showing another.
        member_failed = !ok;
    } else {
        ok = write_layer_tiles(file, item, head, &write);
    }
    // A thumbnail is required for a top-level item: if it cannot be made or stored, the whole
    // store fails.
    if (ok && top_level) {
        OwnedHandle thumbnail(make_library_thumbnail(item, file_is_open_portfolio(file)));
        if (thumbnail)
            add_attr_record(file, *thumbnail, kLibraryThumbnailBytes, &write.thumbnail, kRecordTypeThumbnail);
        ok = write.thumbnail.block != -1;
    }
    if (ok && !group && !list_is_empty(&item->paths))
        ok = write_layer_paths(file, item, path_offset, &write.paths);
    if (ok) {
        head.thumbnail = write.thumbnail;
        head.paths = write.paths;
        const DocumentRecord* front = front_document();
        const double resolution = front != nullptr ? front->resolution : item->resolution;
        // The resolution is stored in 16.16, so 300 becomes 19,660,800. The clamp keeps the value
        // within what the field can hold.
        head.resolution = uint32_t(std::lround(std::clamp(resolution, 0.0, 32767.0) * 65536.0));
        std::memcpy(*payload, &head, sizeof head);
        if (table_bytes > 0)
            std::memcpy(*payload + kLibraryFloaterRecordSize, write.table.data(), size_t(table_bytes));
        // Written last, because it must hold the addresses of everything stored above. Until it
        // exists nothing in the file refers to those blocks and records, and they can simply be
        // freed.
        add_attr_record(file, *payload, int32_t(payload_bytes), address, kRecordTypeFloater);
        ok = address->block != -1;
    }
    if (!ok) {
        write.undo();
        if (!member_failed)
            alert_message(kLibraryAlertNotStored);
        *address = kNoRecordAddress;
        // Storing and undoing both work on the free lists, whose heads are in the file header, so
        // the header is written even though the item was not stored. Nested calls leave this to
        // the top-level one.
        if (top_level) {
            portfolio_file_write_header(file);
            flush_volume(file->volume);
        }
        return false;
    }
    if (top_level) {
        // The new item is counted before the old one goes: replacing an item in a file of 5 takes
        // the count to 6 and the deletion brings it back to 5. Should the deletion fail, the store
        // still counts as done.
        ++file->header.item_count;
        portfolio_file_write_header(file);
        if (older.block != -1)
            delete_library_floater(file, older, true);
        flush_volume(file->volume);
    }
    return true;
}

// ---- loading ---------------------------------------------------------------------------

namespace {

// A layer (or picture) of the record's size placed as the load asks.
struct LoadTarget {
    FloaterRecord* layer = nullptr;
    DocumentRecord* picture = nullptr;
    FloaterRecord* pixels() const { return picture != nullptr ? picture : layer; }
};

bool make_load_target(const LibraryFloaterRecord& head, bool at_origin, bool as_layer, const OktPoint* point,
                      LoadTarget* target)
{
    if (as_layer) {
        // A stored position has its left edge in kind_field_1 and its top in kind_field_2, as
        // fill_kind_fields writes them for a portfolio. At the origin these fields are ignored,
        // which suits files that use them for something else.
        OktRect rect = at_origin ? OktRect{0, 0, head.height, head.width}
                                 : OktRect{head.kind_field_2, head.kind_field_1,
                                           int16_t(head.kind_field_2 + head.height),
                                           int16_t(head.kind_field_1 + head.width)};
        DocumentRecord* front = front_document();
        FloaterRecord* layer = nullptr;
        // The point shifts the rectangle only when there is a document to place the layer in.
        // Otherwise a free-standing layer of the same size is made and keeps the unshifted
        // rectangle.
        if (front != nullptr && point != nullptr) {
            rect.top = int16_t(rect.top + point->v);
            rect.bottom = int16_t(rect.bottom + point->v);
            rect.left = int16_t(rect.left + point->h);
            rect.right = int16_t(rect.right + point->h);
            layer = layer_new_for_rect(front, rect, kLibraryLayerTransparent);
        } else {
            layer = layer_new_image(head.height, head.width, kLibraryLayerTransparent);
        }
        if (layer == nullptr)
            return false;
        layer->bounds = rect;
        // The origin is chosen so that the content's first plane column falls on the rectangle's
        // left edge: with an edge at 50 and content starting at plane column 10, h is 40.
        layer->h = int16_t(rect.left - layer->content_h);
        layer->v = int16_t(rect.top - layer->content_v);
        target->layer = layer;
        return true;
    }
    OktFileSpec file;
    uint8_t base[256] = {};
    OktGetIndString(base, kUntitledNameList, kUntitledNameIndex);
    char text[256];
    const int length = std::snprintf(text, sizeof text, "%.*s-%d", int(base[0]),
                                     reinterpret_cast<const char*>(base + 1), int(untitled_counter));
    // The number is used up even if the picture cannot be created, so the next attempt gets a
    // different name.
    ++untitled_counter;
    file.name[0] = uint8_t(std::clamp(length, 0, 255));
    std::memcpy(file.name + 1, text, file.name[0]);
    get_program_folder(&file.volume, &file.parID, nullptr);
    DocumentRecord* picture =
        picture_new_default(head.height, head.width, &file, kLibraryLayerTransparent, 0);
    if (picture == nullptr) {
        alert_message(kLibraryAlertNoNewItem);
        return false;
    }
    target->picture = picture;
    return true;
}

void free_load_target(const LoadTarget& target)
{
    if (target.picture != nullptr)
        picture_release(target.picture);
    else if (target.layer != nullptr)
        free_floater(target.layer);
}

// The record's attributes onto the new layer or picture; false for a nozzle
// record whose item size or ranks cannot describe a nozzle.
bool apply_layer_attributes(const PortfolioFile* file, const LibraryFloaterRecord& head,
                            FloaterRecord* target)
{
    // The file type decides how the kind fields and the opacity are read, mirroring
    // fill_kind_fields. It is the type of the file and not of the record, as records do not carry
    // one.
    const uint32_t type = file->header.file_type;
    target->mask_in_use = (head.flags & kFloaterFlagMask1) != 0;
    target->mask_inverted = (head.flags & kFloaterFlagMask2) != 0;
    // Nozzle records keep the item size where other records keep the opacity.
    target->opacity = type == kLibraryFileTypeNozzles ? 0xFFFF : uint16_t(head.opacity & 0xFFFF);
    target->composite_method = type == kLibraryFileTypePortfolio ? head.kind_field_3 : 0;
    target->background_masking_on = (head.flags & kFloaterFlagThird) != 0;
    target->flags = head.attributes;
    if (type == kLibraryFileTypePatterns) {
        target->wrap_on = 1;
        target->wrap_kind = head.kind_field_1;
        target->wrap_offset = head.kind_field_2;
        target->pattern_length3 = head.kind_field_3;
        target->pattern_length4 = head.kind_field_4;
    }
    if (type == kLibraryFileTypeNozzles) {
        const int16_t item_width = int16_t(head.opacity >> 16), item_height = int16_t(head.opacity & 0xFFFF);
        // The item size is used as a divisor below, so a zero or negative size has to be refused
        // first. Ranks outside 1 to 3 are refused as well, since there are three counts.
        if (item_width <= 0 || item_height <= 0 || head.kind_field_4 < 1 || head.kind_field_4 > 3)
            return false;
        LibraryNozzleState& n = g_current_nozzle;
        n.description.counts[0] = head.kind_field_1;
        n.description.counts[1] = head.kind_field_2;
        n.description.counts[2] = head.kind_field_3;
        n.description.ranks = head.kind_field_4;
        n.description.cell_width = item_width;
        n.description.cell_height = item_height;
        // Whole cells only: a sheet 400 wide with items 90 wide has 4 columns, and the remaining
        // 40 pixels belong to none. build_item_pyramid uses these two numbers.
        n.columns = int16_t(head.width / item_width);
        n.rows = int16_t(head.height / item_height);
        n.use_brush_grid = (head.flags & kFloaterFlagThird) != 0;
    }
    return true;
}

// Copies a library tile's rows into the grid tile that holds them (rows and
// columns within one grid tile, as 120-pixel tiles from a grid tile's corner
// are); false when the grid tile cannot be had.
bool put_tile_in_grid(TileGrid* grid, int32_t y, int32_t x, int32_t rows, int32_t columns,
                      const uint32_t* tile)
{
    const TileSlotHandle handle =
        tile_grid_get_tile(grid, int16_t(x / kTileSide), int16_t(y / kTileSide), 1, 1);
    // A false result is not an error for the load: the caller then puts the same tile row by row
    // through the grid.
    if (handle == nullptr)
        return false;
    // The remainders give the place inside the grid tile. The rows of the two tiles have different
    // strides, so they are copied one at a time.
    uint32_t* data = tile_slot_of(handle)->data + (y % kTileSide) * kTileSide + x % kTileSide;
    // A new layer's planes are larger than the caches: the rows bypass them.
    for (int32_t r = 0; r < rows; ++r)
        stream_copy(data + r * kTileSide, tile + r * kLibraryTileSide, columns);
    // Streaming stores are weakly ordered, so the fence makes them complete before anything that
    // follows relies on the tile.
    stream_fence();
    return true;
}

bool read_layer_tiles(PortfolioFile* file, const LibraryFloaterRecord& head, const int32_t* table,
                      FloaterRecord* target, bool picture)
{
    // Every tile names a tile block of the file before any is read.
    for (int32_t i = 0; i < int32_t(head.rows) * head.columns; ++i)
        if (table[i] <= 0 || !library_block_in_range(file, table[i]))
            return false;
    std::unique_ptr<uint32_t[]> tile(new (std::nothrow) uint32_t[kLibraryTileSide * kLibraryTileSide]);
    if (!tile) {
        alert_message(kLibraryAlertNoTileBuffer);
        return false;
    }
    // The tiles are read where the page cache holds them when the file can be
    // mapped, each from its block as read_tile_block would bring it.
    PlatMappedView* view = nullptr;
    if (OktMapForReading(file->pb.refNum, 0, int64_t(file->header.block_count) * kLibraryBlockSize, &view) !=
        kOktNoErr)
        view = nullptr;
    // Gives the pixels of a block, either inside the view or in the one shared buffer. In the
    // second case the next call overwrites them, so each tile must be put away before another is
    // fetched.
    const auto tile_source = [&](int32_t block) -> const uint32_t* {
        if (view != nullptr)
            return reinterpret_cast<const uint32_t*>(plat_mapped_view_bytes(view) +
                                                     library_file_position(block, 0));
        read_tile_block(file, block, tile.get());
        return tile.get();
    };
    const int32_t top = picture ? 0 : target->content_v, left = picture ? 0 : target->content_h;
    // Where the item starts at a grid tile's corner, the grid tiles its rows
    // cover are taken without being filled first: every element is put below.
    const bool claim = left == 0 && top % kTileSide == 0;
    bool direct = false; // the band's grid tiles were all claimed: tiles go straight into them
    for (int32_t j = 0; j < head.rows; ++j) {
        const int32_t y = top + j * kLibraryTileSide;
        const int32_t tile_rows = std::min(kLibraryTileSide, head.height - j * kLibraryTileSide);
        // Claiming happens once for each row of grid tiles, at the library row that starts it; the
        // library rows below it in the same grid row reuse the result in `direct`.
        if (claim && y % kTileSide == 0) {
            const int32_t band_rows = std::min<int32_t>(kTileSide, head.height - j * kLibraryTileSide);
            // The number of grid tiles across, rounded up. If fewer were claimed, the whole band
            // goes through tile_grid_put_row, so a partly claimed band is still filled completely.
            const int32_t needed = (head.width + kTileSide - 1) / kTileSide;
            direct = tile_grid_claim_band(&target->color_plane, int16_t(y), head.width, int16_t(band_rows)) ==
                     needed;
        }
        for (int32_t k = 0; k < head.columns; ++k) {
            const uint32_t* source = tile_source(table[j * head.columns + k]);
            const int32_t x = left + k * kLibraryTileSide;
            const int32_t tile_columns = std::min(kLibraryTileSide, head.width - k * kLibraryTileSide);
            if (direct && put_tile_in_grid(&target->color_plane, y, x, tile_rows, tile_columns, source))
                continue;
            for (int32_t r = 0; r < tile_rows; ++r)
                tile_grid_put_row(&target->color_plane, int16_t(y + r), int16_t(x), int16_t(tile_columns),
                                  source + r * kLibraryTileSide);
        }
    }
    // A file cut short under the view read as zeros: the item is not trusted.
    const bool cut_short = view != nullptr && plat_mapped_view_damaged(view);
    // The damage test above has to be made while the view still exists, and the view may go only
    // after the last tile was copied, because `source` points into it.
    plat_unmap_read(view);
    return !cut_short;
}

// Prepares the reduced forms that patterns and nozzles need; other files skip it. It must run
// after the pixels and attributes are in place. A failure here does not fail the load: the item
// comes back without them.
void build_item_pyramid(const PortfolioFile* file, FloaterRecord* result)
{
    const uint32_t type = file->header.file_type;
    if (type != kLibraryFileTypePatterns && type != kLibraryFileTypeNozzles)
        return;
    if (result->nozzle_grid == nullptr)
        result->nozzle_grid = new (std::nothrow) NozzleGrid;
    if (result->nozzle_grid == nullptr)
        return;
    if (const OktCursor* watch = OktGetCursor(kOktWatchCursor))
        OktSetCursor(watch);
    // A pattern is treated as a grid of a single item, a nozzle as the columns by rows that
    // apply_layer_attributes worked out.
    if (type == kLibraryFileTypePatterns) {
        if (result->nozzle_grid->Build(result, 0, 1, 1))
            result->nozzle_grid->BuildItem(nullptr, 0);
        return;
    }
    if (result->nozzle_grid->Build(result, 1, g_current_nozzle.columns, g_current_nozzle.rows))
        result->nozzle_grid->BuildAllItems(nullptr);
}

// The paths of the record's 'QWKT' record into the result's list, moved by `offset`.
void read_item_paths(PortfolioFile* file, const LibraryFloaterRecord& head, FloaterRecord* result,
                     FixedPoint offset)
{
    // Paths are optional on loading: with no address, an unreadable record or one of another type,
    // the item is returned without them.
    if (head.paths.block == -1)
        return;
    uint32_t type = 0;
    OwnedHandle resource(read_library_floater(file, head.paths, &type));
    if (resource && type == kRecordTypePaths && read_path_library_item(&result->paths, resource.get()))
        apply_path_transforms(&result->paths, offset);
}

// The record at `address` with its head and table checked; null when it is not a sound 'FLOT' record.
OwnedHandle read_sound_floater(PortfolioFile* file, RecordAddress address, LibraryFloaterRecord* head)
{
    uint32_t type = 0;
    OwnedHandle payload(read_library_floater(file, address, &type));
    if (!payload || type != kRecordTypeFloater || OktGetHandleSize(payload.get()) < kLibraryFloaterRecordSize)
        return nullptr;
    std::memcpy(head, *payload, sizeof *head);
    const int64_t table_bytes = library_floater_table_bytes(*head);
    // The payload may be longer than head and table together, but not shorter, so every table
    // entry the counts promise can be read.
    if (table_bytes < 0 || kLibraryFloaterRecordSize + table_bytes > OktGetHandleSize(payload.get()))
        return nullptr;
    return payload;
}

// The records one load or delete has reached: a record met twice is a
// circle (or a shared member) that a sound file never has.
struct ItemWalk {
    std::vector<RecordAddress> seen;
    bool first_visit(RecordAddress address)
    {
        // One list serves the whole recursion. If group A lists B and B lists A, the second visit
        // to A is refused instead of recursing for ever.
        if (std::find(seen.begin(), seen.end(), address) != seen.end())
            return false;
        seen.push_back(address);
        return true;
    }
};

LoadedLibraryItem load_at(PortfolioFile* file, RecordAddress address, bool at_origin, int16_t depth,
                          bool as_layer, const OktPoint* point, int16_t nesting, ItemWalk* walk)
{
    // `nesting` counts the recursion from 0 and is what the limit applies to; `depth` starts at
    // the caller's value and is only stored in the result.
    if (nesting > kLibraryFloaterMaxDepth || !walk->first_visit(address))
        return {};
    LibraryFloaterRecord head;
    OwnedHandle payload = read_sound_floater(file, address, &head);
    if (!payload)
        return {};
    if ((head.flags & kFloaterFlagGroup) != 0) {
        // A group is returned as a layer whatever as_layer says, so a caller who asked for a
        // picture must be ready to get a group.
        FloaterRecord* group = new_group_floater();
        if (group == nullptr)
            return {};
        group->selected = 0;
        group->expanded = 0;
        copy_counted_name(group->name, head.name, kLibraryFloaterNameMax);
        const auto* table = reinterpret_cast<const int32_t*>(*payload + kLibraryFloaterRecordSize);
        OktRect bounds{};
        for (int32_t i = 0; i < head.rows; ++i) {
            // Members are loaded as layers at their stored positions, never at the origin, with
            // the same point added to each; this keeps their places relative to one another.
            LoadedLibraryItem member = load_at(file, RecordAddress{table[2 * i], table[2 * i + 1]}, false,
                                               int16_t(depth + 1), true, point, int16_t(nesting + 1), walk);
            // One member that cannot be loaded fails the whole group, so no incomplete group is
            // ever returned.
            if (member.layer == nullptr) {
                free_load_target(LoadTarget{member.layer, member.picture});
                free_floater(group);
                return {};
            }
            // Inserting after the last member appends, which keeps the order of the table.
            list_insert_after(group->floaters.previous, member.layer);
            // The first member's bounds start the union, so the zero rectangle set above never
            // takes part in it. Members spanning columns 30 to 80 and 100 to 150 give a group from
            // 30 to 150. The height and width stored in the record are not used.
            if (i == 0)
                bounds = member.layer->bounds;
            else
                OktUnionRect(&bounds, &member.layer->bounds, &bounds);
        }
        group->bounds = bounds;
        group->h = bounds.left;
        group->v = bounds.top;
        group->depth = depth;
        read_item_paths(file, head, group, FixedPoint{0, 0});
        return {group, nullptr};
    }
    if (head.height <= 0 || head.width <= 0)
        return {};
    LoadTarget target;
    if (!make_load_target(head, at_origin, as_layer, point, &target))
        return {};
    FloaterRecord* result = target.pixels();
    // The attributes come first, so a nozzle record with an impossible item size is refused before
    // any pixels are read.
    if (!apply_layer_attributes(file, head, result) ||
        !read_layer_tiles(file, head, reinterpret_cast<const int32_t*>(*payload + kLibraryFloaterRecordSize),
                          result, target.picture != nullptr)) {
        free_load_target(target);
        return {};
    }
    copy_counted_name(result->name, head.name, kLibraryFloaterNameMax);
    // A layer placed at its origin gets its paths back at its top-left corner.
    const FixedPoint path_offset = as_layer && at_origin ? FixedPoint{int32_t(result->bounds.left) * 65536,
                                                                      int32_t(result->bounds.top) * 65536}
                                                         : FixedPoint{0, 0};
    read_item_paths(file, head, result, path_offset);
    result->depth = depth;
    build_item_pyramid(file, result);
    return {target.layer, target.picture};
}

} // namespace

LoadedLibraryItem load_library_floater(PortfolioFile* file, RecordAddress address, bool at_origin,
                                       int16_t depth, bool as_layer, const OktPoint* point)
{
    if (file == nullptr)
        return {};
    // The list of visited records lasts for one call, so the same item can be loaded any number of
    // times by separate calls.
    ItemWalk walk;
    return load_at(file, address, at_origin, depth, as_layer, point, 0, &walk);
}

// ---- deleting ----------------------------------------------------------------------------

namespace {

// Frees a record with all it refers to, from the inside out: members or tiles, then paths and
// thumbnail, then the record itself. The payload is a copy in memory, so its table stays readable
// while the records in the file are being freed.
bool delete_floater_at_depth(PortfolioFile* file, RecordAddress address, bool top_level, int16_t depth,
                             ItemWalk* walk)
{
    if (depth > kLibraryFloaterMaxDepth || !walk->first_visit(address))
        return false;
    LibraryFloaterRecord head;
    OwnedHandle payload = read_sound_floater(file, address, &head);
    // Nothing is freed for a record that fails the check, since its table cannot be relied on to
    // name blocks that belong to it.
    if (!payload)
        return false;
    const auto* table = reinterpret_cast<const int32_t*>(*payload + kLibraryFloaterRecordSize);
    if ((head.flags & kFloaterFlagGroup) != 0) {
        // The members' results are not looked at, so one that is damaged or already visited does
        // not keep the others, or the group itself, from being deleted.
        for (int32_t i = 0; i < head.rows; ++i)
            delete_floater_at_depth(file, RecordAddress{table[2 * i], table[2 * i + 1]}, false,
                                    int16_t(depth + 1), walk);
    } else {
        for (int32_t i = 0; i < int32_t(head.rows) * head.columns; ++i)
            free_block(file, table[i]);
    }
    for (const RecordAddress& attached : {head.paths, head.thumbnail, head.reserved_address})
        if (attached.block != -1)
            free_record(file, attached);
    // If the record itself cannot be freed the count is left alone, as the item's record is still
    // there.
    if (!free_record(file, address))
        return false;
    if (top_level) {
        // The count never goes below zero, even if the file's header gave fewer items than it
        // holds.
        if (file->header.item_count > 0)
            --file->header.item_count;
        portfolio_file_write_header(file);
    }
    return true;
}

} // namespace

// With top_level false neither the item count nor the header on disk is touched here; undo uses
// this for members, and the header is written later by the top-level store.
bool delete_library_floater(PortfolioFile* file, RecordAddress address, bool top_level)
{
    if (file == nullptr)
        return false;
    ItemWalk walk;
    return delete_floater_at_depth(file, address, top_level, 0, &walk);
}

// Deletes by exact name. The item is a top-level one, so its count is lowered and the header
// written. False when no item has the name or the deletion fails.
bool remove_library_item(PortfolioFile* file, const uint8_t* name)
{
    RecordAddress address;
    if (!find_library_item_address(file, name, &address))
        return false;
    return delete_library_floater(file, address, true);
}

bool delete_library_item(PortfolioFile* file, const uint8_t* name)
{
    OktHandle item = find_library_item(file, name);
    if (item == nullptr)
        return false;
    OktDisposeHandle(item);
    return true;
}
