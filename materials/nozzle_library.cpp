// The nozzle library: the open 'NOZL' file, the library nozzle loaded at the
// nozzle scale and installed as the image hose's nozzle, and its choice.
#include "materials/nozzle_library.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "layers/floater_lifecycle.h"
#include "materials/library_dialog.h"
#include "materials/library_file.h"
#include "materials/library_floater.h"
#include "materials/library_item_store.h"
#include "materials/library_kinds.h"
#include "materials/nozzle_library_internal.h"
#include "media/nozzle.h"
#include "platform/okt_cursors.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "raster/tile_rows.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/dialog_slider.h"
#include "shell/menu_state.h"
#include "shell/program_folder.h"
#include "toolkit/recorded_paths.h"

// Keeps one nozzle library file and one nozzle loaded from it, and installs that nozzle in the
// image hose. A choice by cell, address or name ends in load_current_nozzle, which gets a checked
// and scaled picture from load_nozzle_picture before it drops the old one. The result is written
// twice, to g_nozzle_library and to hose_nozzle, and both point at the same picture, so releasing
// it goes through forget_library_nozzle. Choices then go to select_nozzle for recording unless the
// suppress flag is set.
NozzleLibraryState g_nozzle_library;

namespace {

// Names are counted strings: byte 0 is the length, so length + 1 bytes are copied and no
// terminator is added. A target of 256 bytes holds the longest name, and memmove allows the two
// buffers to overlap.
void nozzle_copy_name(uint8_t* to, const uint8_t* from)
{
    std::memmove(to, from, size_t(from[0]) + 1);
}

// Row callbacks of the scaling: the source picture's colour plane read from
// the top, the target's written from the top.
struct NozzleRowStream {
    FloaterRecord* record = nullptr;
    int16_t width = 0;
    // The next row to read or write. Each callback advances it by one, so rows must be asked for
    // in order from the top, and a second pass needs a new stream.
    int16_t y = 0;
};

void nozzle_read_source_row(void* context, uint32_t* row)
{
    auto* stream = static_cast<NozzleRowStream*>(context);
    (void)tile_grid_get_row(&stream->record->color_plane, stream->y++, 0, stream->width, row);
}

int16_t nozzle_write_target_row(void* context, const uint32_t* row)
{
    auto* stream = static_cast<NozzleRowStream*>(context);
    // The result is turned round here: a stored row gives 0 and a failed one gives 1.
    return tile_grid_put_row(&stream->record->color_plane, stream->y++, 0, stream->width, row) ? 0 : 1;
}

} // namespace

// ---- Module state

PortfolioFile* current_nozzle_library()
{
    return g_nozzle_library.file;
}
const uint8_t* nozzle_library_name()
{
    return g_nozzle_library.name;
}
int16_t nozzle_library_volume()
{
    return g_nozzle_library.volume;
}
int32_t nozzle_library_folder()
{
    return g_nozzle_library.folder;
}
const uint8_t* current_nozzle_name()
{
    return g_nozzle_library.nozzle_name;
}
FloaterRecord* current_nozzle()
{
    return g_nozzle_library.nozzle;
}
int32_t nozzle_scale()
{
    return g_nozzle_library.scale;
}
int32_t check_out_scale()
{
    return g_nozzle_library.check_out_scale;
}

// ---- Opening

bool open_nozzle_library_file(const uint8_t* name, int16_t volume, int32_t folder)
{
    if (!open_library_file_into(g_nozzle_library, name, volume, folder, kNozzleLibraryFileType))
        return false;
    // The old address pointed into the previous file. Clearing it makes the next load look the
    // nozzle up by name in the new one.
    g_nozzle_library.address = kNoRecordAddress;
    register_open_block_library(kLibraryKindNozzles, current_nozzle_library);
    return true;
}

bool open_default_nozzle_library()
{
    uint8_t name[256] = {};
    OktGetIndString(name, 3, kNozzleDefaultNameString);
    return open_nozzle_library_file(name, program_folder.volume, program_folder.dirID);
}

void open_nozzle_library()
{
    int16_t volume = 0;
    int32_t folder = 0;
    uint8_t name[256] = {};
    // A cancelled dialog or a switch that returns false ends in a plain selector refresh. A switch
    // that goes through is given after_nozzle_library_opened, which does its own refresh.
    if (!open_library_dialog(kNozzleLibraryKind, &volume, &folder, name) ||
        !switch_open_library(g_nozzle_library, name, volume, folder, open_nozzle_library_file,
                             after_nozzle_library_opened))
        refresh_nozzle_selector();
}

