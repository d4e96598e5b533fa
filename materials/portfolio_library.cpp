// The portfolio library: the open 'PICD' file, its name forms, the item
// body's head, a played-back item stored into its library, and the Image
// List's glue.
#include "materials/portfolio_library.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "materials/library_body.h"
#include "materials/library_dialog.h"
#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/library_item_store.h"
#include "materials/library_kinds.h"
#include "materials/library_lookup.h"
#include "materials/portfolio_library_internal.h"
#include "palettes/list_library_services.h"
#include "platform/okt_files.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "script/token_payload.h"
#include "shell/alerts.h"
#include "toolkit/be_io.h"
#include "toolkit/recorded_paths.h"

// Keeps the one open image library and converts its items between stored records, script bodies
// and Image List entries. Opening a library replaces the shared state and drops the chosen item's
// address; the choice is then recorded as a token under an alias name. Playback turns the alias
// back into a file name, looks for the item and, if it is missing, rebuilds it from the body and
// stores it. Stores into the current library end by refreshing the list.
PortfolioLibraryState g_portfolio_library;

namespace {

// Copies a Pascal string with its length byte. The target needs room for the source's length plus
// one; memmove allows the two to overlap.
void portfolio_copy(uint8_t* to, const uint8_t* from)
{
    std::memmove(to, from, size_t(from[0]) + 1);
}

} // namespace

// ---- The body head

void encode_portfolio_body_head(const PortfolioBodyHead& head, uint8_t out[kPortfolioBodyHeadBytes])
{
    std::memset(out, 0, kPortfolioBodyHeadBytes);
    // The order here is the stored format: word i lands at byte 4 * i, so opacity, word 5, is at
    // byte 20. decode_portfolio_body_head reads the same offsets, so the two must change together.
    const int32_t words[8] = {
        head.height,       head.width,   head.mask_first,          head.mask_second,
        head.third_switch, head.opacity, int32_t(head.attributes), head.composite_method};
    for (int i = 0; i < 8; ++i)
        store_be32(out + 4 * i, uint32_t(words[i]));
}

bool decode_portfolio_body_head(const uint8_t* body, size_t size, PortfolioBodyHead* head)
{
    // The length is checked before any word is loaded, so a short body is never read past its end.
    if (body == nullptr || size < size_t(kPortfolioBodyHeadBytes) || size > size_t(kLibraryBodySizeLimit))
        return false;
    // Read into a local first, so that a body refused by the later checks does not touch the
    // caller's head.
    PortfolioBodyHead read;
    read.height = int32_t(load_be32(body));
    read.width = int32_t(load_be32(body + 4));
    read.mask_first = int32_t(load_be32(body + 8));
    read.mask_second = int32_t(load_be32(body + 12));
    read.third_switch = int32_t(load_be32(body + 16));
    read.opacity = int32_t(load_be32(body + 20));
    read.attributes = load_be32(body + 24);
    read.composite_method = int32_t(load_be32(body + 28));
    if (read.height < 1 || read.width < 1 || read.height > kPictureMaxSide || read.width > kPictureMaxSide)
        return false;
    // The size must match exactly: a 10 by 20 picture needs 96 + 800 = 896 bytes. This is what
    // lets the rows be read later by height and width alone.
    if (uint64_t(size) !=
        uint64_t(kPortfolioBodyHeadBytes) + uint64_t(read.height) * uint64_t(read.width) * 4u)
        return false;
    *head = read;
    return true;
}

// ---- Names

void portfolio_name_for_recording(const uint8_t* name, uint8_t* out)
{
    // The alias routine works in place on out, so the name is copied there first and the caller's
    // string stays unchanged. The result can be longer than the input; callers here pass 256
    // bytes.
    portfolio_copy(out, name);
    library_alias_for_recording(out, kPortfolioRecordedNameString, kPortfolioDefaultNameString);
}

void portfolio_name_for_playback(const uint8_t* name, uint8_t* out)
{
    portfolio_copy(out, name);
    library_alias_for_playback(out, kPortfolioRecordedNameString, kPortfolioDefaultNameString,
                               kPortfolioLibraryFileType);
}

// ---- Module state

PortfolioFile* current_portfolio_library()
{
    return g_portfolio_library.file;
}
const uint8_t* portfolio_library_name()
{
    return g_portfolio_library.name;
}
int16_t portfolio_library_volume()
{
    return g_portfolio_library.volume;
}
int32_t portfolio_library_folder()
{
    return g_portfolio_library.folder;
}
const uint8_t* current_portfolio_item_name()
{
    return g_portfolio_library.item_name;
}

