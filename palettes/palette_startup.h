// palettes/palette_startup.h: what the start-up runs of the palette module,
// in its order: the font services, the plug-in palette icon list, the
// system-colour background pattern, the widget pictures, every compiled
// palette and the states of their controls.
//
// The interface resource file (Lumarti8.rsr) is opened read-only: what is
// written back into it (the background marker and pattern) is kept only when
// the file takes it, and a refused write leaves the file and its resources
// as they were. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"
#include "toolkit/circular_list.h"
#include "toolkit/counted_string.h"

class CFont;
class FontManager;

// Message 288 of string list 1 ends the start-up when no palette loads.
constexpr int16_t kPalettesNotLoadedMessage = 288;
// String list 400, item 125: the interface font's name.
constexpr int16_t kInterfaceFontList = 400;
constexpr int16_t kInterfaceFontItem = 125;
// The font number when the framework does not know the interface font.
constexpr int16_t kUnknownFontNumber = -3;

// Loads every 'P3PA' resource of `file` (the interface resource file),
// gives each its state, size and window object, and lays out the Controls
// bar: false when the file has none.
bool load_all_palettes(int16_t file);

// The font services: the font manager, the interface font (null when there
// is none) and its framework number.
extern FontManager g_font_manager;
extern int16_t g_interface_font_number;
// Makes the shared scan converter and outline flattener first; false when
// either cannot be made: the start-up ends.
bool init_font_services();

// One icon of a plug-in floater.
struct PluginPaletteRecord {
    CircularList links;
    OktHandle icon = nullptr; // owned
    int32_t value = 0;        // bit 0 of the floater's option byte
    uint8_t name[64]{};       // counted
};
extern CircularList g_plugin_palette_list;
// Empties the list and removes every 'FSBI' resource of the preferences file.
void init_plugin_palette_list();
// Stores the icon (the interface file's 'PICH' 1 when null; taken over) in
// the preferences file as 'FSBI' (count + 1) named `name`, and appends the
// record.
void add_plugin_palette_record(OktHandle icon, int32_t value, const uint8_t* name);

// The marker 'STR ' 5555 and the background pattern rebuilt in the
// button-face colour from 'P3BP' 0, written back as 'P3BP' 0 into the
// interface resource file when it takes it.
constexpr int16_t kBackgroundMarkerId = 5555;
void write_use_system_background();

// The widget pictures 'P3BB' 1 to 4 and 'P3BS' 4 to 6 (detached, owned;
// null from the first one missing on) and the sizes taken from their bounds.
enum : int {
    kWidgetFrame1 = 0,
    kWidgetFrame2,
    kWidgetFrame3,
    kWidgetSliderThumb, // 'P3BB' 4, the narrow slider's thumb
    kWidgetSide4,
    kWidgetSide5,
    kWidgetSide6,
    kWidgetPictureCount,
};
extern OktHandle g_palette_widget_pictures[kWidgetPictureCount];
struct PaletteWidgetSizes {
    int16_t frame1_height = 0, frame1_width = 0;
    int16_t frame2_width = 0;
    int16_t thumb_height = 0, thumb_width = 0;
    int16_t side4_width = 0, side5_width = 0;
};
extern PaletteWidgetSizes g_palette_widget_sizes;
void load_palette_widget_pictures();

// Asks the owners of the palette controls' states to push them (nothing
// while no palette is loaded).
void init_palette_states();
void palette_startup_hook();
void palette_shutdown_hook();

// Shows every palette window whose object is marked shown.
void show_palette_windows();
