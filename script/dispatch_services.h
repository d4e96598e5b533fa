// script/dispatch_services.h: what the dispatcher's inline rows read of the
// shell, the views, the layers, the plug-ins and the brush creator, until those
// subsystems exist.
//
// Each query is a replaceable function. The stand-ins answer "there is
// nothing": no program resource file, no front window, no front document, no current floater, no
// remembered effect, no current floater plug-in, no tracker. Commands that
// need one of them therefore do nothing, as they do in the running program
// when it is missing. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct DispatchServices {
    // The program's resource file, opened at start-up; -1 before that.
    int16_t (*program_resource_file)();
    // The tail step of every command: recompute the menus (the shell's
    // update_menus).
    void (*update_menus)();
    bool (*has_front_window)();
    OktFixed (*front_view_scale)(); // the scale of the front window's view
    bool (*has_front_document)();
    bool (*front_document_has_current_floater)();
    // The menu key set_last_effect kept for the last (0) or second-last (1)
    // effect; 0 when there is none.
    uint32_t (*last_effect_menu_key)(int which);
    int16_t (*floater_plugin_index)(); // -1 when no floater plug-in is current
    bool (*collaboration_idle)();
    bool (*tracker_present)(); // the brush creator's tracker list exists
};

// The services in use; tests replace single members and restore them with
// reset_dispatch_services.
DispatchServices& dispatch_services();
void reset_dispatch_services();
