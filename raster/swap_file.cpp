#include "raster/swap_file.h"

#include "raster/swap_file_internal.h"
#include "raster/undo/undo_record.h"
#include "shell/alerts.h"
#include "shell/general_prefs.h"

#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "platform/plat_file.h"
#include "platform/plat_scratch_file.h"
#include "platform/plat_vm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Room for a 255-character folder, a 255-character name and the NUL.
constexpr size_t kSwapPathSize = 512;

// The swap folder joined with the swap file's name, the prefix of the file's
// own unique name; false when the name is not a plain name.
bool swap_file_prefix(char (&path)[kSwapPathSize])
{
    char name[256];
    uint8_t counted[256];
    OktGetIndString(counted, kSwapNameList, kSwapNameIndex);
    OktPascalToC(counted, name);
    OktPascalToC(general_prefs().swap_folder, path);
    if (!swap_name_is_plain(name))
        return false;
    std::strcat(path, name);
    return true;
}

// The program cannot run without its swap file: tell the user which path
// failed, then quit (a plain exit until the framework's shutdown exists).
[[noreturn]] void swap_file_fatal(const char* path)
{
    uint8_t counted[256];
    const size_t length = std::min<size_t>(std::strlen(path), 255);
    counted[0] = uint8_t(length);
    std::memcpy(counted + 1, path, length);
    set_alert_param(3, counted);
    alert_message(kAlertSwapCannotCreate);
    std::exit(EXIT_FAILURE);
}

// First free index from 1 below both the slot count and the map capacity, or 0.
int16_t find_free_swap_slot(const SwapFileState& state)
{
    const int16_t end = std::min(state.swap_slots, state.slot_map_capacity);
    for (int16_t i = 1; i < end; ++i) {
        if (state.slot_map[i] == 0)
            return i;
    }
    return 0;
}

// After a failed lengthening the slot count follows the file's real length.
void recount_swap_slots(SwapFileState& state, int16_t previous)
{
    uint64_t length = 0;
    if (plat_file_size(state.fd, length) != 0) {
        state.swap_slots = previous;
        return;
    }
    state.swap_slots = int16_t(length / state.slot_size);
}

bool grow_slot_map(SwapFileState& state, int32_t count)
{
    if (count <= state.slot_map_capacity)
        return true;
    const int32_t capacity = std::max(count * 3 / 2, 2 * int32_t(state.slot_map_capacity));
    auto* map = reinterpret_cast<uint8_t*>(OktNewPtrClear(capacity));
    if (map == nullptr)
        return false;
    if (state.slot_map != nullptr)
        std::memcpy(map, state.slot_map, size_t(state.slot_map_capacity));
    OktDisposePtr(state.slot_map);
    state.slot_map = map;
    state.slot_map_capacity = int16_t(capacity);
    return true;
}

} // namespace

bool swap_name_is_plain(const char* name)
{
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return false;
    return std::strpbrk(name, "/\\") == nullptr;
}

uint32_t swap_slot_size_for(uint32_t sector)
{
    if (sector == 0)
        return 0;
    const uint64_t size = (uint64_t(kTileBytes) + sector - 1) / sector * sector;
    return size <= uint64_t(kSwapFileLimit) ? uint32_t(size) : 0;
}

SwapFileState& swap_state()
{
    static SwapFileState state;
    return state;
}

bool init_swap_slot_map()
{
    SwapFileState& state = swap_state();
    free_swap_slot_map();
    state.slot_map = reinterpret_cast<uint8_t*>(OktNewPtrClear(kSwapSlotMapInitial));
    if (state.slot_map == nullptr)
        return false;
    state.slot_map_capacity = kSwapSlotMapInitial;
    return true;
}

void free_swap_slot_map()
{
    SwapFileState& state = swap_state();
    OktDisposePtr(state.slot_map);
    state.slot_map = nullptr;
    state.slot_map_capacity = 0;
}

bool open_swap_file(uint8_t prepare_only)
{
    SwapFileState& state = swap_state();
    char prefix[kSwapPathSize];
    const bool named = swap_file_prefix(prefix);
    init_swap_io_events();

    // The file is used through the page cache, not with direct I/O, so the
    // unit that matters is the page: slots are whole pages, whatever block
    // size the file system reports.
    state.sector_size = uint32_t(plat_vm_page_size());
    state.slot_size = swap_slot_size_for(state.sector_size);
    if (prepare_only)
        return named;

    // No file of an earlier run is removed: each run's file has a name of its
    // own and no directory entry after creation, so anything in the folder
    // under the swap file's name belongs to someone else.
    int fd = -1;
    if (!named || plat_scratch_file_create(prefix, fd) != 0)
        swap_file_fatal(prefix);
    if (state.fd >= 0)
        (void)plat_file_close(state.fd);
    state.fd = fd;
    if (state.slot_map != nullptr)
        std::memset(state.slot_map, 0, size_t(state.slot_map_capacity));
    state.swap_open = 1;
    state.swap_slots = 1;
    state.write_failing = 0;
    return true;
}

