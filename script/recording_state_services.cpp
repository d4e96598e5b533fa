// script/recording_state_services.cpp: the stand-ins of the art materials,
// which record nothing.
#include "script/recording_state_services.h"

#include "brush/brush_params.h"
#include "materials/gradation_commands.h"
#include "materials/paper_commands.h"
#include "materials/paper_library.h"
#include "materials/pattern_capture.h"

#include <cstring>

void record_paper_state_to(Session* session)
{
    // The paper's choice with its library, then its settings.
    if (paper_library_file() > 0 && current_paper_name()[0] != 0)
        record_texture_change(session, paper_library_name(), current_paper_name());
    record_paper_settings(session);
}
void record_fill_options_to(Session* session)
{
    // The gradation options, then the current pattern's options.
    if (session != nullptr) {
        record_gradation_options(session);
        record_pattern_options_to(session);
    } else {
        record_current_gradation_options();
        record_pattern_options();
    }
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
