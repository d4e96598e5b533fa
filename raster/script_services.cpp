/*
 * Both calls are inert: parsing answers false without reading its argument, and text is dropped.
 */
#include "raster/script_services.h"

bool script_parse_end_of_line(const char**)
{
    return false;
}

void print_text(const char*) {}
