// brush/brush_library_commands.cpp: the menu commands of the brush library.
#include "brush/brush_library.h"

#include "brush/brush_selectors.h"
#include "brush/variant_selection.h"
#include "script/command_dispatch.h"

namespace {

// Binds four command names to small routines that forward to the brush library's functions. The
// import routine leaves the new library's counted name in a shared buffer and the load routine
// opens the library named there, so an import has to succeed first.
bool open_library_routine(const CommandCall&)
{
    select_brush_library_dialog();
    return true;
}

// "Import Brush Library" then opens the library the import made.
uint8_t g_imported_library[64];

bool import_library_routine(const CommandCall&)
{
    return import_old_brush_library(g_imported_library);
}

bool load_category_data_routine(const CommandCall&)
{
    clear_variant_icon_cache();
    // A zero length byte means no import has filled the buffer yet, and the answer is false.
    return g_imported_library[0] != 0 && open_brush_library(g_imported_library);
}

bool sync_selectors_routine(const CommandCall&)
{
    sync_brush_selectors();
    return true;
}

} // namespace

void bind_brush_library_commands()
{
    bind_command_routine("select_brush_library_dialog", open_library_routine);
    bind_command_routine("import_old_brush_library", import_library_routine);
    bind_command_routine("load_category_data", load_category_data_routine);
    bind_command_routine("sync_brush_selectors", sync_selectors_routine);
}
