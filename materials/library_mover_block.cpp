// materials/library_mover_block.cpp: the mover's operations on
// block-structured libraries: an item's record tree (its 'FLOT' record,
// thumbnail and paths records, a layer's tile blocks, a group's members) is
// copied record by record into the other file.
#include "materials/library_mover.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "materials/library_floater.h"
#include "platform/okt_memory.h"
#include "shell/alerts.h"

namespace {

// What one copy wrote into the target, so that a failure takes it all back.
struct MoverTreeUndo {
    // Each entry is the root of a whole copied tree, so it is removed with delete_library_floater
    // rather than free_record, which takes a single record.
    std::vector<RecordAddress> members; // copied member trees
    std::vector<int32_t> blocks;        // tile blocks taken
    std::vector<RecordAddress> records; // thumbnail and paths records
};

// Covers one level of the tree only. A member whose copy failed has already taken back its own
// part and is not listed, so nothing is freed twice.
void mover_undo_tree(PortfolioFile* target, const MoverTreeUndo& undo)
{
    for (const RecordAddress& member : undo.members)
        (void)delete_library_floater(target, member, false);
    for (int32_t block : undo.blocks)
        (void)free_block(target, block);
    for (const RecordAddress& record : undo.records)
        (void)free_record(target, record);
}

// Copies one attribute record (thumbnail or paths) of the source into the
// target; false when it cannot be read or stored.
bool mover_copy_attr_record(PortfolioFile* source, PortfolioFile* target, RecordAddress* address,
                            uint32_t expected_type, MoverTreeUndo* undo)
{
    // Block -1 means the item has no such record, which counts as success and leaves the address
    // at -1.
    if (address->block == -1)
        return true;
    uint32_t type = 0;
    OktHandle payload = read_library_floater(source, *address, &type);
    if (!payload)
        return false;
    const int32_t length = OktGetHandleSize(payload);
    RecordAddress added = kNoRecordAddress;
    // A record of another type is not stored; `added` then stays at -1 and the copy fails below,
    // after the payload is released.
    if (type == expected_type)
        add_attr_record(target, *payload, length, &added, expected_type);
    OktDisposeHandle(payload);
    if (added.block == -1)
        return false;
    undo->records.push_back(added);
    *address = added;
    return true;
}

// The tiles of a layer record, row by row, each into a block of the target.
bool mover_copy_tiles(PortfolioFile* source, PortfolioFile* target, int32_t* table, int32_t count,
                      MoverTreeUndo* undo)
{
    if (count == 0)
        return true;
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kLibraryTileBytes]);
    // The room for all the tiles is asked for at once, so that a target without it fails before
    // the first tile is copied.
    if (!buffer || !reserve_free_blocks(target, count))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        if (!read_tile_block(source, table[i], buffer.get()))
            return false;
        const int32_t block = allocate_blocks(target, 1);
        if (block == -1)
            return false;
        // Noted before the write, so that a block whose write fails is given back too.
        undo->blocks.push_back(block);
        if (!write_tile_block(target, block, buffer.get()))
            return false;
        // The source block number has been used by now and gives way to the target's, in the table
        // that is stored with the record.
        table[i] = block;
    }
    return true;
}