// ---- Opening and choosing

bool open_portfolio_library_file(const uint8_t* name, int16_t volume, int32_t folder)
{
    if (!open_library_file_into(g_portfolio_library, name, volume, folder, kPortfolioLibraryFileType))
        return false;
    // The old address refers to a record in the file just replaced and would mean nothing in the
    // new one.
    g_portfolio_library.item_address = kNoRecordAddress;
    // Registers the function and not the file pointer, so a later library switch is seen without
    // registering again.
    register_open_block_library(kLibraryKindPortfolio, current_portfolio_library);
    return true;
}

void open_image_library()
{
    int16_t volume = 0;
    int32_t folder = 0;
    uint8_t name[256] = {};
    // The choice is recorded only after the dialog was accepted and the file opened. The list
    // below is refreshed in every case, cancel included.
    if (open_library_dialog(kPortfolioLibraryKind, &volume, &folder, name) &&
        open_portfolio_library_file(name, volume, folder))
        select_portfolio_library(name);
    refresh_portfolio_list();
}

void record_portfolio_change(Session* session, const uint8_t* name)
{
    uint8_t recorded[256] = {};
    portfolio_name_for_recording(name, recorded);
    ScriptTokenSink sink(session);
    // Measured on the aliased name, because that is the string written to the token and its length
    // can differ from the given one.
    const auto length = int32_t(kScriptTokenHeaderSize + counted_string_stored_size(recorded[0]));
    (void)(sink.header(kPortfolioChangeToken, 0, length) && sink.counted(recorded));
}

// Only records the choice; the library must already have been opened by the caller.
void select_portfolio_library(const uint8_t* name)
{
    record_portfolio_change(nullptr, name);
}

// With no library open nothing is written to the session.
void record_portfolio_to(Session* session)
{
    if (g_portfolio_library.file != nullptr)
        record_portfolio_change(session, g_portfolio_library.name);
}

// Acts only while the open library lies in the legacy folder. It then opens the default library
// from the program folder, and the list is refreshed only if that succeeds.
void reopen_default_portfolio_library()
{
    if (!library_open_in_legacy_folder(g_portfolio_library))
        return;
    uint8_t name[256] = {};
    OktGetIndString(name, 3, kPortfolioDefaultNameString);
    if (open_portfolio_library_file(name, program_folder.volume, program_folder.dirID))
        refresh_portfolio_list();
}

// Name and address are set together, and only from a floater record, so after a failed read the
// previous choice stays whole.
void load_portfolio_item_name(const RecordAddress& address)
{
    PortfolioLibraryState& state = g_portfolio_library;
    if (state.file == nullptr)
        return;
    uint32_t type = 0;
    OktHandle record = read_library_floater(state.file, address, &type);
    if (record == nullptr)
        return;
    // The size is checked before the cast, since a shorter record would be read past its end.
    if (type == kRecordTypeFloater && OktGetHandleSize(record) >= kLibraryFloaterRecordSize) {
        library_item_name(*reinterpret_cast<const LibraryFloaterRecord*>(*record), state.item_name);
        state.item_address = address;
    }
    OktDisposeHandle(record);
}

// ---- Storing a played-back item

