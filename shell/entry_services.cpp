/*
 * Answers the host look-up reply with a constant 0, ignoring its arguments.
 */
#include "shell/entry_services.h"

intptr_t net_host_lookup_reply(OktNativeWindow*, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}
