#include "platform/okt_dialog_mgr.h"

OktDialogRecord* OktGetNewDialog(int16_t, void*, OktDialogRecord*)
{
    return nullptr; // no dialog manager yet
}

void OktGetDialogItem(OktDialogRecord*, int16_t, int16_t* type, OktHandle* handle, OktRect* box)
{
    *type = 0;
    *handle = nullptr;
    *box = OktRect{};
}

OktPort* OktGetDialogPort(OktDialogRecord*)
{
    return nullptr;
}
