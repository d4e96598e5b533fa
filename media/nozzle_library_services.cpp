/*
 * Answers null on every call, so callers find no current nozzle.
 */
#include "media/nozzle_library_services.h"

FloaterRecord* current_nozzle()
{
    return nullptr;
}
