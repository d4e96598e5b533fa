#include "shell/alerts_services.h"

void poll_net_events()
{
    // No collaboration session can run yet, so no event ever waits.
}