// Works from the leaves up: thumbnail, paths, and members or tiles are stored first, and the
// record that names them last, once its addresses are those of the target. `depth` bounds the
// recursion, which also ends a group that contains itself. Alerts are raised only at depth 0, so a
// failure deep in a group shows one message, not one per level.
RecordAddress mover_copy_tree(PortfolioFile* source, PortfolioFile* target, RecordAddress address,
                              bool top_level, int depth)
{
    if (depth > kLibraryFloaterMaxDepth)
        return kNoRecordAddress;
    uint32_t type = 0;
    OktHandle payload = read_library_floater(source, address, &type);
    if (!payload)
        return kNoRecordAddress;
    const int32_t length = OktGetHandleSize(payload);
    LibraryFloaterRecord head;
    // `head` is filled only when the record is long enough to hold it; -1 marks a short one. The
    // check below also requires the whole table to lie inside the record.
    const int64_t table_bytes =
        length >= kLibraryFloaterRecordSize
            ? (std::memcpy(&head, *payload, sizeof head), library_floater_table_bytes(head))
            : -1;
    if (type != kRecordTypeFloater || table_bytes < 0 || kLibraryFloaterRecordSize + table_bytes > length) {
        OktDisposeHandle(payload);
        if (depth == 0)
            (void)alert_message(kLibraryAlertNotStored);
        return kNoRecordAddress;
    }
    uint8_t* table = reinterpret_cast<uint8_t*>(*payload) + kLibraryFloaterRecordSize;

    MoverTreeUndo undo;
    bool ok = mover_copy_attr_record(source, target, &head.thumbnail, kRecordTypeThumbnail, &undo) &&
              mover_copy_attr_record(source, target, &head.paths, kRecordTypePaths, &undo);
    // The reserved record is never carried: its address would name a record
    // of the source file.
    head.reserved_address = kNoRecordAddress;
    if (ok && (head.flags & kFloaterFlagGroup)) {
        // For a group, `rows` is the number of members and the table holds their addresses.
        for (int32_t i = 0; ok && i < head.rows; ++i) {
            RecordAddress member;
            std::memcpy(&member, table + size_t(i) * sizeof member, sizeof member);
            const RecordAddress copied = mover_copy_tree(source, target, member, false, depth + 1);
            ok = copied.block != -1;
            if (ok) {
                undo.members.push_back(copied);
                std::memcpy(table + size_t(i) * sizeof copied, &copied, sizeof copied);
            }
        }
    } else if (ok) {
        // For a layer the table holds one block number per tile: 3 rows of 4 columns make 12
        // entries.
        const int32_t tiles = int32_t(head.rows) * head.columns;
        ok = mover_copy_tiles(source, target, reinterpret_cast<int32_t*>(table), tiles, &undo);
    }
    RecordAddress added = kNoRecordAddress;
    if (ok) {
        // The flag follows the caller's request, not the source record, so a member copied with
        // `top_level` true becomes an item of its own.
        head.flags = top_level ? (head.flags | kFloaterFlagTopLevel) : (head.flags & ~kFloaterFlagTopLevel);
        // `head` is a copy, so its new addresses and flags have to go back into the payload before
        // it is stored; the table was changed in place.
        std::memcpy(*payload, &head, sizeof head);
        add_attr_record(target, *payload, length, &added, kRecordTypeFloater);
        ok = added.block != -1;
    }
    OktDisposeHandle(payload);
    if (!ok) {
        mover_undo_tree(target, undo);
        if (depth == 0)
            (void)alert_message(kLibraryAlertNotStored);
        return kNoRecordAddress;
    }
    if (top_level) {
        // Members are copied with `top_level` false, so a group adds one to the count however many
        // it holds.
        target->header.item_count += 1;
        (void)portfolio_file_write_header(target);
    }
    return added;
}

} // namespace

RecordAddress copy_library_floater_tree(PortfolioFile* source, PortfolioFile* target, RecordAddress address,
                                        bool top_level)
{
    if (!source || !target)
        return kNoRecordAddress;
    return mover_copy_tree(source, target, address, top_level, 0);
}

bool copy_block_library_item(PortfolioFile* source, PortfolioFile* target, const uint8_t* name)
{
    if (!source || !target || source == target || target->read_only || !mover_item_name_usable(name))
        return false;
    RecordAddress from = kNoRecordAddress;
    if (!find_library_item_address(source, name, &from) || from.block == -1)
        return false;
    RecordAddress old = kNoRecordAddress;
    // The old item is looked up before the copy. Afterwards the target holds two items of this
    // name, and a search could return the new one.
    const bool replaces = find_library_item_address(target, name, &old) && old.block != -1;
    const RecordAddress copied = copy_library_floater_tree(source, target, from, true);
    if (copied.block == -1)
        return false;
    // The new item is whole in the file: only now does the old one go.
    if (replaces)
        (void)delete_library_floater(target, old, true);
    return true;
}

bool rename_block_library_item(PortfolioFile* file, const uint8_t* old_name, const uint8_t* new_name)
{
    if (!file || !mover_item_name_usable(old_name) || !mover_item_name_usable(new_name) ||
        new_name[0] > kLibraryFloaterNameMax)
        return false;
    // next_library_floater goes on from the file's present position, so without this an item
    // before it would be missed.
    rewind_library_file(file);
    for (;;) {
        uint32_t type = 0;
        RecordAddress address = kNoRecordAddress;
        int32_t length = 0;
        OktHandle payload = next_library_floater(file, &type, &address, &length);
        if (!payload)
            return false;
        LibraryFloaterRecord head;
        const int32_t size = OktGetHandleSize(payload);
        bool renamed = false, found = false;
        if (size >= kLibraryFloaterRecordSize) {
            std::memcpy(&head, *payload, sizeof head);
            // Members of groups are passed over even when their name fits. The comparison takes in
            // the count byte, so "Oak" (4 bytes compared) does not match "Oaks".
            found = (head.flags & kFloaterFlagTopLevel) && head.name[0] <= kLibraryFloaterNameMax &&
                    std::memcmp(head.name, old_name, size_t(old_name[0]) + 1) == 0;
            if (found) {
                // Clears the whole field first, so that a shorter new name leaves no bytes of the
                // old one behind it.
                std::memset(head.name, 0, sizeof head.name);
                std::memcpy(head.name, new_name, size_t(new_name[0]) + 1);
                std::memcpy(*payload, &head, sizeof head);
                renamed = write_record_data(file, address, kRecordTypeFloater, *payload, size);
            }
        }
        OktDisposeHandle(payload);
        // The first match ends the search even when its write failed; later items of the same name
        // keep it.
        if (found)
            return renamed;
    }
}
