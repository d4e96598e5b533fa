#include "palettes/palette_startup.h"

#include <cstring>
#include <vector>

#include "color/current_colors.h"
#include "layers/selection_state.h"
#include "palettes/palette_drawing.h"
#include "palettes/palette_loading.h"
#include "palettes/palette_loading_internal.h"
#include "palettes/palette_obj.h"
#include "palettes/palette_picture.h"
#include "palettes/palette_records.h"
#include "palettes/palette_startup_services.h"
#include "palettes/palette_states.h"
#include "platform/okt_files.h"
#include "platform/okt_fonts.h"
#include "platform/okt_memory.h"
#include "platform/okt_resources.h"
#include "platform/okt_theme.h"
#include "platform/okt_windows.h"
#include "raster/tile_store.h"
#include "script/command_binding.h"
#include "script/state_binding.h"
#include "shapes/shapes_services.h"
#include "shell/app_startup.h"
#include "shell/current_tool.h"
#include "shell/loop_services.h"
#include "shell/startup_services.h"
#include "text/text_services.h"

CScanConverter* g_palette_scan_converter = nullptr;
FontManager g_font_manager;
int16_t g_interface_font_number = kUnknownFontNumber;
CircularList g_plugin_palette_list{&g_plugin_palette_list, &g_plugin_palette_list};
OktHandle g_palette_widget_pictures[kWidgetPictureCount]{};
// 'P3BB' 1 to 4 converted for drawing.
static PixelMapHandle g_widget_maps[kWidgetSliderThumb + 1]{};
PaletteWidgetSizes g_palette_widget_sizes;

namespace {

constexpr OktResType kPatternResType = OktFourCC("P3BP");
constexpr OktResType kMarkerResType = OktFourCC("STR ");
constexpr OktResType kPluginIconResType = OktFourCC("FSBI");
constexpr OktResType kPluginDefaultIconType = OktFourCC("PICH");
constexpr size_t kPatternHeaderSize = 14;
// The pattern handle: an OktRect, the pixels, then its kind and two values.
constexpr size_t kPatternTrailerSize = 9;
// Items of the menu command bindings that follow the palettes' windows.
constexpr int kToolsShownItemState = 59;
constexpr int kBrushesShownItemState = 60;
constexpr int kControlsShownItemState = 61;
// Entry offsets of the saved palette locations.
constexpr size_t kEntryClosed = 4;
constexpr size_t kEntryShown = 6;
constexpr size_t kEntryShownBeforeHide = 7;
// States whose objects are asked to redraw once the palettes are up.
constexpr int kRedrawAtStartStates[] = {379, 381};

uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

void put_be16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

void put_be32(uint8_t* p, uint32_t v)
{
    put_be16(p, uint16_t(v >> 16));
    put_be16(p + 2, uint16_t(v));
}

// The saved entry of a palette, or what a palette the locations do not know
// starts with: open and shown, except the panel container.
void palette_entry(int16_t number, uint8_t* entry)
{
    std::memset(entry, 0, kPaletteEntrySize);
    if (saved_palette_entry(number, entry))
        return;
    entry[kEntryShown] = number == 4 ? 0 : 1;
    entry[kEntryShownBeforeHide] = entry[kEntryShown];
}

// The per-palette hook after a palette's state is chosen: nothing to do.
void palette_loaded_hook(PaletteRecord*) {}

// The per-number rules of the compiled palettes.
void apply_fixed_role(PaletteRecord* palette, const uint8_t* entry)
{
    switch (palette->palette_number) {
    case 1:
        palette->current_state = OktIsThemeActive() ? 2 : 1;
        palette->closed = entry[kEntryClosed];
        set_command_item_state(kToolsShownItemState, entry[kEntryShown]);
        break;
    case 2:
        palette->current_state = 0;
        palette->closed = entry[kEntryClosed];
        set_command_item_state(kBrushesShownItemState, entry[kEntryShown]);
        break;
    case kControlsPaletteNumber:
        palette->current_state = 0;
        set_tool(kToolBrush);
        set_command_item_state(kControlsShownItemState, entry[kEntryShown]);
        break;
    case 4:
        palette->current_state = 0;
        palette->closed = 1;
        break;
    default:
        break;
    }
}

// The state the palette starts in, its objects shown, and the window at its
// size; only a foldable palette starts folded.
void show_initial_state(PaletteRecord* palette)
{
    PaletteStateRecord* state =
        palette->current_state == 0 ? nullptr : find_palette_state(palette, palette->current_state);
    const bool foldable = (palette->palette_flags & kPaletteFoldable) != 0;
    palette->current_state_record = state;
    if (state == nullptr)
        palette->current_state = 0;
    const uint8_t closed = state != nullptr ? state->closed : palette->closed;
    const int16_t width = state != nullptr ? state->width : palette->width;
    const int16_t height = state != nullptr ? state->height : palette->height;
    const int16_t closed_height = state != nullptr ? state->closed_height : palette->closed_height;
    OktSizeWindow(palette->window, width, foldable && closed != 0 ? closed_height : height, false);
    set_objects_visible(palette->current_objects(), true);
}

void prepare_loaded_palette(PaletteRecord* palette, int16_t file)
{
    uint8_t entry[kPaletteEntrySize];
    palette_entry(palette->palette_number, entry);
    invalidate_palette_window(palette);
    if (file == interface_res_file)
        apply_fixed_role(palette, entry);
    show_initial_state(palette);
    invalidate_palette_window(palette);
    palette_loaded_hook(palette);
    const bool hidden_for_good = palette->palette_number == 4;
    (void)attach_palette_window_object(palette, !hidden_for_good && entry[kEntryShown] != 0,
                                       !hidden_for_good && entry[kEntryShownBeforeHide] != 0);
}

} // namespace

