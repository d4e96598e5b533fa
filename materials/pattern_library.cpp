// materials/pattern_library.cpp: the pattern library file, the current
// pattern, its scale, shift and kind, pattern bodies and storing them.
#include "materials/pattern_library.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "layers/fill_source.h"
#include "materials/library_body.h"
#include "materials/library_dialog.h"
#include "materials/library_floater.h"
#include "materials/library_item_store.h"
#include "materials/library_kinds.h"
#include "materials/library_lookup.h"
#include "materials/pattern_capture.h"
#include "materials/pattern_library_internal.h"
#include "media/impasto_settings.h"
#include "mosaic/clone_mapping.h"
#include "mosaic/clone_movie.h"
#include "mosaic/clone_source.h"
#include "platform/okt_cursors.h"
#include "platform/okt_files.h"
#include "platform/okt_fixmath.h"
#include "platform/okt_memory.h"
#include "platform/okt_menus.h"
#include "platform/okt_resources.h"
#include "platform/okt_text.h"
#include "raster/picture.h"
#include "raster/resample_rows.h"
#include "raster/tile_rows.h"
#include "script/player.h"
#include "script/recording.h"
#include "script/state_binding.h"
#include "shell/alerts.h"
#include "shell/document_window.h"
#include "shell/loop_services.h"
#include "shell/menu_state.h"
#include "shell/new_document_settings.h"
#include "toolkit/path_confinement.h"
#include "toolkit/recorded_paths.h"

// Keeps the open pattern library and the current pattern taken from it, which also serves as the
// clone source. Choosing a pattern loads its library item into a picture, scales it if asked,
// swaps it in for the old one, updates the state objects and menus, and then offers the choice to
// the script recorder. Scale and shift are 16.16 fractions kept in one state record beside the
// picture, and the picture's pixel shift is worked out from them. Patterns also travel as flat
// big-endian bodies, which scripts embed and from which a lacking item can be stored in a library.
int16_t pattern_preview_offset[2] = {};
// While nonzero, pattern changes are made without calling select_pattern, so nothing is embedded
// or recorded for them. select_pattern raises it while it restores an earlier choice, which would
// otherwise call it again.
uint8_t pattern_selection_suppressed = 0;

