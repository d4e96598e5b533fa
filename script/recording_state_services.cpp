// script/recording_state_services.cpp: the wind direction the recorder
// writes, and the script menu's first item kept until that menu exists.
#include "script/recording_state_services.h"

#include "brush/brush_params.h"

#include <cstring>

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
