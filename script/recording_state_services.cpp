// script/recording_state_services.cpp: the stand-ins of the art materials,
// which record nothing.
#include "script/recording_state_services.h"

#include "brush/brush_params.h"
#include "materials/gradation_commands.h"
#include "materials/paper_commands.h"
#include "materials/paper_library.h"

#include <cstring>

void reopen_default_libraries() {}
void record_paper_state_to(Session* session)
{
    // The paper's choice with its library, then its settings.
    if (paper_library_file() > 0 && current_paper_name()[0] != 0)
        record_texture_change(session, paper_library_name(), current_paper_name());
    record_paper_settings(session);
}
void record_material_libraries_to(Session*) {}
void record_fill_options_to(Session* session)
{
    // The gradation options are the gradation's own; the pattern options
    // follow once patterns exist.
    if (session != nullptr)
        record_gradation_options(session);
    else
        record_current_gradation_options();
}
void record_wind_direction_to(Session* session)
{
    if (session == nullptr)
        record_wind_direction();
    else
        session_put_wind_direction(session);
}

namespace {
uint8_t g_script_menu_first_item[256] = {};
}

void set_script_menu_first_item(const uint8_t* text)
{
    std::memcpy(g_script_menu_first_item, text, size_t(text[0]) + 1);
}

const uint8_t* script_menu_first_item()
{
    return g_script_menu_first_item;
}
