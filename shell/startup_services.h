// shell/startup_services.h: the start-up and shutdown calls of subsystems
// that are not built yet, by their final names.
//
// A subsystem that does not exist has nothing to start: its start-up call
// answers success and does nothing else. Calls that would open a library,
// a document or a plug-in report "not available" (false or null). Each is
// replaced by the subsystem's own when that lands. User-interface thread only.
#pragma once
#include <cstdint>

struct DocumentRecord;
struct OktFileSpec;

// ---- Start-up steps that succeed because there is nothing to start yet
bool init_font_services();                 // palette fonts
bool register_all_script_commands();       // the script command table
bool alloc_compositor_row_buffers();       // layer compositor rows
bool open_brush_look_library_from_prefs(); // brush looks (preferences file)
bool open_lighting_library_from_prefs();
bool open_gradation_library_from_prefs();
bool open_weave_library_from_prefs();
void load_brush_tracking();
// The palette-locations resource: false (never accepted) until the palette
// windows exist; the standard layout is then used.
bool palette_locations_accepted(int16_t id);
void build_standard_palette_layout();
void init_movie_module();
void make_primary_color_active();
void empty_palette_list();
void empty_open_document_list();
bool init_chunk_row_codes();
bool init_path_tables();
bool init_brush_engines();
void build_magic_wand_tables();
void set_default_shape_attributes();
void set_shape_defaults_from_prefs(const void* defaults);
void init_function_keys_page();
void init_plugin_palette_list();
bool load_brush_library_categories(const char* name);
bool open_prebuilt_brush_file();
bool open_paper_library(const char* name);
bool open_path_library(const char* name);
bool open_portfolio_library(const char* name);
bool open_pattern_library(const uint8_t* name);
bool open_nozzle_library(const uint8_t* name);
void build_menu_bar();
bool load_brushlab_menus();
void set_thumbnail_list_menus();
void set_up_plugin_menus();
void init_lighting();
void init_print_module();
void init_twain_identity();
void load_palette_widget_pictures();
void reset_brightness_contrast_tables();
void scan_plugin_folder();
void fill_plugin_menus();
bool load_all_palettes(int16_t res_file);
bool read_color_set_file(const char* name);
void refresh_drop_down_selectors();
void load_custom_palettes();
void restore_palette_groups();
void dock_palettes();
void show_palette_windows();
void enable_last_effect_commands();
void finish_function_keys_setup();
void init_net_session();
void apply_layer_options(uint8_t auto_select, uint8_t preserve, uint8_t pick_up);
int16_t plugin_count_acquire();
int16_t plugin_count_export();
int16_t plugin_count_filter();
bool create_mosaic_tile_heap();
bool init_bezier_buffer();
bool init_shape_tables();
void build_pressure_curve();
void import_changed_clipboard();
void lock_output_preview_plugin();
void recompute_menus();
void recompute_palettes_hidden();
void layout_docked_palettes();
void save_palette_locations(int16_t id);
void save_brush_library_preference();
// ---- Shutdown
void delete_drop_down_selectors();
void apply_thumbnail_size_settings();
void free_variant_icon_cache();
// ---- Files handed to the program
// Opens a document file and shows it: null (documents are not available yet).
DocumentRecord* open_document_and_show(const OktFileSpec* spec, uint32_t paper_color);
void print_document(DocumentRecord* document, bool with_dialogs);
void close_document(DocumentRecord* document);
