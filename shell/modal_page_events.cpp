// shell/modal_page_events.cpp: the events a modal dialog page handles itself.
#include "shell/modal_page_events.h"

#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"

bool is_modal_page_event(const OktEventRecord& event)
{
    return event.what != kOktUpdateEvt && event.what != kOktOSEvt && OktIsDialogEvent(&event);
}