void reopen_default_nozzle_library()
{
    if (library_open_in_legacy_folder(g_nozzle_library) && open_default_nozzle_library())
        refresh_nozzle_selector();
}

void after_nozzle_library_opened(const uint8_t* previous_library, int16_t volume, int32_t folder)
{
    uint8_t previous_name[256] = {};
    // The name is copied before the refresh, so select_nozzle still receives the earlier choice if
    // the refresh changes nozzle_name. The previous library, volume and folder go along so that a
    // cancelled choice can reopen it.
    nozzle_copy_name(previous_name, g_nozzle_library.nozzle_name);
    refresh_nozzle_selector();
    if (!g_nozzle_library.suppress)
        select_nozzle(g_nozzle_library.name, g_nozzle_library.nozzle_name, previous_name, previous_library,
                      volume, folder);
}

// ---- The library nozzle

DocumentRecord* nozzle_scaled_picture(DocumentRecord* source, int32_t scale, int32_t* item_height,
                                      int32_t* item_width)
{
    NozzleScaledSize size;
    // The size is worked out per item and then multiplied, so the scaled picture still divides
    // into whole items. At scale 0xC000 (0.75), a width of 60 in items of 15 has 4 columns; 11.25
    // rounds to 11, and the new width is 44, not 45.
    if (!nozzle_scaled_size(source->height, source->width, *item_height, *item_width, scale, &size))
        return nullptr;
    OktFileSpec spec;
    spec.volume = source->file_volume;
    spec.parID = source->file_parent;
    nozzle_copy_name(spec.name, source->file_name);
    DocumentRecord* scaled =
        picture_new_default(int16_t(size.height), int16_t(size.width), &spec, kLibraryLayerTransparent, 0);
    if (scaled == nullptr)
        return nullptr;
    NozzleRowStream from{source, source->width, 0};
    NozzleRowStream to{scaled, scaled->width, 0};
    ResampleRequest request;
    request.source_height = source->height;
    request.source_width = source->width;
    request.destination_height = scaled->height;
    request.destination_width = scaled->width;
    request.source = nozzle_read_source_row;
    request.source_context = &from;
    request.sink = nozzle_write_target_row;
    request.sink_context = &to;
    request.element_type = kResamplePackedPixels;
    // The two item sides of the caller are written only after this point, so a failed scaling
    // leaves them as they were.
    if (resample_rows(request) != kResampleDone) {
        picture_release(scaled);
        return nullptr;
    }
    // The attributes a stored nozzle carries.
    std::memcpy(scaled->name, source->name, sizeof scaled->name);
    scaled->mask_in_use = source->mask_in_use;
    scaled->mask_inverted = source->mask_inverted;
    scaled->opacity = source->opacity;
    scaled->composite_method = source->composite_method;
    scaled->flags = source->flags;
    scaled->depth = source->depth;
    scaled->selected = source->selected;
    // The link text is counted too: the text starts after byte 0, and byte 0 is its length.
    if (source->link_text != nullptr)
        (void)set_floater_link_text(scaled, source->link_text + 1, source->link_text[0]);
    *item_height = size.item_height;
    *item_width = size.item_width;
    return scaled;
}

// Returns a picture the caller must release, or null. *description is written only on success,
// while g_current_nozzle changes as a side effect of the load, so callers that must keep the
// hose's description save and restore it.
DocumentRecord* load_nozzle_picture(const uint8_t* name, RecordAddress* address, int32_t scale,
                                    LibraryNozzleState* description)
{
    PortfolioFile* file = g_nozzle_library.file;
    if (file == nullptr)
        return nullptr;
    // Block -1 means the address is not known yet. The lookup writes it through the pointer, so a
    // caller passing g_nozzle_library.address keeps it for the next load; with a known address the
    // name is not used.
    if (address->block == -1 && !find_library_item_address(file, name, address))
        return nullptr;
    const LoadedLibraryItem item = load_library_floater(file, *address, true, 0, false, nullptr);
    if (item.picture == nullptr) {
        if (item.layer != nullptr)
            release_floater(item.layer);
        return nullptr;
    }
    DocumentRecord* picture = item.picture;
    // The load leaves the record's nozzle description in g_current_nozzle. It is copied at once,
    // and the scaling below changes just this copy.
    LibraryNozzleState loaded = g_current_nozzle;
    // Besides refusing a bad record, this check protects the divisions below: it demands item
    // sides above 0 and at least one whole column and row.
    if (!nozzle_description_acceptable(loaded.description.ranks, loaded.description.cell_height,
                                       loaded.description.cell_width, picture->height, picture->width)) {
        picture_release(picture);
        return nullptr;
    }
    // 0x10000 is 1.0 in 16.16, where the stored picture is used as it is. At other scales the
    // unscaled picture is released whether or not the scaling worked.
    if (scale != 0x10000) {
        int32_t item_height = loaded.description.cell_height, item_width = loaded.description.cell_width;
        DocumentRecord* scaled = nozzle_scaled_picture(picture, scale, &item_height, &item_width);
        picture_release(picture);
        if (scaled == nullptr)
            return nullptr;
        picture = scaled;
        loaded.description.cell_height = int16_t(item_height);
        loaded.description.cell_width = int16_t(item_width);
    }
    // Columns and rows are counted again from the final sizes. A scaled width of 44 with items of
    // 11 gives 4 columns, as before the scaling.
    loaded.columns = int16_t(picture->width / loaded.description.cell_width);
    loaded.rows = int16_t(picture->height / loaded.description.cell_height);
    *description = loaded;
    return picture;
}

