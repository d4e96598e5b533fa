/*
 * Gives start-up its fixed answers: steps with nothing to do return at once, those that report
 * success answer true, and the plug-in counts are 0. They keep no state, so their order does not
 * matter. Only close_document acts, closing the given document when it is the front one and
 * ignoring null or another document.
 */
#include "shell/startup_services.h"

#include "platform/okt_files.h"
#include "shell/alerts.h"
#include "shell/document_window.h"
#include "shell/front_document.h"
#include "shell/settings_resources.h"

void show_frame_window(const OktRect*) {}

bool open_lighting_library_from_prefs()
{
    return true;
}

void init_movie_module() {}

void empty_open_document_list() {}

bool init_path_tables()
{
    return true;
}

bool open_path_library(const char*)
{
    return true;
}

bool load_brushlab_menus()
{
    return true;
}

void set_up_plugin_menus() {}

void init_lighting() {}

void scan_plugin_folder() {}

void fill_plugin_menus() {}

void init_net_session() {}

int16_t plugin_count_acquire()
{
    return 0;
}

int16_t plugin_count_export()
{
    return 0;
}

int16_t plugin_count_filter()
{
    return 0;
}

bool create_mosaic_tile_heap()
{
    return true;
}

void lock_output_preview_plugin() {}

void close_document(DocumentRecord* document)
{
    // The document was opened for printing just before and is unchanged, so
    // closing asks nothing.
    if (document != nullptr && document == front_document())
        (void)close_front_document();
}
