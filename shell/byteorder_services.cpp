/*
 * Prints an error's title and text as one line on standard error.
 */
#include "shell/byteorder_services.h"

#include <cstdio>

void show_system_error_box(const uint8_t* title, const uint8_t* text)
{
    // The length byte caps each print, so neither string needs a terminating NUL.
    std::fprintf(stderr, "%.*s: %.*s\n", int(title[0]), reinterpret_cast<const char*>(title + 1),
                 int(text[0]), reinterpret_cast<const char*>(text + 1));
}