void close_swap_file()
{
    SwapFileState& state = swap_state();
    wait_all_tile_reads();
    if (state.fd >= 0)
        (void)plat_file_close(state.fd);
    state.fd = -1;
    state.swap_open = 0;
    state.swap_slots = 0;
}

bool take_swap_slot(TileCell* cell)
{
    SwapFileState& state = swap_state();
    for (;;) {
        if (const int16_t index = find_free_swap_slot(state)) {
            cell->swap_offset = uint32_t(index) * state.slot_size;
            cell->flags |= CELL_HAS_SWAP;
            state.slot_map[index] = 1;
            return true;
        }
        if (!grow_swap_file(int16_t(state.swap_slots + kSwapGrowth - 1)))
            return false;
    }
}

bool alloc_swap_slot(TileCell* cell)
{
    while (!take_swap_slot(cell)) {
        if (!undo_discard_oldest())
            return false;
    }
    return true;
}

bool grow_swap_file(int16_t count)
{
    SwapFileState& state = swap_state();
    const int32_t wanted = int32_t(count) + 1;
    if (wanted <= state.swap_slots)
        return true;
    if (!state.swap_open && !open_swap_file(0))
        return false;
    const int16_t previous = state.swap_slots;
    // Offsets are 32-bit: a file past 2^31 - 1 bytes fails as a full disk does.
    if (int64_t(wanted) * state.slot_size > kSwapFileLimit) {
        recount_swap_slots(state, previous);
        return false;
    }
    if (!grow_slot_map(state, wanted))
        return false;
    state.swap_slots = int16_t(wanted);
    if (plat_file_reserve(state.fd, uint64_t(wanted) * state.slot_size) != 0) {
        recount_swap_slots(state, previous);
        return false;
    }
    return true;
}

void free_swap_slot(TileCell* cell)
{
    if ((cell->flags & CELL_HAS_SWAP) == 0)
        return;
    SwapFileState& state = swap_state();
    cell->flags &= ~CELL_HAS_SWAP;
    const uint32_t index = cell->swap_offset / state.slot_size;
    if (index >= 1 && index < uint32_t(state.slot_map_capacity))
        state.slot_map[index] = 0;
    cell->swap_offset = 0;
}

bool read_tile_from_swap(TileSlotHandle slot, uint32_t offset)
{
    if (slot == nullptr || offset == 0)
        return false;
    SwapFileState& state = swap_state();
    size_t got = 0;
    const int error = plat_file_read_at(state.fd, tile_slot_of(slot)->data, state.slot_size, offset, got);
    // Past the end a read succeeds with fewer bytes; the tile is not there either.
    if (error != 0 || got != state.slot_size) {
        state.swap_error = 1;
        return false;
    }
    return true;
}

bool write_tile_slot_to_swap(TileSlotHandle slot, uint32_t offset)
{
    if (slot == nullptr || offset == 0)
        return false;
    SwapFileState& state = swap_state();
    if (plat_file_write_at(state.fd, tile_slot_of(slot)->data, state.slot_size, offset) != 0) {
        // A run of failed writes is one failure, reported once: a device
        // that keeps refusing would otherwise raise the error again on every
        // retry, and the main loop would show it on every idle pass.
        if (state.write_failing == 0)
            state.swap_error = 1;
        state.write_failing = 1;
        return false;
    }
    state.write_failing = 0;
    return true;
}

bool swap_file_is_open()
{
    return swap_state().swap_open != 0;
}

void set_swap_file_open(bool open)
{
    swap_state().swap_open = open ? 1 : 0;
}

bool swap_error_flag()
{
    return swap_state().swap_error != 0;
}

void set_swap_error_flag(bool error)
{
    swap_state().swap_error = error ? 1 : 0;
}

uint32_t swap_slot_size()
{
    return swap_state().slot_size;
}

uint32_t swap_sector_size()
{
    return swap_state().sector_size;
}

int16_t swap_slot_count()
{
    return swap_state().swap_slots;
}

bool swap_write_failing()
{
    return swap_state().write_failing != 0;
}

bool swap_overlapped()
{
    return swap_state().overlapped != 0;
}