bool load_all_palettes(int16_t file)
{
    int16_t count = 0;
    {
        CurrentResFileScope restore;
        OktUseResFile(file);
        count = OktCount1Resources(kPaletteResType);
    }
    if (count <= 0)
        return false;
    for (int16_t index = 1; index <= count; ++index)
        if (PaletteRecord* palette = load_palette_resource(file, index))
            prepare_loaded_palette(palette, file);
    OktSetResLoad(true);
    place_palettes_by_default();
    set_tool(kToolBrush);
    layout_controls_palette();
    layout_docked_palettes();
    install_palette_drag_hook();
    return true;
}

bool init_font_services()
{
    g_palette_scan_converter = new_scan_converter();
    if (g_palette_scan_converter == nullptr)
        return false;
    uint8_t name[256];
    OktGetIndString(name, kInterfaceFontList, kInterfaceFontItem);
    g_interface_font = FontManager::FindFont(&g_font_manager, name);
    int16_t number = 0;
    if (name[0] != 0)
        OktGetFNum(name, &number);
    // 0 is the system font's number too: an unknown name is told apart.
    g_interface_font_number = number != 0 ? number : kUnknownFontNumber;
    return true;
}

void init_plugin_palette_list()
{
    while (!list_is_empty(&g_plugin_palette_list)) {
        auto* record = reinterpret_cast<PluginPaletteRecord*>(g_plugin_palette_list.next);
        list_unlink(&record->links);
        OktDisposeHandle(record->icon);
        delete record;
    }
    if (prefs_file_refnum == -1)
        return;
    CurrentResFileScope restore;
    OktUseResFile(prefs_file_refnum);
    OktSetResLoad(false);
    while (OktHandle icon = OktGet1IndResource(kPluginIconResType, 1)) {
        OktRemoveResource(icon);
        if (OktResError() != kOktNoErr)
            break;
        OktDisposeHandle(icon);
    }
    OktSetResLoad(true);
    OktUpdateResFile(prefs_file_refnum);
    OktParamBlock pb;
    pb.volume = 0;
    (void)OktPBFlushVolSync(&pb);
}

void add_plugin_palette_record(OktHandle icon, int32_t value, const uint8_t* name)
{
    auto* record = new PluginPaletteRecord;
    if (icon == nullptr) {
        CurrentResFileScope restore;
        OktUseResFile(interface_res_file);
        icon = OktGet1Resource(kPluginDefaultIconType, 1);
        if (icon != nullptr)
            OktDetachResource(icon);
    }
    record->icon = icon;
    record->value = value;
    if (name != nullptr)
        pstr_copy_to_str63(record->name, name);
    if (icon != nullptr && prefs_file_refnum != -1) {
        CurrentResFileScope restore;
        OktUseResFile(prefs_file_refnum);
        const auto id = static_cast<int16_t>(list_count(&g_plugin_palette_list) + 1);
        if (OktHandle old = OktGet1Resource(kPluginIconResType, id)) {
            OktRemoveResource(old);
            OktDisposeHandle(old);
        }
        // The file keeps a copy: the record owns its own icon.
        OktHandle stored = icon;
        if (OktHandToHand(&stored) == kOktNoErr) {
            OktAddResource(stored, kPluginIconResType, id, record->name);
            if (OktResError() != kOktNoErr)
                OktDisposeHandle(stored);
        }
        OktUpdateResFile(prefs_file_refnum);
        OktParamBlock pb;
        pb.volume = 0;
        (void)OktPBFlushVolSync(&pb);
    }
    list_insert_after(g_plugin_palette_list.previous, &record->links);
}

