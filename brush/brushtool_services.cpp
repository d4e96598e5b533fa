// brush/brushtool_services.cpp: the stand-ins behind brushtool_services.h.
#include "brush/brushtool_services.h"

#include "platform/okt_events.h"
#include "shell/alerts.h"

// Ignores plug-in locking and answers false to the capability and conversion calls, while the
// stop-key test polls real events.
void lock_plugin_floater(FloaterRecord*) {}
void unlock_plugin_floater(FloaterRecord*) {}

bool plugin_brush_active()
{
    return false;
}

bool plugin_brush_go(const OktEventRecord*)
{
    return false;
}

bool confirm_commit_layer(FloaterRecord*)
{
    report_not_available("Converting a layer to an image layer");
    return false;
}

bool commit_layers_to_image(FloaterRecord*)
{
    return false;
}

bool auto_clone_possible()
{
    return false;
}

bool key_down_to_stop()
{
    OktEventRecord event;
    // Auto-repeat is in the mask, so a key held down counts as well. The event itself is
    // discarded.
    return OktGetNextEvent(kOktKeyDownMask | kOktAutoKeyMask, &event);
}
