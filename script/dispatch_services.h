// script/dispatch_services.h: what the dispatcher's inline rows read of the
// shell, the views, the layers, the plug-ins, the palettes, the grid, the wet
// media, the colours and the brush creator, until those subsystems exist.
//
// Each member is a replaceable function. The front document is the shell's
// (g_front_document). The queries of subsystems not built yet answer "there
// is nothing": no program resource file, no front window, no remembered
// effect, no current floater plug-in, no tracker, no window-menu document, no
// palette window, no water-colour layer. Commands that need one of them
// therefore do nothing, as they do in the running program when it is
// missing. The operations of subsystems not built yet are null until their
// owner binds them: an inline row that needs one reports the command "not
// available" (set_command_not_available_hook) under the operation's name and
// does nothing. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DocumentRecord;
struct FloaterRecord;

// The grid display flags the grid rows change.
enum class DispatchGridFlag : uint8_t {
    kResetPosition, // the grid starts again at the image origin
    kShowVertical,
    kShowHorizontal,
};

struct DispatchServices {
    // The program's resource file, opened at start-up; -1 before that.
    int16_t (*program_resource_file)();
    // The tail step of every command: recompute the menus (the shell's
    // update_menus).
    void (*update_menus)();
    bool (*has_front_window)();
    OktFixed (*front_view_scale)(); // the scale of the front window's view
    // Invalidates the front window: all of it, or only the document's view
    // area in it (where the grid is drawn).
    void (*invalidate_front_window)(bool view_area_only);
    DocumentRecord* (*front_document)();
    bool (*has_front_document)();
    bool (*front_document_has_current_floater)();
    // The menu key set_last_effect kept for the last (0) or second-last (1)
    // effect; 0 when there is none.
    uint32_t (*last_effect_menu_key)(int which);
    // The current floater is an image floater with a free transform pending.
    bool (*current_floater_has_pending_transform)();
    // The current floater is a shape, or a group that holds only shapes.
    bool (*current_floater_is_shapes)();
    int16_t (*floater_plugin_index)(); // -1 when no floater plug-in is current
    bool (*collaboration_idle)();
    bool (*tracker_present)(); // the brush creator's tracker list exists
    // The target (a layer, or the document's canvas) carries a digital
    // water-colour layer.
    bool (*has_digital_wet_layer)(FloaterRecord* target);
    // The document of item `item` (from 2) of the clone-source menu, while it
    // still has a document window; null otherwise.
    DocumentRecord* (*clone_source_menu_document)(int16_t item);
    // The document of entry `index` (from 0) of the window menu's image list,
    // and the item number of that list's first entry.
    DocumentRecord* (*window_menu_document)(int16_t index);
    int16_t (*first_image_item)();
    // The document of the front-most document window showing a brush-creator
    // canvas; null when none is open.
    DocumentRecord* (*brush_creator_canvas_document)();
    // The palette-window table: its size, whether window `number` exists, and
    // the item number of the first custom palette in the custom-palette menu.
    int16_t (*palette_window_count)();
    bool (*palette_window_exists)(int16_t number);
    int16_t (*first_custom_palette_item)();

    // ---- operations, null until their owner binds them
    // The rectangle dialog (dialog 150) on `rect`; true when confirmed.
    bool (*document_size_dialog)(OktRect* rect, int16_t* mode);
    // Makes `rect` the front document's rectangular selection (token 25).
    void (*edit_rectangular_selection)(const OktRect& rect, int16_t flags);
    // Sets a grid display flag to `value`, or flips it when `value` is -1.
    void (*set_grid_flag)(DispatchGridFlag flag, int8_t value);
    void (*set_grid_spacing)(int32_t pixels);
    // The primary colour as a packed pixel.
    bool (*primary_color_pixel)(uint32_t* pixel);
};

// The services in use; tests replace single members and restore them with
// reset_dispatch_services.
DispatchServices& dispatch_services();
void reset_dispatch_services();
