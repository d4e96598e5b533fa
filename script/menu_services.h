// script/menu_services.h: what the dynamic menus and the command binding ask
// of the dispatcher, the enable rules, the menu bar and the palettes.
//
// The dispatcher, the enable rules, the state texts and the remembered
// effects are reached through the links below, so that a test can put
// recording fakes in their place; the program's links are the dispatcher,
// the enable rules, the dispatcher's remembered effects and, until their
// owners exist, a stand-in for the state texts. Every other call here is a
// stand-in for a subsystem not built yet: each does nothing observable or
// answers "nothing there". User-interface thread only.
#pragma once
#include <cstdint>

#include "script/command_dispatch.h"
#include "script/command_enable_rules.h"

class palette_obj;

struct MenuCommandLinks {
    // Runs a command by name (counted string) for a control, a menu key
    // ((menu id << 16) | item) and the event's modifiers.
    void (*dispatch)(const uint8_t* name, CommandSourceControl* source, uint32_t menu_key,
                     uint32_t modifiers);
    // The rule of one index: 0 false, 1 true, 2 leave the items as they are.
    int16_t (*enable_rule)(int index);
    // The bindings of a command id 2..694.
    CommandBinding (*bindings_of)(int id);
    // The show/hide and mode texts that follow a state (impasto, tracing
    // paper, marquees, palettes, rulers, guides, grid, colour mode ...) for
    // the index whose text items show them, into `text` (256 bytes); empty
    // while their owners are not built.
    void (*state_text)(int16_t index, uint8_t* text);
    // The menu key (menu id << 16 | item) that the last (0) or second-last
    // (1) effect was run from; 0 while there is none.
    uint32_t (*last_effect_menu_key)(int which);
};

// The links in use; tests replace the members and put the saved ones back.
// The state texts are reached here too, as their owners join one by one.
MenuCommandLinks& menu_command_links();

// Set whenever an enabled state or text of a menu changes, so that the menu
// bar is drawn again at the next chance.
extern bool menu_bar_dirty;

// True while the function-key page waits for a menu pick, and where such a
// pick goes: the page's capture.
bool menu_pick_awaited();
void set_prefs_page_result(int16_t menu_id, int16_t item);

// The command a palette object sends (empty for classes that send none,
// and for null).
void palette_item_text(palette_obj* button, uint8_t* text);
// Gives a palette button a new title (the 63- and 31-character fields) and
// redraws it (no palettes yet: nothing happens).
void set_palette_button_title(palette_obj* button, const uint8_t* text);

// Flags of the `number`-th filter plug-in (from 0); bit 0: the filter paints
// into the target (no plug-ins yet: 0).
int32_t filter_plugin_flags(int number);