void forget_library_nozzle()
{
    // The hose lets go of its nozzle first: it keeps the library nozzle,
    // which is released here, and releases any other.
    nozzle_forget_current();
    DocumentRecord* library = g_nozzle_library.nozzle;
    // The pointer is cleared before the release, so the state never refers to a released picture.
    g_nozzle_library.nozzle = nullptr;
    if (library != nullptr)
        picture_release(library);
}

bool load_current_nozzle(const uint8_t* name, RecordAddress* address)
{
    LibraryNozzleState description;
    // The new picture is loaded before the old one is dropped. If the load fails, the state and
    // the hose keep the nozzle they had.
    DocumentRecord* picture = load_nozzle_picture(name, address, g_nozzle_library.scale, &description);
    if (picture == nullptr)
        return false;
    forget_library_nozzle();
    NozzleLibraryState& state = g_nozzle_library;
    state.ranks = description.description.ranks;
    for (int rank = 0; rank < 3; ++rank)
        state.rank_items[rank] = description.description.counts[rank];
    state.item_height = description.description.cell_height;
    state.item_width = description.description.cell_width;
    state.use_brush_grid = description.use_brush_grid;
    state.nozzle = picture;
    hose_nozzle.picture = picture;
    hose_nozzle.ranks = description.description.ranks;
    for (int rank = 0; rank < 3; ++rank)
        hose_nozzle.counts[rank] = description.description.counts[rank];
    hose_nozzle.cell_height = description.description.cell_height;
    hose_nozzle.cell_width = description.description.cell_width;
    hose_nozzle.columns = description.columns;
    hose_nozzle.rows = description.rows;
    hose_nozzle.use_brush_grid = description.use_brush_grid;
    // The buffers follow the scaled item width. By now the old nozzle is gone, so a failure here
    // takes the new one out again and leaves no library nozzle.
    if (!nozzle_grow_row_buffers(hose_nozzle.cell_width)) {
        (void)alert_message(kNozzleNoMemoryMessage);
        forget_library_nozzle();
        return false;
    }
    set_state_text(kStateNozzleName, picture->name, true);
    set_state_flag(kStateUseBrushGrid, state.use_brush_grid, true);
    set_state_fixed(kStateNozzleScale, state.scale, true);
    for (int16_t& counter : hose_nozzle.counters)
        counter = 0;
    update_menus();
    return true;
}

void select_nozzle_at_address(const RecordAddress& address)
{
    NozzleLibraryState& state = g_nozzle_library;
    if (state.file == nullptr)
        return;
    uint32_t type = 0;
    OktHandle record = read_library_floater(state.file, address, &type);
    if (record == nullptr)
        return;
    uint8_t previous[256] = {};
    nozzle_copy_name(previous, state.nozzle_name);
    // The type and size are checked before the handle's bytes are read as a floater record; a
    // shorter record would be read past its end.
    if (type == kRecordTypeFloater && OktGetHandleSize(record) >= kLibraryFloaterRecordSize)
        library_item_name(*reinterpret_cast<const LibraryFloaterRecord*>(*record), state.nozzle_name);
    OktDisposeHandle(record);
    state.address = address;
    state.scale = 0x10000;
    (void)load_current_nozzle(state.nozzle_name, &state.address);
    OktInitCursor();
    if (!state.suppress)
        select_nozzle(state.name, state.nozzle_name, previous, nullptr, 0, 0);
}

