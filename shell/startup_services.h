// shell/startup_services.h: what start-up, the settings write-back and the
// file-open queue call of subsystems that are not built yet, by their final
// names.
//
// A subsystem that does not exist has nothing to start, load or allocate:
// each start-up call here answers success without doing anything. The
// library openers of start-up answer success likewise (there is no library
// subsystem, so there is no library to open and none is open afterwards).
// Queries answer what is true of the program as it is: no palette layout
// no plug-ins found. Opening a document reports "not available"
// (null). The plain message box copies its text to standard error until the
// alerts have it. Each is replaced by its subsystem's own when that lands.
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_menus.h"
#include "platform/okt_types.h"

struct DocumentRecord;
struct OktFileSpec;

// ---- Messages

// ---- Global allocation and the frame
// Places and shows the frame: the display shows it filling the screen
// already, so there is nothing to do for `saved` null; a saved rectangle
// cannot exist yet.
void show_frame_window(const OktRect* saved);

bool open_lighting_library_from_prefs();
void init_movie_module();
void empty_open_document_list();
bool init_path_tables();

// ---- Start-up steps 17 to 24: the default libraries
bool open_path_library(const char* name);

// ---- Start-up steps 28 and 29: menus
bool load_brushlab_menus();
void set_up_plugin_menus();

// ---- Start-up steps 31 to 40
void init_lighting();
void scan_plugin_folder();
void fill_plugin_menus();
void enable_last_effect_commands();
void init_net_session();
// Plug-ins the scan found, by kind: none.
int16_t plugin_count_acquire();
int16_t plugin_count_export();
int16_t plugin_count_filter();
bool create_mosaic_tile_heap();
void lock_output_preview_plugin();

// ---- Files handed to the program
// Closes the document opened for printing (the front one).
void close_document(DocumentRecord* document);
