#include "raster/script_services.h"

bool register_script_keyword(const char*, ScriptHandler)
{
    return false;
}

bool register_script_token(int16_t, ScriptHandler, int16_t)
{
    return false;
}

void record_token(int16_t) {}

bool script_parse_end_of_line(ScriptParseState*)
{
    return false;
}

void session_put_token(ScriptSession*, int16_t) {}

void print_text(const char*) {}
