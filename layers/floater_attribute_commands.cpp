#include "layers/floater_attribute_commands.h"

uint8_t g_show_floater_marquee = 0;
