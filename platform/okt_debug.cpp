/*
 * Prints length-prefixed text to standard error, one line per call.
 */
#include "platform/okt_debug.h"

#include <cstdio>

void OktDebugStr(const uint8_t* message)
{
    std::fwrite(message + 1, 1, message[0], stderr);
    std::fputc('\n', stderr);
}