namespace {

void add_background_marker()
{
    if (OktHandle marker = OktGet1Resource(kMarkerResType, kBackgroundMarkerId)) {
        (void)marker;
        return;
    }
    OktHandle marker = OktNewHandle(2);
    if (marker == nullptr)
        return;
    (*marker)[0] = 1;
    (*marker)[1] = 1;
    static const uint8_t kMarkerName[] = "\037Use system background (Windows)";
    OktAddResource(marker, kMarkerResType, kBackgroundMarkerId, kMarkerName);
    if (OktResError() != kOktNoErr)
        OktDisposeHandle(marker); // a read-only file takes nothing
}

// The pattern handle of `height` x `width` face-coloured pixels with the
// kind and the two values after them; null when memory cannot be had.
OktHandle build_face_pattern(int16_t height, int16_t width, const uint8_t* values)
{
    const int64_t pixel_bytes = int64_t(height) * width * 4;
    if (!tile_cache_make_room(int32_t(pixel_bytes + 8)))
        return nullptr;
    PixelMapHandle map = pixmap_new(height, width);
    if (map == nullptr)
        return nullptr;
    const OktRect all{0, 0, height, width};
    pixmap_fill_rect(map, &all, kOktThemeFace);
    const auto end = static_cast<size_t>(8 + pixel_bytes);
    OktSetHandleSize(map, int32_t(end + kPatternTrailerSize));
    if (OktMemError() != kOktNoErr) {
        OktDisposeHandle(map);
        return nullptr;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(*map);
    bytes[end] = 0;
    std::memcpy(bytes + end + 1, values, 8);
    return map;
}

std::vector<uint8_t> stored_face_pattern(int16_t height, int16_t width, const uint8_t* values)
{
    std::vector<uint8_t> out(kPatternHeaderSize + size_t(height) * size_t(width) * 4);
    out[0] = 0;
    out[1] = 1;
    std::memcpy(&out[2], values, 8);
    put_be16(&out[10], uint16_t(height));
    put_be16(&out[12], uint16_t(width));
    for (size_t i = kPatternHeaderSize; i < out.size(); i += 4)
        put_be32(&out[i], kOktThemeFace);
    return out;
}

// Puts `bytes` in place of the resource's data: true when the file took
// them. When it refuses the write (it is read-only) the old data go back, so
// the file and what the program reads from it stay as they were.
bool replace_resource_data(OktHandle resource, const std::vector<uint8_t>& bytes)
{
    const auto old_size = static_cast<size_t>(OktGetHandleSize(resource));
    std::vector<uint8_t> old(reinterpret_cast<const uint8_t*>(*resource),
                             reinterpret_cast<const uint8_t*>(*resource) + old_size);
    OktSetHandleSize(resource, int32_t(bytes.size()));
    if (OktMemError() != kOktNoErr)
        return false;
    std::memcpy(*resource, bytes.data(), bytes.size());
    OktChangedResource(resource);
    OktWriteResource(resource);
    if (OktResError() == kOktNoErr)
        return true;
    OktSetHandleSize(resource, int32_t(old.size()));
    if (OktMemError() == kOktNoErr && !old.empty())
        std::memcpy(*resource, old.data(), old.size());
    return false;
}

} // namespace

void write_use_system_background()
{
    CurrentResFileScope restore;
    OktUseResFile(interface_res_file);
    add_background_marker();
    OktHandle stored = get_resource_making_room_impl(kPatternResType, 0);
    if (stored == nullptr || *stored == nullptr || OktGetHandleSize(stored) < int32_t(kPatternHeaderSize))
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(*stored);
    uint8_t values[8];
    std::memcpy(values, data + 2, 8);
    const auto height = static_cast<int16_t>(be16(data + 10));
    const auto width = static_cast<int16_t>(be16(data + 12));
    // Only a pattern that holds its pixels sizes the new one: its measures
    // are then bounded by the bytes there are.
    const int64_t pixel_size = data[0] == 0 ? 4 : 1;
    if (height <= 0 || width <= 0 ||
        OktGetHandleSize(stored) - int64_t(kPatternHeaderSize) < int64_t(height) * width * pixel_size)
        return;
    // The new pattern is made before the old one goes, so a failure keeps it.
    OktHandle pattern = build_face_pattern(height, width, values);
    if (pattern == nullptr)
        return;
    OktDisposeHandle(g_palette_pattern);
    g_palette_pattern = pattern;
    g_palette_pattern_kind = 0;
    const bool written = replace_resource_data(stored, stored_face_pattern(height, width, values));
    OktReleaseResource(stored);
    if (!written)
        return;
    OktUpdateResFile(interface_res_file);
    OktParamBlock pb;
    pb.volume = 0;
    (void)OktPBFlushVolSync(&pb);
}

void load_palette_widget_pictures()
{
    struct WidgetResource {
        OktResType type;
        int16_t id;
    };
    static constexpr WidgetResource kWidgets[kWidgetPictureCount] = {
        {OktFourCC("P3BB"), 1}, {OktFourCC("P3BB"), 2}, {OktFourCC("P3BB"), 3}, {OktFourCC("P3BB"), 4},
        {OktFourCC("P3BS"), 4}, {OktFourCC("P3BS"), 5}, {OktFourCC("P3BS"), 6},
    };
    CurrentResFileScope restore;
    OktUseResFile(interface_res_file);
    for (int i = 0; i < kWidgetPictureCount; ++i) {
        OktHandle picture = OktGet1Resource(kWidgets[i].type, kWidgets[i].id);
        if (picture == nullptr)
            break;
        OktDetachResource(picture);
        g_palette_widget_pictures[i] = picture;
        if (i <= kWidgetSliderThumb)
            g_widget_maps[i] = palette_picture_from_bytes(reinterpret_cast<const uint8_t*>(*picture),
                                                          size_t(OktGetHandleSize(picture)));
    }
    const auto bounds = [](int which, int16_t* height, int16_t* width) {
        OktHandle picture = g_palette_widget_pictures[which];
        if (picture == nullptr || OktGetHandleSize(picture) < 8)
            return;
        const auto* b = reinterpret_cast<const uint8_t*>(*picture);
        const auto top = int16_t(be16(b)), left = int16_t(be16(b + 2));
        const auto bottom = int16_t(be16(b + 4)), right = int16_t(be16(b + 6));
        if (height != nullptr)
            *height = int16_t(bottom - top);
        if (width != nullptr)
            *width = int16_t(right - left);
    };
    PaletteWidgetSizes& sizes = g_palette_widget_sizes;
    bounds(kWidgetFrame1, &sizes.frame1_height, &sizes.frame1_width);
    bounds(kWidgetFrame2, nullptr, &sizes.frame2_width);
    bounds(kWidgetSliderThumb, &sizes.thumb_height, &sizes.thumb_width);
    bounds(kWidgetSide4, nullptr, &sizes.side4_width);
    bounds(kWidgetSide5, nullptr, &sizes.side5_width);
}

PixelMapHandle palette_widget_picture(int16_t id)
{
    return id >= 1 && id <= kWidgetSliderThumb + 1 ? g_widget_maps[id - 1] : nullptr;
}

void init_palette_states()
{
    if (g_palette_list.list_empty())
        return;
    // The paper, brush, gradation and pattern controls, the collaboration
    // list, the fill source and the selection outline have no owners yet.
    init_color_slots();
    refresh_layer_palettes();
    publish_selection_rectangle(0);
    for (int id : kRedrawAtStartStates)
        redraw_state_objects(id, false);
}

void palette_startup_hook() {}

void palette_shutdown_hook() {}

void show_palette_windows()
{
    for (PaletteRecord* palette : g_palette_window_table) {
        if (palette == nullptr)
            continue;
        WindowObject* object = window_object_from_window(palette->window);
        if (object == nullptr || object->shown == 0 || !window_object_has_flag(object, kWindowKindFloating) ||
            !window_object_has_flag(object, kWindowKindPalette))
            continue;
        OktShowWindow(palette->window);
    }
}
