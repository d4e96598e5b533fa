// shell/alerts_services.h: what the alerts and the progress window call of
// subsystems that do not exist yet. User-interface thread only.
#pragma once

// Services the network collaboration's event queue once, so that a session
// keeps running while an alert waits. There is no collaboration module yet,
// hence no queue: it does nothing.
void poll_net_events();
