#include "raster/script_services.h"

namespace {

std::vector<int16_t>& recording()
{
    static std::vector<int16_t> tokens;
    return tokens;
}

} // namespace

bool register_script_keyword(const char*, ScriptHandler)
{
    return false;
}

bool register_script_token(int16_t, ScriptHandler, int16_t)
{
    return false;
}

void record_token(int16_t token)
{
    recording().push_back(token);
}

const std::vector<int16_t>& recorded_tokens()
{
    return recording();
}

void clear_recorded_tokens()
{
    recording().clear();
}

bool script_parse_end_of_line(ScriptParseState*)
{
    return false;
}

void session_put_token(ScriptSession*, int16_t) {}

void print_text(const char*) {}
