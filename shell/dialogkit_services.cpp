/*
 * Answers a fixed yes and asks the system nothing.
 */
#include "shell/dialogkit_services.h"

bool is_windows_4_or_later()
{
    return true;
}