namespace {

// Scales and fractions are 16.16 fixed point: 0x10000 is 1.0 and 0x8000 is one half.
constexpr int32_t kPatternScaleOne = 0x10000;
constexpr int kStateFillPreviewPattern = 128;

// The single module state. The functions here release the pattern picture when they replace it,
// except while a document window shows it or it is still the clone source.
struct PatternLibraryState {
    OpenLibraryFile open; // the library file
    uint8_t name[256] = {};
    // A negative block means the address is not known and the item must be found by name.
    RecordAddress address = kNoRecordAddress;
    DocumentRecord* pattern = nullptr;
    int32_t scale = kPatternScaleOne;
    // The shift as a part of the pattern's width or height, by kind. It does not depend on the
    // scale, so it survives a reload at another size.
    int32_t fraction = 0;
    bool registered = false;
};
PatternLibraryState g_patterns;

// Returns the file as it stands at the time of the call, so one registration keeps working after
// another library is opened.
PortfolioFile* registered_pattern_library()
{
    return g_patterns.open.file;
}

// Copies a counted string, cutting it at the limit: a 40-character name with limit 31 keeps its
// first 31 and the count 31. The target needs limit + 1 bytes, and no terminator is written.
void copy_counted(uint8_t* out, const uint8_t* in, uint8_t limit = 255)
{
    const uint8_t n = std::min<uint8_t>(in[0], limit);
    out[0] = n;
    std::memcpy(out + 1, in + 1, n);
}

// Compares bytes exactly, so letter case counts. The lengths are compared first, which keeps
// memcmp inside both strings.
bool same_name(const uint8_t* a, const uint8_t* b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

// Writes the high byte first whatever the machine's own order, so bodies read the same everywhere:
// 0x00000102 becomes 00 00 01 02.
void store_be32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

uint32_t load_pattern_be32(const uint8_t* at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

// The picture is shown in a document window.
bool shown_in_window(const DocumentRecord* picture)
{
    // Callers test this before releasing a picture, since one with a window is still in use there.
    return picture != nullptr && picture->window != nullptr;
}

// Resampling between two colour planes, row by row from the top.
struct PatternRowReader {
    TileGrid* grid;
    int16_t width;
    int16_t next = 0;
};
// Hands out the next source row at each call, so rows must be asked for in order. A row that
// cannot be read is filled with 0xFF000000, and the count still moves on, which keeps later rows
// in their places.
void read_source_row(void* context, uint32_t* row)
{
    auto* reader = static_cast<PatternRowReader*>(context);
    if (!tile_grid_get_row(reader->grid, reader->next, 0, reader->width, row))
        std::fill(row, row + reader->width, 0xFF000000u);
    ++reader->next;
}
struct PatternRowWriter {
    TileGrid* grid;
    int16_t width, height;
    int16_t next = 0;
};
// Stores rows in the order they arrive. Once the target height is reached it returns 1 without
// writing, so surplus rows never land outside the picture.
int16_t write_target_row(void* context, const uint32_t* row)
{
    auto* writer = static_cast<PatternRowWriter*>(context);
    if (writer->next >= writer->height)
        return 1;
    (void)tile_grid_put_row(writer->grid, writer->next, 0, writer->width, row);
    ++writer->next;
    return 0;
}

// Copies what a scaled pattern keeps of the unscaled one.
void copy_pattern_attributes(const FloaterRecord* from, FloaterRecord* to, int32_t scale)
{
    std::memcpy(to->name, from->name, sizeof to->name);
    to->selected = from->selected;
    to->flags = from->flags;
    to->opacity = from->opacity;
    to->composite_method = from->composite_method;
    to->depth_method = from->depth_method;
    to->mask_in_use = from->mask_in_use;
    to->mask_inverted = from->mask_inverted;
    to->background_masking_on = from->background_masking_on;
    to->background_masking_inverted = from->background_masking_inverted;
    to->wrap_on = from->wrap_on;
    to->wrap_kind = from->wrap_kind;
    // Lengths in pixels are scaled with rounding and held to 16 bits: an offset of 30 at scale
    // 0x18000 becomes 45. Without the clamp, a large offset at scale 4 would wrap around in the
    // 16-bit field.
    auto scaled = [scale](int32_t value) {
        return int16_t(std::clamp<int64_t>(std::llround(double(value) * scale / 65536.0), -32768, 32767));
    };
    to->wrap_offset = scaled(from->wrap_offset);
    to->pattern_length3 = scaled(from->pattern_length3);
    to->pattern_length4 = scaled(from->pattern_length4);
    // The fraction is a ratio of the side, so it is copied unscaled.
    to->pattern_fraction = from->pattern_fraction;
    // The text gets a buffer of its own, because load_current_pattern releases the unscaled
    // picture right after scaling. If memory runs out, the scaled pattern simply has no text.
    if (from->link_text != nullptr && to->link_text == nullptr) {
        to->link_text = static_cast<uint8_t*>(std::malloc(kFloaterTextBytes));
        if (to->link_text != nullptr)
            std::memcpy(to->link_text, from->link_text, kFloaterTextBytes);
    }
}

// A new picture of the scaled size holding the resampled pixels; null when
// memory runs out.
DocumentRecord* scale_pattern_picture(DocumentRecord* source, int32_t scale)
{
    // Both sides go through the same rounding rule: 300 by 200 at scale 0x8000 gives 150 by 100.
    const int32_t height = scaled_pattern_side(source->height, scale);
    const int32_t width = scaled_pattern_side(source->width, scale);
    DocumentRecord* scaled = picture_new(int16_t(height), int16_t(width), nullptr, nullptr, 0xFF000000u, 0);
    if (scaled == nullptr)
        return nullptr;
    // The new picture belongs to this function until it is returned, so a failed resampling has to
    // release it here.
    if (!resample_pattern_into(source, scaled)) {
        picture_release(scaled);
        return nullptr;
    }
    copy_pattern_attributes(source, scaled, scale);
    scaled->bounds = OktRect{0, 0, int16_t(height), int16_t(width)};
    scaled->file_volume = source->file_volume;
    scaled->file_parent = source->file_parent;
    return scaled;
}

// Loads the item at `address` as a new picture at the origin, pattern
// switch on; null when it is not a sound item.
DocumentRecord* load_pattern_picture(RecordAddress address)
{
    // Callers look the address up beforehand; an unknown one gives null and not a search by name.
    if (g_patterns.open.file == nullptr || address.block < 0)
        return nullptr;
    LoadedLibraryItem item = load_library_floater(g_patterns.open.file, address, true, 1, false, nullptr);
    if (item.picture == nullptr) {
        // An item may come back as a bare layer. It is of no use here and must be released before
        // the null return, or it would leak.
        if (item.layer != nullptr)
            release_floater(item.layer);
        return nullptr;
    }
    DocumentRecord* picture = item.picture;
    picture->wrap_on = 1;
    picture->is_pattern = 1;
    // The kind comes from the file, so a value outside the three known ones is replaced by plain
    // tiling before the switches and index calculations below see it.
    if (picture->wrap_kind < kPatternTile || picture->wrap_kind > kPatternVerticalShift)
        picture->wrap_kind = kPatternTile;
    return picture;
}

// The folder's path, and the name confined to it.
bool confined_library_path(const uint8_t* name, int16_t volume, int32_t folder_id, std::string* path)
{
    // An empty name is refused before the folder is looked up, since it could not name a file. The
    // result is true only when the confinement check accepts the name within that folder.
    if (name == nullptr || name[0] == 0)
        return false;
    char folder[1024];
    if (OktGetFullPath(volume, folder_id, nullptr, folder, sizeof folder) != 0)
        return false;
    char text[256];
    OktPascalToC(name, text);
    return confine_recorded_name(folder, std::string_view(text, name[0]), path) == PathRefusal::kNone;
}

// Brings the state objects in line with the current pattern after a choice. Without a pattern,
// rows, columns and type are shown as 0; with one, the type is the kind less one, so kind 3 shows
// as 2.
void set_pattern_states()
{
    const DocumentRecord* pattern = g_patterns.pattern;
    set_state_value(kStatePatternRows, pattern ? pattern->height : 0, true);
    set_state_value(kStatePatternColumns, pattern ? pattern->width : 0, true);
    set_state_fixed(kStatePatternOffset, g_patterns.fraction, true);
    set_state_value(kStatePatternType, pattern ? int16_t(pattern->wrap_kind - 1) : 0, true);
    redraw_state_objects(kStatePatternPreview, true);
    redraw_state_objects(kStateFillPreviewPattern, true);
}

// Asks whether a library holds the item. With check set and an empty body, nothing can be created
// or stored.
bool pattern_lookup_holds(const uint8_t* library, int16_t volume, int32_t folder, const uint8_t* item)
{
    return load_pattern_from_library(true, library, volume, folder, item, {});
}
const uint8_t* pattern_lookup_name()
{
    return g_patterns.open.name;
}
LibraryFolderRef pattern_lookup_folder()
{
    return LibraryFolderRef{g_patterns.open.volume, g_patterns.open.folder};
}
// Gives the playback search the same open-and-select path that the library dialog uses.
bool pattern_lookup_open(const uint8_t* library, int16_t volume, int32_t folder)
{
    return switch_open_library(g_patterns.open, library, volume, folder, open_pattern_library_file,
                               after_pattern_library_opened);
}

// Builds the body that a script embeds for an item of the open library. The item is loaded afresh
// and not taken from the current pattern, so scaling or shift changes made there do not enter the
// body.
bool make_pattern_body(const uint8_t* item, std::vector<uint8_t>& body)
{
    // The stored address serves when the item is the current pattern. For another name, or when
    // the address is unknown, the library is searched.
    RecordAddress address = g_patterns.address;
    if (!same_name(item, g_patterns.name) || address.block < 0)
        if (g_patterns.open.file == nullptr ||
            !find_library_item_address(g_patterns.open.file, item, &address))
            return false;
    DocumentRecord* picture = load_pattern_picture(address);
    if (picture == nullptr)
        return false;
    body = pattern_body_of(picture);
    picture_release(picture);
    // An empty body is how pattern_body_of reports failure.
    return !body.empty();
}

} // namespace

// Fills the target's colour plane from the source's, stretching to the target's sides. The
// pictures must be different, because rows are written while others are still being read. Null
// pictures and empty sides are refused before the resampler is called; after a failure the target
// may be partly written.
bool resample_pattern_into(DocumentRecord* from, DocumentRecord* to)
{
    if (from == nullptr || to == nullptr || from->height <= 0 || from->width <= 0 || to->height <= 0 ||
        to->width <= 0)
        return false;
    PatternRowReader reader{&from->color_plane, from->width};
    PatternRowWriter writer{&to->color_plane, to->width, to->height};
    ResampleRequest request;
    request.source_height = from->height;
    request.source_width = from->width;
    request.destination_height = to->height;
    request.destination_width = to->width;
    request.source = read_source_row;
    request.source_context = &reader;
    request.sink = write_target_row;
    request.sink_context = &writer;
    return resample_rows(request) == kResampleDone;
}

// Gives a picture the resolution, units and paper colour from the new-document settings. The paper
// colour's top byte is forced to 0xFF whatever the setting holds.
void apply_new_picture_defaults(DocumentRecord* picture)
{
    const NewDocumentSettings& settings = new_document_settings();
    picture->resolution = float(settings.resolution);
    picture->unit_codes[0] = settings.width_unit;
    picture->unit_codes[1] = settings.height_unit;
    picture->unit_codes[2] = settings.resolution_unit;
    picture->paper_color = settings.paper_color | 0xFF000000u;
}

// ---- Pure rules

int32_t scaled_pattern_side(int32_t side, int32_t scale)
{
    // Worked in double, so large sides do not overflow: side 333 at scale 0x8000 is 166.5, which
    // rounds to 167.
    const double value = std::round(double(scale) * double(side) / 65536.0);
    // A small side must not vanish: side 1 at scale 0x4000 is 0.25, rounds to 0 and is raised to
    // 1.
    if (!(value >= 1.0))
        return 1;
    return value > kPatternMaxSide ? kPatternMaxSide : int32_t(value);
}

// Gives the shift as a 16.16 part of the side: 50 of 200 is 0x4000. The product is taken in 64
// bits because a shift above 32767 would overflow 32, and a side of zero or less gives 0 instead
// of a division by zero.
int32_t pattern_fraction_of(int32_t shift, int32_t extent)
{
    if (extent <= 0)
        return 0;
    return int32_t((int64_t(shift) << 16) / extent);
}

// The kind decides which side the shift is measured against: width for horizontal, height for
// vertical. Other kinds have no shift and give 0.
int32_t pattern_fraction_for(const FloaterRecord* pattern)
{
    if (pattern == nullptr)
        return 0;
    switch (pattern->wrap_kind) {
    case kPatternHorizontalShift:
        return pattern_fraction_of(pattern->wrap_offset, pattern->width);
    case kPatternVerticalShift:
        return pattern_fraction_of(pattern->wrap_offset, pattern->height);
    default:
        return 0;
    }
}

// The inverse of pattern_fraction_of. Rounding matters here, because the division there cuts off:
// shift 1 of width 3 is stored as 21845, which comes back as 0.99998 and must round to 1. Other
// kinds use a side of 0 and so give 0.
int32_t pattern_shift_from_fraction(int16_t kind, int32_t fraction, int32_t height, int32_t width)
{
    const int32_t extent = kind == kPatternHorizontalShift ? width
                           : kind == kPatternVerticalShift ? height
                                                           : 0;
    return int32_t(std::llround(double(fraction) * extent / 65536.0));
}

// ---- Bodies

std::vector<uint8_t> pattern_body_of(FloaterRecord* pattern)
{
    std::vector<uint8_t> body;
    if (pattern == nullptr || pattern->height <= 0 || pattern->width <= 0)
        return body;
    // The size is worked out in 64 bits and compared with the limit before any memory is taken. A
    // 10 by 20 pattern needs 800 bytes of pixels after the head.
    const int64_t size = kPatternBodyHeadBytes + int64_t(pattern->height) * pattern->width * 4;
    if (size > kLibraryBodySizeLimit)
        return body;
    try {
        // Running out of memory for the body is turned into the same empty result as the other
        // failures.
        body.assign(size_t(size), 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    uint8_t* at = body.data();
    // The head is six 32-bit words at offsets 0 to 20: height, width, kind, shift and the two
    // lengths. pattern_layer_from_body reads them at the same offsets, so both must change
    // together.
    store_be32(at, uint32_t(int32_t(pattern->height)));
    store_be32(at + 4, uint32_t(int32_t(pattern->width)));
    store_be32(at + 8, uint32_t(int32_t(pattern->wrap_kind)));
    store_be32(at + 12, uint32_t(int32_t(pattern->wrap_offset)));
    store_be32(at + 16, uint32_t(int32_t(pattern->pattern_length3)));
    store_be32(at + 20, uint32_t(int32_t(pattern->pattern_length4)));
    at += kPatternBodyHeadBytes;
    std::vector<uint32_t> row(size_t(pattern->width));
    for (int16_t y = 0; y < pattern->height; ++y) {
        // One unreadable row discards the whole body, so a pattern with missing pixels is never
        // handed on.
        if (!tile_grid_get_row(&pattern->color_plane, y, 0, pattern->width, row.data()))
            return {};
        for (uint32_t pixel : row) {
            store_be32(at, pixel);
            at += 4;
        }
    }
    return body;
}

FloaterRecord* pattern_layer_from_body(std::span<const uint8_t> body)
{
    // The sides are bounded before the size is worked out from them.
    int32_t height = 0, width = 0;
    library_body_picture_size(body, &height, &width);
    if (height < 1 || width < 1 || height > kPatternMaxSide || width > kPatternMaxSide)
        return nullptr;
    // Once the sides are known to be in range, the body's size is checked against them. The head
    // and pixel reads below do no bounds checks of their own and rely on this.
    if (!library_body_size_matches(body, kPatternBodyHeadWords))
        return nullptr;
    // The layer belongs to the caller, who has to release it.
    FloaterRecord* layer = layer_new_image(int16_t(height), int16_t(width), 0xFF000000u);
    if (layer == nullptr)
        return nullptr;
    const uint8_t* at = body.data();
    // Signed values survive the unsigned words: 0xFFFFFFF6 reads back as -10. Values too large for
    // 16 bits are held at the limit and do not wrap.
    auto word16 = [](uint32_t value) { return int16_t(std::clamp<int32_t>(int32_t(value), -32768, 32767)); };
    layer->wrap_on = 1;
    const int16_t kind = word16(load_pattern_be32(at + 8));
    // A body can carry any number as its kind, so unknown ones become plain tiling, as when an
    // item is loaded from a library.
    layer->wrap_kind = kind >= kPatternTile && kind <= kPatternVerticalShift ? kind : kPatternTile;
    layer->wrap_offset = word16(load_pattern_be32(at + 12));
    layer->pattern_length3 = word16(load_pattern_be32(at + 16));
    layer->pattern_length4 = word16(load_pattern_be32(at + 20));
    layer->bounds = OktRect{0, 0, int16_t(height), int16_t(width)};
    at += kPatternBodyHeadBytes;
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x, at += 4)
            row[size_t(x)] = load_pattern_be32(at);
        (void)tile_grid_put_row(&layer->color_plane, int16_t(y), 0, int16_t(width), row.data());
    }
    return layer;
}

// ---- Module state

PortfolioFile* current_pattern_library()
{
    return g_patterns.open.file;
}
const uint8_t* pattern_library_name()
{
    return g_patterns.open.name;
}
int16_t pattern_library_volume()
{
    return g_patterns.open.volume;
}
int32_t pattern_library_folder()
{
    return g_patterns.open.folder;
}
// Points into the module state, so the text changes with the next choice. Copy it if the old name
// is still needed.
const uint8_t* current_pattern_name()
{
    return g_patterns.name;
}
RecordAddress current_pattern_address()
{
    return g_patterns.address;
}
// The module keeps ownership, and loading another pattern may release this picture. Do not hold
// the pointer across a choice or a reload.
DocumentRecord* current_pattern()
{
    return g_patterns.pattern;
}
int32_t pattern_scale()
{
    return g_patterns.scale;
}
int32_t pattern_shift_fraction()
{
    return g_patterns.fraction;
}

// Changes the name in place, so select_pattern passes a copy and the open library's own name stays
// as it is.
void pattern_name_for_recording(uint8_t* name)
{
    library_alias_for_recording(name, kPatternAliasRecorded, kPatternAliasFile);
}

void pattern_name_for_playback(uint8_t* name)
{
    library_alias_for_playback(name, kPatternAliasRecorded, kPatternAliasFile, kLibraryFileTypePatterns);
}

// ---- Opening

bool open_pattern_library_file(const uint8_t* name, int16_t volume, int32_t folder_id)
{
    std::string path;
    // The name may come from a script, so it is confined to its folder before the file is opened.
    if (!confined_library_path(name, volume, folder_id, &path))
        return false;
    if (!open_library_file_into(g_patterns.open, name, volume, folder_id, kLibraryFileTypePatterns))
        return false;
    // The old address points into the previous file and would pick a wrong item in this one.
    g_patterns.address = kNoRecordAddress;
    // Registered once per run; the callback reads the open file at each call, so later switches
    // need nothing more.
    if (!g_patterns.registered) {
        register_open_block_library(kLibraryKindPatterns, registered_pattern_library);
        g_patterns.registered = true;
    }
    return true;
}

void open_pattern_library()
{
    int16_t volume = 0;
    int32_t folder = 0;
    uint8_t name[256] = {};
    // When the dialog is cancelled or the chosen library cannot be opened, the selector is drawn
    // again, so it shows the library that is still in use.
    if (!open_library_dialog(kLibraryKindPatterns, &volume, &folder, name) ||
        !switch_open_library(g_patterns.open, name, volume, folder, open_pattern_library_file,
                             after_pattern_library_opened))
        refresh_pattern_selector();
}

bool open_default_pattern_library()
{
    // The default library's name comes from a string resource, and the file is looked for in the
    // program folder.
    uint8_t name[256];
    OktGetIndString(name, kLibraryNamesList, kPatternAliasFile);
    return open_pattern_library_file(name, program_folder.volume, program_folder.dirID);
}

void reopen_default_pattern_library()
{
    // Acts only when the open library lies in the legacy folder; the selector is refreshed only if
    // the default one really opened.
    if (library_open_in_legacy_folder(g_patterns.open) && open_default_pattern_library())
        refresh_pattern_selector();
}

void after_pattern_library_opened(const uint8_t* previous_library, int16_t volume, int32_t folder_id)
{
    // The old name is saved before the refresh, because the name in the state is read again after
    // it as the new choice. Together with the previous library it tells select_pattern what to go
    // back to if embedding is cancelled.
    uint8_t previous_name[256];
    copy_counted(previous_name, g_patterns.name);
    refresh_pattern_selector();
    if (!pattern_selection_suppressed)
        select_pattern(g_patterns.open.name, g_patterns.name, previous_name, previous_library, volume,
                       folder_id);
}

void close_pattern_library_for_exit()
{
    if (g_patterns.pattern != nullptr) {
        // The clone source is cleared before the picture is released, or it would point at freed
        // memory. A picture shown in a window is left alone and merely forgotten here.
        if (clone_source_document() == g_patterns.pattern)
            set_clone_source_document(nullptr);
        if (!shown_in_window(g_patterns.pattern))
            picture_release(g_patterns.pattern);
        g_patterns.pattern = nullptr;
    }
    // The file is closed after the pattern is dropped, and the state returns to its starting
    // values. The registered flag stays set, since the registration itself is not undone.
    if (g_patterns.open.file != nullptr)
        portfolio_file_close(g_patterns.open.file);
    g_patterns.open.file = nullptr;
    g_patterns.open.name[0] = 0;
    g_patterns.name[0] = 0;
    g_patterns.address = kNoRecordAddress;
    g_patterns.scale = kPatternScaleOne;
    g_patterns.fraction = 0;
}

// ---- Choosing

void select_pattern_at_address(RecordAddress address)
{
    if (g_patterns.open.file == nullptr)
        return;
    g_patterns.address = address;
    uint32_t type = 0;
    OktHandle record = read_library_floater(g_patterns.open.file, address, &type);
    if (record == nullptr)
        return;
    // Taken before the name is overwritten, so a cancelled embedding can return to it.
    uint8_t previous[256];
    copy_counted(previous, g_patterns.name);
    // The record is read as a floater head only if its type and size fit, because the cast checks
    // nothing. If they do not, the name stays as it was.
    if (type == kRecordTypeFloater && OktGetHandleSize(record) >= kLibraryFloaterRecordSize) {
        const auto* head = reinterpret_cast<const LibraryFloaterRecord*>(*record);
        copy_counted(g_patterns.name, head->name, kLibraryFloaterNameMax);
    }
    OktDisposeHandle(record);
    // A newly chosen pattern starts at full size, and this must come before the load, which
    // applies the stored scale.
    g_patterns.scale = kPatternScaleOne;
    const PlaybackState& playback = playback_state();
    // While a movie player runs with the movie clone on, the clone source must stay as it is; only
    // the current pattern is replaced.
    const bool keep_source = playback.playing && playback.current_player != nullptr &&
                             playback.current_player->type == kPlayerMovieFrames && movie_clone_flag != 0;
    // A copy is passed because load_current_pattern may write an address it looks up.
    RecordAddress loaded = address;
    (void)load_current_pattern(g_patterns.name, &loaded, keep_source);
    OktInitCursor();
    set_fill_source(kFillSourceClone);
    set_state_text(kStatePatternName, g_patterns.name, true);
    set_pattern_states();
    // The library has not changed, so no previous library is given, and cancelling restores the
    // pattern name alone.
    if (!pattern_selection_suppressed)
        select_pattern(g_patterns.open.name, g_patterns.name, previous, nullptr, 0, 0);
}

void select_pattern_by_name(const uint8_t* name, bool keep_source)
{
    g_patterns.scale = kPatternScaleOne;
    // With the address unknown, the load below has to search by name and writes what it finds into
    // the local address. That becomes the stored one once the name has been set.
    g_patterns.address = kNoRecordAddress;
    RecordAddress address = kNoRecordAddress;
    (void)load_current_pattern(name, &address, keep_source);
    OktInitCursor();
    uint8_t previous[256];
    copy_counted(previous, g_patterns.name);
    copy_counted(g_patterns.name, name, kLibraryFloaterNameMax);
    g_patterns.address = address;
    if (!pattern_selection_suppressed)
        select_pattern(g_patterns.open.name, g_patterns.name, previous, nullptr, 0, 0);
    set_state_text(kStatePatternName, g_patterns.name, true);
    set_pattern_states();
}

// Makes the named item the current pattern. The new picture is loaded and scaled before anything
// old is touched, so a false return leaves the current pattern and the clone source as they were.
// With keep_source, the clone source is not changed.
bool load_current_pattern(const uint8_t* name, RecordAddress* address, bool keep_source)
{
    if (g_patterns.open.file == nullptr || name == nullptr)
        return false;
    if (address->block < 0 && !find_library_item_address(g_patterns.open.file, name, address))
        return false;
    DocumentRecord* picture = load_pattern_picture(*address);
    if (picture == nullptr)
        return false;
    if (g_patterns.scale != kPatternScaleOne) {
        DocumentRecord* scaled = scale_pattern_picture(picture, g_patterns.scale);
        // The unscaled picture is finished with whether or not scaling worked, so it is released
        // before the result is tested.
        picture_release(picture);
        if (scaled == nullptr) {
            (void)alert_message(kLibraryAlertNoRecordMemory);
            return false;
        }
        picture = scaled;
    }
    if (!keep_source) {
        DocumentRecord* previous_source = clone_source_document();
        if (previous_source != nullptr && !shown_in_window(previous_source)) {
            set_clone_source_document(nullptr);
            // When the old source is also the current pattern, it is left for the next step, which
            // releases it now that the source is null. Releasing it here too would free it twice.
            if (previous_source != g_patterns.pattern)
                picture_release(previous_source);
        }
    }
    // Under keep_source, the old pattern may still be the clone source and must outlive this call.
    // A later load without keep_source finds it as the previous source and releases it.
    if (g_patterns.pattern != nullptr && g_patterns.pattern != clone_source_document() &&
        !shown_in_window(g_patterns.pattern))
        picture_release(g_patterns.pattern);
    g_patterns.pattern = picture;
    g_patterns.fraction = pattern_fraction_for(picture);
    picture->pattern_fraction = g_patterns.fraction;
    // The new picture must already be stored as the current pattern, because
    // set_clone_source_command compares against it to update the fraction.
    if (!keep_source)
        set_clone_source_command(picture);
    update_menus();
    return true;
}

void set_clone_source_command(DocumentRecord* picture)
{
    if (picture == nullptr)
        return;
    // The clone-source menu checks its first item, the current pattern.
    if (OktMenuHandle menu = OktGetMenuHandle(kMenuCloneSource))
        for (int16_t item = 1; item <= OktCountMenuItems(menu); ++item)
            OktCheckMenuItem(menu, item, item == 1);
    // Tracing paper is switched off when the source changes, and the windows are redrawn without
    // it.
    if (tracing_paper_on != 0) {
        tracing_paper_on = 0;
        invalidate_document_windows();
    }
    set_clone_source_document(picture);
    command_change_flags |= kChangePatternSource;
    // Choosing a source by command ends the movie clone, so define_token_runs no longer holds back
    // its commands for it.
    movie_clone_flag = 0;
    update_clone_mapping();
    impasto_redraw_if_shown();
    // Any picture made the source here becomes a pattern, even one open as a document, and
    // document_is_pattern answers true for it from now on.
    picture->wrap_on = 1;
    picture->is_pattern = 1;
    if (picture == g_patterns.pattern)
        g_patterns.fraction = pattern_fraction_for(picture);
    // The clone-source menu checks its first item for the current pattern when rebuilt.
    rebuild_image_menus();
}

bool document_is_pattern(const DocumentRecord* document)
{
    return document != nullptr && document->wrap_on != 0;
}

// The null test matters: with neither a pattern nor a source, the two pointers would compare
// equal.
bool clone_source_is_current_pattern()
{
    return g_patterns.pattern != nullptr && clone_source_document() == g_patterns.pattern;
}

DocumentRecord* current_pattern_document()
{
    return g_patterns.pattern;
}

// Offers a choice already made to the script recorder: the item may be embedded first, then the
// change is recorded. If embedding is cancelled, the previous library and pattern are brought back
// and nothing is recorded. A null or empty name does nothing.
void select_pattern(const uint8_t* library, const uint8_t* name, const uint8_t* previous_name,
                    const uint8_t* previous_library, int16_t volume, int32_t folder_id)
{
    if (library == nullptr || name == nullptr || name[0] == 0)
        return;
    uint8_t recorded[256];
    copy_counted(recorded, library);
    pattern_name_for_recording(recorded);
    const LibraryEmbedKind kind{kPatternQueryKind, kTokenPatternBody, kAlertPatternEstimate, false,
                                kItemBytes,        make_pattern_body};
    const bool previous_known = previous_name != nullptr && previous_name[0] != 0;
    const LibraryEmbedResult embedded = embed_library_item(kind, recorded, name, previous_known);
    if (embedded == LibraryEmbedResult::Cancelled) {
        // The earlier value is saved and put back instead of being cleared, so a caller that had
        // already suppressed selection keeps it that way.
        const uint8_t saved = pattern_selection_suppressed;
        pattern_selection_suppressed = 1;
        g_patterns.scale = kPatternScaleOne;
        // The library goes back before the pattern, since the previous name has to be looked up in
        // the previous file. If that library no longer opens, playback is told to abort.
        if (previous_library != nullptr && previous_library[0] != 0 &&
            !OktIdenticalString(previous_library, g_patterns.open.name)) {
            if (open_pattern_library_file(previous_library, volume, folder_id))
                after_pattern_library_opened(nullptr, 0, 0);
            else
                playback_state().abort = 1;
        }
        // Opening the old library may already have chosen the right pattern, in which case it is
        // not loaded a second time.
        if (previous_known && !same_name(previous_name, g_patterns.name))
            select_pattern_by_name(previous_name, false);
        pattern_selection_suppressed = saved;
        return;
    }
    record_pattern_change(nullptr, recorded, name);
}

// Makes sure a library holds the item, and stores it from the body if it does not. With check set
// it only answers the question and creates nothing. True means the item was found or has been
// stored; an item already there is never overwritten by the body.
bool load_pattern_from_library(bool check, const uint8_t* library, int16_t volume, int32_t folder_id,
                               const uint8_t* name, std::span<const uint8_t> body)
{
    if (library == nullptr || library[0] == 0 || name == nullptr || name[0] == 0 ||
        name[0] > kLibraryFloaterNameMax)
        return false;
    uint8_t file_name[256];
    copy_counted(file_name, library);
    pattern_name_for_playback(file_name);
    // A name from a token or a file is a name, never a path.
    std::string path;
    if (!confined_library_path(file_name, volume, folder_id, &path))
        return false;
    // Name, volume and folder must all match for the open library's file to be used again;
    // otherwise the file is opened separately for this call.
    const bool current = g_patterns.open.file != nullptr &&
                         OktIdenticalString(file_name, g_patterns.open.name) &&
                         volume == g_patterns.open.volume && folder_id == g_patterns.open.folder;
    PortfolioFile* file = current ? g_patterns.open.file : portfolio_file_open(file_name, volume, folder_id);
    if (file == nullptr) {
        if (check)
            return false;
        // The body is checked before a file is made for it.
        if (!library_body_size_matches(body, kPatternBodyHeadWords))
            return false;
        if (!portfolio_file_create(file_name, volume, folder_id, kLibraryFileTypePatterns))
            return false;
        file = portfolio_file_open(file_name, volume, folder_id);
        if (file == nullptr)
            return false;
    }
    // Every return after the file is open goes through this, which closes a file opened here but
    // leaves the module's own open library alone.
    auto finish = [&](bool result) {
        if (file != g_patterns.open.file)
            portfolio_file_close(file);
        return result;
    };
    RecordAddress found;
    if (find_library_item_address(file, name, &found))
        return finish(true);
    // A read-only library can answer that it holds the item, but cannot be given a new one.
    if (check || file->read_only)
        return finish(false);
    FloaterRecord* layer = pattern_layer_from_body(body);
    if (layer == nullptr) {
        (void)alert_message(kLibraryAlertNoRecordMemory);
        return finish(false);
    }
    copy_counted(layer->name, name, kLibraryFloaterNameMax);
    RecordAddress address;
    const bool stored = write_library_floater(file, layer, name, true, 0, 0, &address);
    // The layer was needed for writing only, so it is released whether or not that worked.
    release_floater(layer);
    // The selector lists the open library, so storing into another file needs no refresh.
    if (stored && file == g_patterns.open.file)
        refresh_pattern_selector();
    return finish(stored);
}

// ---- Scale, offset, type

void set_pattern_scale(int32_t scale)
{
    // Holds the scale between 0.25 (0x4000) and 4.0 (0x40000). This stores the number and updates
    // the mapping but does not resample; reload_pattern_at_scale makes the picture.
    g_patterns.scale = std::clamp(scale, 0x4000, 0x40000);
    if (clone_source_is_current_pattern())
        update_clone_mapping();
    set_state_fixed(kStatePatternScale, g_patterns.scale, true);
}

void reload_pattern_at_scale(bool moving)
{
    if (g_patterns.pattern == nullptr)
        return;
    // Kind and fraction are saved because the load replaces both with the values stored in the
    // library item, which would undo the user's settings.
    const int16_t kind = g_patterns.pattern->wrap_kind;
    const int32_t fraction = g_patterns.fraction;
    RecordAddress address = g_patterns.address;
    if (!load_current_pattern(g_patterns.name, &address, false))
        return;
    g_patterns.address = address;
    DocumentRecord* pattern = g_patterns.pattern;
    pattern->wrap_kind = kind;
    g_patterns.fraction = fraction;
    pattern->pattern_fraction = fraction;
    // The pixel shift is worked out again for the new size: fraction 0x4000 on a side of 200 is
    // 50, and on the same side scaled to 400 it is 100.
    pattern->wrap_offset =
        int16_t(pattern_shift_from_fraction(kind, fraction, pattern->height, pattern->width));
    redraw_state_objects(kStatePatternPreview, true);
    set_state_value(kStatePatternRows, pattern->height, true);
    set_state_value(kStatePatternColumns, pattern->width, true);
    if (moving)
        set_state_fixed(kStatePatternScale, g_patterns.scale, true);
}

void set_pattern_scale_from_slider()
{
    // The pattern is reloaded at the scale already stored, then that scale is recorded once.
    reload_pattern_at_scale(false);
    record_param32(kExtendedPatternScale, g_patterns.scale);
}

void set_pattern_offset()
{
    DocumentRecord* pattern = g_patterns.pattern;
    // A tiled pattern has no shift, so nothing is changed or recorded for it.
    if (pattern == nullptr || pattern->wrap_kind == kPatternTile)
        return;
    pattern->wrap_offset = int16_t(pattern_shift_from_fraction(pattern->wrap_kind, g_patterns.fraction,
                                                               pattern->height, pattern->width));
    redraw_state_objects(kStatePatternPreview, true);
    record_pattern_options();
}

void set_pattern_offset_from_slider(int32_t fraction)
{
    // The fraction is stored even without a pattern or for a tiled one, so a later change of type
    // can use it. Nothing is recorded here; set_pattern_offset and set_pattern_type do that.
    g_patterns.fraction = std::clamp(fraction, 0, kPatternScaleOne);
    DocumentRecord* pattern = g_patterns.pattern;
    if (pattern == nullptr)
        return;
    pattern->pattern_fraction = g_patterns.fraction;
    if (pattern->wrap_kind == kPatternHorizontalShift || pattern->wrap_kind == kPatternVerticalShift) {
        pattern->wrap_offset = int16_t(pattern_shift_from_fraction(pattern->wrap_kind, g_patterns.fraction,
                                                                   pattern->height, pattern->width));
        set_state_fixed(kStatePatternOffset, g_patterns.fraction, true);
        redraw_state_objects(kStatePatternPreview, true);
    }
}

void set_pattern_type(int16_t index)
{
    DocumentRecord* pattern = g_patterns.pattern;
    if (pattern == nullptr || index < 0 || index > 2)
        return;
    // Indexes run from 0 and kinds from 1, so index 1 becomes kind 2.
    pattern->wrap_kind = int16_t(index + 1);
    if (shown_in_window(pattern))
        pattern->changed = 1;
    if (index == 0) {
        // The fraction is cleared in the state as well as in the picture, so switching back to a
        // shifted type starts again from no shift.
        g_patterns.fraction = 0;
        pattern->pattern_fraction = 0;
        pattern->wrap_offset = 0;
        set_state_fixed(kStatePatternOffset, 0, true);
    } else {
        // The kept fraction is measured against the side the new kind uses, so the same 0x8000
        // gives 50 for a side of 100 and 100 for a side of 200.
        pattern->wrap_offset = int16_t(pattern_shift_from_fraction(pattern->wrap_kind, g_patterns.fraction,
                                                                   pattern->height, pattern->width));
    }
    redraw_state_objects(kStatePatternPreview, true);
    set_state_value(kStatePatternType, index, true);
    record_pattern_options();
}

void refresh_pattern_controls()
{
    set_state_value(kStatePatternType, pattern_type_index(), true);
    set_state_fixed(kStatePatternScale, g_patterns.scale, true);
}

int16_t pattern_type_index()
{
    // The kind is held to 1 to 3 before the subtraction, so even a kind of 0 gives a valid index,
    // 0. Without a pattern the answer is also 0.
    return g_patterns.pattern != nullptr
               ? int16_t(std::clamp<int16_t>(g_patterns.pattern->wrap_kind, 1, 3) - 1)
               : 0;
}

const uint8_t* current_pattern_picture_name()
{
    return g_patterns.name;
}

// Supplies the general playback search with the pattern library's own callbacks. The full outcome
// goes into result, which must not be null, and true is returned only when the caller should go on
// to select the item.
bool pattern_lookup_for_playback(const uint8_t* library, const uint8_t* item, const ScriptPlayer* player,
                                 LibraryLookupResult* result)
{
    const LibraryLookupKind kind{kLibraryKindPatterns, pattern_lookup_holds, pattern_lookup_name,
                                 pattern_lookup_folder, pattern_lookup_open};
    *result = find_library_for_playback(kind, library, item, player);
    return *result == LibraryLookupResult::Select;
}
