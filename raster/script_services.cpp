#include "raster/script_services.h"

namespace {

std::vector<int16_t>& recording()
{
    static std::vector<int16_t> tokens;
    return tokens;
}

} // namespace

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

bool script_parse_end_of_line(const char**)
{
    return false;
}

bool session_put_token(Session*, int16_t)
{
    return false;
}

void print_text(const char*) {}