void select_nozzle_by_name(const uint8_t* name)
{
    NozzleLibraryState& state = g_nozzle_library;
    state.scale = 0x10000;
    state.address = kNoRecordAddress;
    uint8_t wanted[256] = {};
    // The name is copied first because the caller may pass a buffer that changes while the nozzle
    // is loaded.
    nozzle_copy_name(wanted, name);
    (void)load_current_nozzle(wanted, &state.address);
    OktInitCursor();
    uint8_t previous[256] = {};
    // load_current_nozzle does not touch nozzle_name, so it still holds the earlier choice here.
    // It must be saved before the next line overwrites it.
    nozzle_copy_name(previous, state.nozzle_name);
    nozzle_copy_name(state.nozzle_name, wanted);
    if (!state.suppress)
        select_nozzle(state.name, state.nozzle_name, previous, nullptr, 0, 0);
    set_state_text(kStateNozzleName, state.nozzle_name, true);
    set_state_flag(kStateUseBrushGrid, state.use_brush_grid, true);
    set_state_fixed(kStateNozzleScale, state.scale, true);
}

void set_nozzle(int16_t index)
{
    if (nozzle_selector == nullptr || index < 0 || index >= nozzle_selector->cell_count())
        return;
    select_nozzle_at_address(nozzle_cell_address(index));
}

// ---- Scale

void set_nozzle_scale(int32_t scale)
{
    // This only stores and shows the scale. The loaded picture keeps its size until
    // load_current_nozzle runs again.
    g_nozzle_library.scale = scale;
    set_state_fixed(kStateNozzleScale, scale, false);
}

DialogSlider* bind_nozzle_scale_slider(DialogSlider* slider)
{
    // The slider keeps a pointer to this value after the function returns, so it has to be static.
    // It is set from the current scale at each binding.
    static OktFixed value = 0x10000;
    value = g_nozzle_library.scale;
    if (slider != nullptr)
        slider->variable = &value;
    return slider;
}

void nozzle_scale_slider_track(DialogSlider* slider)
{
    if (slider == nullptr || slider->variable == nullptr)
        return;
    // While the slider moves, just the number follows it; reloading the picture is left to
    // set_nozzle_scale_from_slider.
    g_nozzle_library.scale = *slider->variable;
    set_state_fixed(kStateNozzleScale, g_nozzle_library.scale, true);
}

void set_nozzle_scale_from_slider()
{
    NozzleLibraryState& state = g_nozzle_library;
    if (state.nozzle_name[0] != 0) {
        // The nozzle is read from the library again instead of rescaling the loaded picture, so
        // repeated changes do not add up resampling losses. Without a nozzle name the load is
        // skipped, but the scale is still recorded.
        state.address = kNoRecordAddress;
        (void)load_current_nozzle(state.nozzle_name, &state.address);
    }
    record_param32(kExtNozzleScaleSlider, state.scale);
}

bool nozzle_picture_in_window(const DocumentRecord* picture)
{
    return picture != nullptr && picture->window != nullptr;
}

void current_nozzle_picture_name(uint8_t* out)
{
    const FloaterRecord* nozzle = g_nozzle_library.nozzle;
    if (nozzle == nullptr) {
        out[0] = 0;
        return;
    }
    nozzle_copy_name(out, nozzle->name);
}

void nozzle_fill_format(const uint8_t* format, const int32_t* values, int count, uint8_t* out)
{
    std::string text;
    int used = 0;
    // Replaces each %d with the next value and %% with one percent sign. The format "%d x %d" with
    // 3 and 4 gives "3 x 4". A %d without a value left becomes nothing, and a percent sign at the
    // end is copied as it is.
    for (int i = 1; i <= format[0]; ++i) {
        const char c = char(format[i]);
        if (c == '%' && i < format[0] && format[i + 1] == 'd') {
            text += used < count ? std::to_string(values[used]) : std::string();
            ++used;
            ++i;
        } else if (c == '%' && i < format[0] && format[i + 1] == '%') {
            text += '%';
            ++i;
        } else {
            text += c;
        }
    }
    // The length has to fit in byte 0, so longer text is cut at 255 bytes.
    const size_t length = std::min<size_t>(text.size(), 255);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, text.data(), length);
}

void nozzle_description_text(uint8_t* out)
{
    out[0] = 0;
    const NozzleLibraryState& state = g_nozzle_library;
    // The number of ranks picks the string entry and is the count of rank_items read, so it must
    // be 1 to 3. Otherwise the text stays empty.
    if (state.nozzle == nullptr || state.ranks < 1 || state.ranks > 3)
        return;
    uint8_t format[256] = {};
    OktGetIndString(format, kNozzleDescriptionList, int16_t(state.ranks));
    nozzle_fill_format(format, state.rank_items, state.ranks, out);
}
