/*
 * Turns a beep request into one bell call on the current backend.
 */
#include "platform/okt_sound.h"

#include "platform/okt_backend.h"

void OktSysBeep(int16_t)
{
    OktCurrentBackend().bell();
}
