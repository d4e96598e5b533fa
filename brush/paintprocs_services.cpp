/*
 * Gives DigitalWet bodies that keep no state: reads answer zero or false for any coordinates, and
 * writes are dropped.
 */
#include "brush/paintprocs_services.h"

uint8_t DigitalWet::GetAmount(int32_t, int32_t) const
{
    return 0;
}
bool DigitalWet::IsWet(int32_t, int32_t) const
{
    return false;
}
void DigitalWet::SetColor(int32_t, int32_t, uint32_t) {}
uint32_t DigitalWet::GetCell(int32_t, int32_t) const
{
    return 0;
}
void DigitalWet::SetAmount(int32_t, int32_t, uint8_t) {}
void DigitalWet::MarkWet(int32_t, int32_t) {}