bool load_portfolio_item_from_library(bool check, const uint8_t* library, int16_t volume, int32_t folder,
                                      const uint8_t* item, const uint8_t* body, size_t body_size)
{
    PortfolioLibraryState& state = g_portfolio_library;
    // Applies to a check and to a store alike: a missing library name or an empty or overlong item
    // name is refused before a file is opened.
    if (library == nullptr || item == nullptr || item[0] == 0 || item[0] > kLibraryFloaterNameMax)
        return false;
    uint8_t file_name[256] = {};
    portfolio_name_for_playback(library, file_name);
    // A body that cannot be stored opens and creates nothing.
    PortfolioBodyHead head;
    // head is filled only when storing. A check returns before the first use of head below, so it
    // can pass a null body.
    if (!check && !decode_portfolio_body_head(body, body_size, &head))
        return false;
    PlaybackLibrary handle;
    if (!handle.open(library, file_name, volume, folder,
                     library_file_if_open_as(state, file_name, volume, folder),
                     check ? 0 : kPortfolioLibraryFileType))
        return false;
    RecordAddress address = kNoRecordAddress;
    // An item already under this name counts as success and is not compared with the body or
    // overwritten, so playing the same token twice stores it once.
    if (find_library_item_address(handle.file(), item, &address))
        return true;
    if (check)
        return false;
    FloaterRecord* layer =
        layer_from_body_rows(body, body_size, kPortfolioBodyHeadBytes, head.height, head.width);
    if (layer == nullptr) {
        (void)alert_message(kPortfolioNoMemoryMessage);
        return false;
    }
    // Any nonzero word becomes 1, so a body holding 5 still gives a plain on switch.
    layer->mask_in_use = head.mask_first != 0 ? 1 : 0;
    layer->mask_inverted = head.mask_second != 0 ? 1 : 0;
    layer->background_masking_on = head.third_switch != 0 ? 1 : 0;
    layer->opacity = uint16_t(head.opacity);
    layer->flags = head.attributes;
    layer->composite_method = int16_t(head.composite_method);
    RecordAddress stored = kNoRecordAddress;
    const bool written = write_library_floater(handle.file(), layer, item, true, 0, 0, &stored);
    // The layer is needed only for the write and is released whether or not that succeeded.
    release_floater(layer);
    // A library opened just for this call is not the one the list shows, so only a store into one
    // already open needs a refresh.
    if (written && !handle.opened_here())
        refresh_portfolio_list();
    return written;
}

// ---- The Image List's library

std::vector<PortfolioLayerEntry> portfolio_layer_entries()
{
    std::vector<PortfolioLayerEntry> entries;
    PortfolioFile* file = g_portfolio_library.file;
    for_each_top_level_item(file, [&](const LibraryFloaterRecord& head, const RecordAddress& address) {
        PortfolioLayerEntry entry;
        library_item_name(head, entry.name);
        // The record address is split over two fields of the entry: the block here, the offset in
        // second_value.
        entry.record_address = address.block;
        entry.second_value = address.offset;
        uint32_t preview_type = 0;
        OktHandle preview = read_library_floater(file, head.thumbnail, &preview_type);
        // An item whose preview cannot be read is still listed, with an empty preview and the
        // entry's default flags.
        if (preview != nullptr) {
            entry.flags = kFloaterFlagTopLevel;
            entry.preview_type = preview_type;
            // The record comes in machine words; the list reads the
            // picture's words as the file stores them, big-endian.
            const auto words = size_t(OktGetHandleSize(preview)) / 4;
            // Whole words only: a 10-byte record gives 2 words, 8 bytes. The word 0x00112233 is
            // stored as the bytes 00 11 22 33.
            const auto* from = reinterpret_cast<const uint32_t*>(*preview);
            entry.preview.resize(words * 4);
            for (size_t i = 0; i < words; ++i)
                store_be32(entry.preview.data() + 4 * i, from[i]);
            OktDisposeHandle(preview);
        }
        entries.push_back(std::move(entry));
        return true;
    });
    return entries;
}

// Stores a layer in the current library through the longer overload. Returns 0 when written and -1
// for a missing or read-only library, a null argument, an empty name or a failed write.
int16_t write_library_floater(FloaterRecord* floater, const uint8_t* name)
{
    PortfolioFile* file = g_portfolio_library.file;
    if (file == nullptr || file->read_only != 0 || floater == nullptr || name == nullptr || name[0] == 0)
        return -1;
    uint8_t stored_name[32] = {};
    // A long name is cut instead of refused. kLibraryFloaterNameMax must stay at 31 or less,
    // because the buffer holds the length byte and 31 characters.
    stored_name[0] = std::min<uint8_t>(name[0], kLibraryFloaterNameMax);
    std::memcpy(stored_name + 1, name + 1, stored_name[0]);
    RecordAddress address = kNoRecordAddress;
    if (!write_library_floater(file, floater, stored_name, true, 0, 0, &address))
        return -1;
    refresh_portfolio_list();
    return 0;
}

void rebuild_portfolio_list()
{
    refresh_portfolio_list();
}

int16_t portfolio_list_page_step(int16_t visible_items, int16_t maximum)
{
    // With 5 visible and a maximum of 6 the step is min(5, 3) = 3. With a maximum of 3 half is 1,
    // and the lower bound raises it to 2.
    return int16_t(std::max<int32_t>(2, std::min<int32_t>(visible_items, maximum / 2)));
}
